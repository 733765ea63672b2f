// Started by CaptionTest under several file names: runs the real application, shows a message box
// from inside its dialog through the application's own operation, and prints the box's caption.
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <cstdio>

#include "ModalProbe.h"
#include "app/MirrelApp.h"

int main(int argc, char** argv) {
    CMirrelApp theApp(argc, argv);
    OnNextModal([&theApp](QWidget* dialog) {
        if (!dialog) return;
        OnNextModal(
            [](QWidget* widget) {
                if (auto* box = qobject_cast<QMessageBox*>(widget)) {
                    std::printf("%s\n", box->windowTitle().toLocal8Bit().constData());
                    box->button(QMessageBox::Ok)->click();
                }
            },
            dialog);
        theApp.ShowMessageBox("probe");
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    return theApp.InitInstance();
}
