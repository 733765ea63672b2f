// The status bar draws a shortened path to within a few pixels of its frame: what a new message
// paints must cover all of it, or the end of the old text stays on screen and the new one's last
// glyph is cut.
#include <gtest/gtest.h>

#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTest>

#include "ui/StatusWindow.h"

namespace {

// What the window system holds for the bar now, and what a fresh painting of all of it gives.
QImage OnScreen(StatusWindow& bar) {
    return bar.screen()->grabWindow(bar.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}
QImage Repainted(StatusWindow& bar) {
    return bar.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Notes each paint of the widget it watches.
class PaintSeen : public QObject {
public:
    bool painted = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) painted = true;
        return false;
    }
};

TEST(StatusWindow, NewMessageRepaintsAllOfItsText) {
    StatusWindow bar;
    PaintSeen paints;
    bar.installEventFilter(&paints);
    bar.setSizeGripEnabled(false);
    bar.resize(300, bar.sizeHint().height());
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));

    const QString deep = QStringLiteral("/home/ann/projects/engine/src/deeper/and/deeper/still/");
    // Long paths whose ends differ in every pixel column: the first is painted, then replaced.
    for (const QString& name :
         {QStringLiteral("MMMMMMMMMMMMMMMM.cpp"), QStringLiteral("iiiiiiiiiiiiiiii.h"),
          QStringLiteral("Complete!")}) {
        SCOPED_TRACE(name.toStdString());
        paints.painted = false;
        bar.showMessage(name == QStringLiteral("Complete!") ? name : deep + name);
        ASSERT_TRUE(QTest::qWaitFor([&] { return paints.painted; }));
        const QImage screen = OnScreen(bar);
        const QImage fresh = Repainted(bar);
        ASSERT_EQ(screen.size(), fresh.size());
        int firstStale = -1;
        for (int x = 0; x < fresh.width() && firstStale < 0; ++x) {
            for (int y = 0; y < fresh.height(); ++y) {
                if (screen.pixel(x, y) != fresh.pixel(x, y)) {
                    firstStale = x;
                    break;
                }
            }
        }
        EXPECT_EQ(firstStale, -1) << "stale pixels from x = " << firstStale << " of "
                                  << fresh.width();
    }
}

}  // namespace
