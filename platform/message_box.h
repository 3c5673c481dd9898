// The modal message box: one OK button, no icon, the application title as its caption.
#pragma once

#include <functional>
#include <string>
#include <string_view>

class QFont;
class QMessageBox;

namespace quorvel {

// The title of a program file: its base name (without the directory and the last extension),
// first letter in upper case, the rest in lower case ("/usr/bin/quorvel" gives "Quorvel").
std::string TitleFromProgramFile(std::string_view path);
// The title of the running program, from its own file.
std::string ApplicationTitle();

// Shows `text` in a modal box centred on the screen and returns when the user has closed it
// (Enter, Esc or the OK button). The program's windows take no input meanwhile but still repaint.
// The box and its button carry no icon, whatever the desktop's style gives dialog buttons; its
// text is in `font` (the application's font when none is given).
void ShowMessage(std::string_view text);
void ShowMessage(std::string_view text, const QFont& font);

// Lets a test answer the boxes: while one is set, every box, once open, is handed to it from inside
// the box's own modal loop; a box the answerer leaves open is closed right after it returns, so a
// box never waits for a person. An empty function shows boxes for the user again.
using MessageBoxAnswerer = std::function<void(QMessageBox& box)>;
void SetMessageBoxAnswerer(MessageBoxAnswerer answerer);

}  // namespace quorvel
