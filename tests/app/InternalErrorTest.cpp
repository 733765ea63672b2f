// An exception that escapes an event handler is reported as "Internal application error." and the
// program goes on; one thrown while painting is dropped without a box.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <new>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Reads and closes each message box that the application shows while this object lives: the
// boxes come from the application's catch-all itself, through its own message-box operation.
class CaptureMessages {
public:
    CaptureMessages() {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                texts.push_back(box->text().toStdString());
                box->done(QMessageBox::Ok);
            }
        });
        m_timer.start(5);
    }
    std::vector<std::string> texts;

private:
    QTimer m_timer;
};

class ThrowingPaint : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override { throw std::bad_alloc(); }
};

struct Thrower {
    const char* name;
    void (*raise)();
    friend void PrintTo(const Thrower& thrower, std::ostream* out) { *out << thrower.name; }
};

class InternalError : public ::testing::TestWithParam<Thrower> {};

TEST_P(InternalError, ClickHandlerThrowsThenProgramGoesOn) {
    CaptureMessages capture;
    QWidget window;
    QPushButton failing("fails", &window);
    QPushButton working("works", &window);
    working.move(0, 40);
    int worked = 0;
    QObject::connect(&failing, &QPushButton::clicked, [raise = GetParam().raise] { raise(); });
    QObject::connect(&working, &QPushButton::clicked, [&] { ++worked; });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    QTest::mouseClick(&failing, Qt::LeftButton);
    EXPECT_EQ(capture.texts, std::vector<std::string>{"Internal application error."});

    QTest::mouseClick(&working, Qt::LeftButton);
    EXPECT_EQ(worked, 1);
    EXPECT_EQ(capture.texts.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, InternalError,
    ::testing::Values(Thrower{"OutOfMemory", [] { throw std::bad_alloc(); }},
                      Thrower{"StdException", [] { throw std::runtime_error("no message shown"); }},
                      Thrower{"NotAnException", [] { throw 42; }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(InternalErrorWhilePainting, ShowsNothing) {
    CaptureMessages capture;
    ThrowingPaint widget;
    widget.resize(50, 50);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    widget.repaint();  // painted now: a box would come up (and be read) before this returns
    QCoreApplication::processEvents();  // and one posted for later, here
    EXPECT_TRUE(capture.texts.empty());
}

}  // namespace
