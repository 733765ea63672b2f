#pragma once
// A line of text that never makes its window wider: shortened in the middle to the width it is
// given (the start and the end of a long path both stay), the whole text as its tooltip. A head
// of the text can be kept whole ("3 files, 12 lines: Failed: "), the rest shortened after it.

#include <QWidget>

class ElidedLabel final : public QWidget {
    Q_OBJECT

public:
    explicit ElidedLabel(const QString& text = {}, QWidget* parent = nullptr);

    // `keep` characters at the start are never shortened.
    void SetText(const QString& text, qsizetype keep = 0);
    QString Text() const { return m_text; }
    // The text as it is drawn now.
    QString ShownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    qsizetype m_keep = 0;
};
