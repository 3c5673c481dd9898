// The window tests share one QApplication. Listing the tests needs no display, so none is made then.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>

#include "message_box.h"
#include "window_test_support.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
    QApplication application(argc, argv);
    quorvel::testing::RefuseUnexpectedBoxes();
    return RUN_ALL_TESTS();
}
