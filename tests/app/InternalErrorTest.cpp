// An exception that escapes an event handler is reported as "Internal application error." and the
// program goes on; one thrown while painting is dropped without a box.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <new>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/MessageBox.h"

namespace {

class CaptureMessages {
public:
    CaptureMessages()
        : m_previous(mirrel::app::SetMessageBoxHandler(
              [this](std::string_view text) { texts.emplace_back(text); })) {}
    ~CaptureMessages() { mirrel::app::SetMessageBoxHandler(std::move(m_previous)); }
    std::vector<std::string> texts;

private:
    mirrel::app::MessageBoxHandler m_previous;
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
    widget.repaint();
    QTest::qWait(20);
    EXPECT_TRUE(capture.texts.empty());
}

}  // namespace
