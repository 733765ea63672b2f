#pragma once
// The main window: project type, directory, Start and Quit, the running total and a status bar.

#include <QDialog>

#include "engine/CountProgress.h"
#include "engine/LineCounter.h"

class CMirrelDlg : public QDialog, public mirrel::CountProgressReceiver {
    Q_OBJECT

public:
    explicit CMirrelDlg(QWidget* parent = nullptr);

    void OnCountProgress(const std::string& text, std::int64_t total) override;

    mirrel::LineCounter m_counter;
};
