/*
 * Builds one modal box on the stack for each message, runs its event loop and returns once it
 * closes. The ShowMessage overload without a font hands over to the one with it, which takes its
 * caption from the program's file name. A replaceable answerer, kept for the whole process, is run
 * from inside that loop.
 */
#include "message_box.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include "text_bytes.h"

namespace quorvel {

namespace {

MessageBoxAnswerer& Answerer() {
    static MessageBoxAnswerer answerer;
    return answerer;
}

// Centred on the screen rather than over the window that happens to be active; placed once the
// box has its final size, just before it appears.
class ScreenCentredBox : public QMessageBox {
protected:
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event);
        QScreen* screen = QGuiApplication::primaryScreen();
        if (!screen) return;
        // frameGeometry() includes the title bar and borders, as move() expects; moveCenter()
        // shifts only this copy.
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
};

}  // namespace

std::string TitleFromProgramFile(std::string_view path) {
    // Only the last extension goes: "/opt/My.Tool.exe" gives "my.tool" here and "My.tool" after
    // the next line.
    QString name = QFileInfo(ToQString(path)).completeBaseName().toLower();
    if (!name.isEmpty()) name[0] = name[0].toUpper();
    return ToUtf8(name);
}

std::string ApplicationTitle() {
    return TitleFromProgramFile(ToUtf8(QCoreApplication::applicationFilePath()));
}

void SetMessageBoxAnswerer(MessageBoxAnswerer answerer) { Answerer() = std::move(answerer); }

void ShowMessage(std::string_view text) { ShowMessage(text, QApplication::font()); }

void ShowMessage(std::string_view text, const QFont& font) {
    ScreenCentredBox box;
    box.setFont(font);
    box.setWindowTitle(ToQString(ApplicationTitle()));
    box.setTextFormat(Qt::PlainText);
    box.setText(ToQString(text));
    box.setIcon(QMessageBox::NoIcon);
    QPushButton* ok = box.addButton(QMessageBox::Ok);
    ok->setIcon(QIcon());  // styles that decorate standard buttons have already given it one
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.setWindowModality(Qt::ApplicationModal);
    if (const MessageBoxAnswerer answerer = Answerer()) {
        // Queued before exec() because exec() blocks; the timer fires once the box's loop runs.
        // The lambda holds its own copy of the answerer.
        QTimer::singleShot(0, &box, [&box, answerer] {
            answerer(static_cast<QMessageBox&>(box));
            if (box.isVisible()) box.done(QMessageBox::Ok);
        });
    }
    box.exec();
}

}  // namespace quorvel
