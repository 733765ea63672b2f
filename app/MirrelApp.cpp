#include "MirrelApp.h"

#include <QSettings>
#include <cstdio>
#include <exception>
#include <optional>

#include "app/HelpKey.h"
#include "app/InternalError.h"
#include "app/MessageBox.h"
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
    mirrel::app::InstallWarningBoxHandler([this]() -> QWidget* { return m_pMainWnd; });
}

CMirrelApp::~CMirrelApp() {
    // The handler refers to this object; fall back to the default before it goes.
    mirrel::app::SetMessageBoxHandler({});
}

int CMirrelApp::InitInstance() {
    std::optional<CMirrelDlg> dlg;
    try {
        dlg.emplace();
    } catch (const std::exception& error) {
        // No window to run: end with no box (there is no owner for one), but not as a success.
        std::fprintf(stderr, "%s: the window could not be created: %s\n",
                     qPrintable(applicationName()), error.what());
        return 1;
    }
    m_pMainWnd = &*dlg;
    mirrel::app::HelpKey help(&*dlg);
    help.RouteThrough([&dlg] { dlg->OnHelp(); });
    dlg->SetHelpHandler([&help] { help.Launch(); });
    installEventFilter(&help);
    dlg->exec();
    removeEventFilter(&help);
    dlg->SetHelpHandler({});
    m_pMainWnd = nullptr;
    return 0;
}

bool CMirrelApp::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        mirrel::app::ReportInternalError(event);
        return true;
    }
}
