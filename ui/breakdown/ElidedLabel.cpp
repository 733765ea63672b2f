/*
 * Draws one line of text in whatever width the layout gives it, with ShownText deciding what fits.
 * SetText stores the text and the kept head, sets the tooltip and accessible name to the whole
 * text, and asks for a new layout and a repaint.
 */
#include "ElidedLabel.h"

#include <QPainter>
#include <algorithm>

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    SetText(text);
}

void ElidedLabel::SetText(const QString& text, qsizetype keep) {
    m_text = text;
    // A keep count larger than the text keeps all of it as the head.
    m_keep = std::clamp<qsizetype>(keep, 0, text.size());
    setToolTip(text);
    setAccessibleName(text);
    updateGeometry();
    update();
}

QString ElidedLabel::ShownText() const {
    const QFontMetrics metrics = fontMetrics();
    const int width = contentsRect().width();
    if (metrics.horizontalAdvance(m_text) <= width) return m_text;
    const QString head = m_text.left(m_keep);
    const int rest = width - metrics.horizontalAdvance(head);
    // When the kept head leaves no more room than "...", the whole text is cut at the right
    // instead.
    if (rest <= metrics.horizontalAdvance(QStringLiteral("..."))) {
        return metrics.elidedText(m_text, Qt::ElideRight, width);
    }
    return head + metrics.elidedText(m_text.mid(m_keep), Qt::ElideMiddle, rest);
}

QSize ElidedLabel::sizeHint() const {
    return {fontMetrics().horizontalAdvance(m_text), fontMetrics().height()};
}

QSize ElidedLabel::minimumSizeHint() const {
    return {fontMetrics().averageCharWidth() * 8, fontMetrics().height()};
}

void ElidedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(contentsRect(), Qt::AlignLeft | Qt::AlignVCenter, ShownText());
}
