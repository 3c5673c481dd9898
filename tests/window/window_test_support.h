// Helpers for the window tests: message boxes answered by the test, memo lines as a list.
#pragma once

#include <gtest/gtest.h>

#include <QMessageBox>
#include <QObject>
#include <QUrl>
#include <QTest>

#include <optional>
#include <string>
#include <vector>

#include "memo_lines.h"
#include "message_box.h"
#include "text_bytes.h"

namespace quorvel::testing {

// A box nobody expected fails the test, and is closed so that it never waits.
inline void RefuseUnexpectedBoxes() {
    SetMessageBoxAnswerer([](QMessageBox& box) {
        ADD_FAILURE() << "unexpected message box: " << ToUtf8(box.text());
        box.done(QMessageBox::Ok);
    });
}

// Records every box's text and presses Enter on it, for as long as it lives.
class MessageRecorder {
public:
    MessageRecorder() {
        SetMessageBoxAnswerer([this](QMessageBox& box) {
            texts.push_back(ToUtf8(box.text()));
            QTest::keyClick(&box, Qt::Key_Return);
        });
    }
    ~MessageRecorder() { RefuseUnexpectedBoxes(); }
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    std::vector<std::string> texts;
};

// Any memo with count() and line(i): the engine's line models and the window's TMemo.
template <typename Memo>
std::vector<std::string> LinesOf(const Memo& memo) {
    std::vector<std::string> lines;
    for (int i = 0; i < memo.count(); ++i) lines.push_back(memo.line(i));
    return lines;
}

// The hard lines of a CR LF text (what the lines are without word wrap).
inline std::vector<std::string> HardLines(const std::string& text) {
    TextMemo memo(text);
    return LinesOf(memo);
}

// Stands in for the browser: QDesktopServices hands it the address a click asks to open.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    std::optional<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened = url; }
};

}  // namespace quorvel::testing
