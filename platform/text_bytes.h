// Text crosses between Qt and the rest of the program as UTF-8 bytes.
#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace quorvel {

// Bytes that are not valid UTF-8 come out as U+FFFD replacement characters.
QString ToQString(std::string_view utf8);
std::string ToUtf8(const QString& text);

// Every CR LF, lone CR and lone LF becomes a single LF (Qt's paragraph break).
QString WithQtBreaks(std::string_view utf8);

}  // namespace quorvel
