#pragma once
// The main window's status bar: drawn sunken below a separator, as a desktop status bar is, and
// showing a long path shortened in the middle so that its start and its file name stay in view.
// currentMessage() keeps the whole text (it is what the accessibility bus reads).

#include <QStatusBar>

class StatusWindow : public QStatusBar {
    Q_OBJECT

public:
    explicit StatusWindow(QWidget* parent = nullptr);

    // The text as it is drawn in the bar's present width.
    QString ShownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect TextRect() const;  // the sunken part that holds the text
};
