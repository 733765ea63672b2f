#include "StatusWindow.h"

#include <qdrawutil.h>

#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <string_view>

#include "presenter/PathElision.h"

namespace {

constexpr int kTextMargin = 3;  // between the sunken frame and the text

}  // namespace

StatusWindow::StatusWindow(QWidget* parent) : QStatusBar(parent) {
    // QStatusBar repaints only its own message area, which stops short of the bar's right end;
    // the text here runs nearly to the frame, so a new message repaints the whole bar.
    connect(this, &QStatusBar::messageChanged, this, [this] { update(); });
}

QRect StatusWindow::TextRect() const { return rect().adjusted(2, 3, -2, -1); }

QString StatusWindow::ShownText() const {
    const QString message = currentMessage();
    const int room = TextRect().width() - 2 * kTextMargin;
    const QFontMetrics metrics = fontMetrics();
    if (metrics.horizontalAdvance(message) <= room) return message;
    const QByteArray bytes = message.toUtf8();
    const std::string shown = mirrel::presenter::ElidePath(
        std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
        [&](std::string_view text) {
            return metrics.horizontalAdvance(
                       QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))) <= room;
        });
    return QString::fromStdString(shown);
}

void StatusWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_PanelStatusBar, &option, &painter, this);
    // An etched line along the top edge parts the bar from the dialog; the text sits sunk into it.
    qDrawShadeLine(&painter, 0, 0, width() - 1, 0, palette(), true, 1, 0);
    const QRect part = TextRect();
    qDrawShadePanel(&painter, part, palette(), true, 1);
    const QString shown = ShownText();
    if (shown.isEmpty()) return;
    painter.setPen(palette().windowText().color());
    painter.drawText(part.adjusted(kTextMargin, 0, -kTextMargin, 0),
                     Qt::AlignLeading | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}
