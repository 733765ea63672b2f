// GUI tests of the application shell, on the real widgets under the offscreen platform.
#include <gtest/gtest.h>

#include "app/MirrelApp.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    CMirrelApp app(argc, argv);
    return RUN_ALL_TESTS();
}
