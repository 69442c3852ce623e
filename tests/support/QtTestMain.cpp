#include <QApplication>

#include <gtest/gtest.h>

// Tests that touch Qt objects run inside one QApplication, headless unless the test run asks
// for a real display (the OpenGL tests run under Xvfb).
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    ::testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
