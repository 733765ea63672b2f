/*
 * Prepares the environment, then runs the dialog and returns its exit status.
 */
#include "app/MirrelApp.h"
#include "app/SessionBus.h"

int main(int argc, char** argv) {
    mirrel::app::KeepOffAbsentSessionBus();
    CMirrelApp theApp(argc, argv);
    return theApp.InitInstance();
}
