/*
 * Whole-string case conversion: applies the header's per-character versions to a copy, so only
 * ASCII letters change.
 */
#include "number_words.h"

namespace quorvel {

std::string UpperAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = UpperAscii(c);
    return out;
}

std::string LowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = LowerAscii(c);
    return out;
}

}  // namespace quorvel
