/*
 * Converts by explicit length, so embedded NUL bytes survive, and unifies line breaks on the bytes
 * before decoding them.
 */
#include "text_bytes.h"

#include <QByteArray>

namespace quorvel {

QString ToQString(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string ToUtf8(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

QString WithQtBreaks(std::string_view utf8) {
    std::string joined;
    joined.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        if (c == '\r') {
            joined += '\n';
            // Swallows the LF of a CR LF pair: "a\r\n\rb" becomes "a\n\nb", two breaks and not
            // three.
            if (i + 1 < utf8.size() && utf8[i + 1] == '\n') ++i;
        } else {
            joined += c;
        }
    }
    return ToQString(joined);
}

}  // namespace quorvel
