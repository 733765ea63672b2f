#pragma once
// Waits, from inside a modal loop, for the next modal window to come up and hands it to a check.

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

// Calls `check` with the active modal widget other than `except` as soon as one is shown (or with
// null after ~5 s), from a timer that fires inside whatever modal loop is running.
inline void OnNextModal(std::function<void(QWidget*)> check, QWidget* except = nullptr) {
    auto* timer = new QTimer(qApp);
    auto waited = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, waited, except, check = std::move(check)] {
        QWidget* modal = QApplication::activeModalWidget();
        if ((modal && modal != except && modal->isVisible()) || ++*waited > 500) {
            timer->stop();
            timer->deleteLater();
            check(modal != except ? modal : nullptr);
        }
    });
    timer->start(10);
}
