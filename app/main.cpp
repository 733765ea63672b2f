#include "app/MirrelApp.h"

int main(int argc, char** argv) {
    CMirrelApp theApp(argc, argv);
    return theApp.InitInstance();
}
