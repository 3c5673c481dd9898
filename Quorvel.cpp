// Quorvel: start-up. Creates the main window and runs the message loop until it is closed.
#include <QApplication>

#include "U_Quorvel.h"
#include "desktop.h"

int main(int argc, char* argv[]) {
    quorvel::SettleScreenScaling();
    QApplication application(argc, argv);
    quorvel::TForm1 Form1;
    Form1.show();
    return application.exec();
}
