#include "MirrelApp.h"

#include <QSettings>
#include <cstdio>
#include <exception>
#include <optional>

#include "app/HelpKey.h"
#include "app/InternalError.h"
#include "app/WarningBox.h"
#include "res/MainFrameIcon.h"
#include "ui/MirrelDlg.h"

CMirrelApp::CMirrelApp(int& argc, char** argv) : QApplication(argc, argv) {
    // The application name stays unset: Qt then takes it from the program file, which is the
    // caption that message boxes must carry, also after the file has been renamed.
    setWindowIcon(mirrel::MainFrameIcon());
    // Mirrel keeps nothing between runs, but Qt's directory chooser saves its history in the
    // user's settings. Point those at a place where no file can be created.
    for (auto format : {QSettings::NativeFormat, QSettings::IniFormat}) {
        QSettings::setPath(format, QSettings::UserScope, QStringLiteral("/dev/null"));
    }
    setDesktopFileName(QStringLiteral("mirrel"));
}

CMirrelApp::~CMirrelApp() = default;

void CMirrelApp::ShowMessageBox(std::string_view text) {
    mirrel::app::ShowWarningBox(m_pMainWnd, text);
}

void CMirrelApp::ShowHelp() {
    mirrel::app::LaunchHelp(mirrel::app::InstalledHelpPage(), mirrel::app::OpenWithDesktop,
                            [this](std::string_view text) { ShowMessageBox(text); });
}

int CMirrelApp::InitInstance() {
    std::optional<CMirrelDlg> dlg;
    try {
        dlg.emplace(*this);
    } catch (const std::exception& error) {
        // No window to run: end with no box (there is no owner for one), but not as a success.
        std::fprintf(stderr, "%s: the window could not be created: %s\n",
                     qPrintable(applicationName()), error.what());
        return 1;
    }
    m_pMainWnd = &*dlg;
    mirrel::app::HelpKey help(&*dlg, [&dlg] { dlg->OnHelp(); });
    installEventFilter(&help);
    dlg->exec();
    removeEventFilter(&help);
    m_pMainWnd = nullptr;
    return 0;
}

bool CMirrelApp::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        mirrel::app::ReportInternalError(event, *this);
        return true;
    }
}
