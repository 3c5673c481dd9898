// The window tests share one QApplication. Listing the tests needs no display, so none is made then.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>

#include "desktop.h"
#include "message_box.h"
#include "window_test_support.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
    quorvel::SettleScreenScaling();  // as the program does, so the tests see its geometry
    QApplication application(argc, argv);
    quorvel::testing::RefuseUnexpectedBoxes();
    return RUN_ALL_TESTS();
}
