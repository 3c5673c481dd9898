/*
 * Assembles each JSON object by plain concatenation, with fixed keys in a fixed order. Text goes
 * through JsonString, which cuts it into UTF-8 sequences, replaces the broken ones and escapes
 * single bytes where JSON requires it. The message, solution and summary builders combine that
 * with the number helpers, and nothing is kept between calls.
 */
#include "json_text.h"

#include <charconv>
#include <limits>

namespace quorvel::cli {

namespace {

constexpr std::string_view Replacement = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

// The length of the well-formed UTF-8 sequence that starts at bytes[i], with `wellFormed` set;
// otherwise the length of its longest prefix that could still have begun one (at least 1), with
// `wellFormed` cleared. The second byte's range excludes overlong forms, surrogates and code
// points above U+10FFFF.
size_t Utf8Sequence(std::string_view bytes, size_t i, bool& wellFormed) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    wellFormed = false;
    if (lead < 0x80) {
        wellFormed = true;
        return 1;
    }
    size_t length = 0;
    unsigned char secondLow = 0x80, secondHigh = 0xBF;
    // 0x80 to 0xBF are continuation bytes, 0xC0 and 0xC1 could only begin overlong forms, and 0xF5
    // upwards lies beyond U+10FFFF; as leads they all end in the last branch, one byte at a time.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) secondLow = 0xA0;
        // ED A0 would begin U+D800, the first surrogate.
        if (lead == 0xED) secondHigh = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) secondLow = 0x90;
        if (lead == 0xF4) secondHigh = 0x8F;
    } else {
        return 1;
    }
    for (size_t n = 1; n < length; ++n) {
        if (i + n >= bytes.size()) return n;
        const auto next = static_cast<unsigned char>(bytes[i + n]);
        const unsigned char low = n == 1 ? secondLow : 0x80;
        const unsigned char high = n == 1 ? secondHigh : 0xBF;
        // The offending byte is not part of the length, so the caller looks at it again as a
        // possible start: E2 41 gives one replacement and then the letter A.
        if (next < low || next > high) return n;
    }
    wellFormed = true;
    return length;
}

// Gets only one-byte sequences, so c is below 0x80; JsonString copies longer sequences without
// coming here.
void AppendEscaped(std::string& json, char c) {
    static constexpr char Hex[] = "0123456789abcdef";
    switch (c) {
        case '"': json += "\\\""; return;
        case '\\': json += "\\\\"; return;
        case '\b': json += "\\b"; return;
        case '\f': json += "\\f"; return;
        case '\n': json += "\\n"; return;
        case '\r': json += "\\r"; return;
        case '\t': json += "\\t"; return;
        default: break;
    }
    const auto code = static_cast<unsigned char>(c);
    if (code < 0x20) {
        json += "\\u00";
        json += Hex[code >> 4];
        json += Hex[code & 0xF];
        return;
    }
    json += c;
}

// The two class slots are told by their place in the array; only the other slots have a Letter
// that can be printed as it is.
std::string CountedName(int slot, const TLetterrec& record) {
    if (slot == VowelSlot) return "vowels";
    if (slot == ConsonantSlot) return "consonants";
    return std::string(1, record.Letter);
}

}  // namespace

std::string JsonString(std::string_view bytes) {
    std::string json;
    // Room for the text and its two quotes; escapes and replacements may still make it grow.
    json.reserve(bytes.size() + 2);
    json += '"';
    for (size_t i = 0; i < bytes.size();) {
        bool wellFormed = false;
        const size_t length = Utf8Sequence(bytes, i, wellFormed);
        // The bytes 61 E2 82 22 become the letter a, one U+FFFD for the cut-off pair E2 82, and an
        // escaped quote. The length is at least 1 even for a broken sequence, so the loop always
        // moves on.
        if (!wellFormed)
            json += Replacement;
        else if (length == 1)
            AppendEscaped(json, bytes[i]);
        else
            json += bytes.substr(i, length);
        i += length;
    }
    json += '"';
    return json;
}

// Every digit, however long: JSON numbers have no width limit, and readers that need one can take
// the text.
std::string JsonSteps(const StepTally& steps) { return steps.text(); }

std::string JsonSeconds(double seconds) {
    if (!(seconds >= 0)) seconds = 0;  // also NaN
    char buffer[64];
    // to_chars ignores the locale; printf-style formatting could write a decimal comma under the
    // locale that main sets, which is not a JSON number.
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, seconds, std::chars_format::fixed, 3);
    return std::string(buffer, result.ptr);
}

// Escaping turns line breaks inside the text into \n, so the object stays on one line.
std::string JsonMessage(std::string_view text) {
    return "{\"type\":\"message\",\"text\":" + JsonString(text) + "}";
}

std::string JsonSolution(int number, std::string_view sentence, const TLetterArray& letters) {
    std::string json = "{\"type\":\"solution\",\"number\":" + std::to_string(number) +
                       ",\"sentence\":" + JsonString(sentence) + ",\"counts\":[";
    // The comma depends on what has been written, not on the slot index, because inactive slots
    // are skipped and the first entry may come from any slot.
    bool first = true;
    for (size_t slot = 0; slot < letters.size(); ++slot) {
        const TLetterrec& record = letters[slot];
        if (!record.active()) continue;
        if (!first) json += ',';
        first = false;
        json += "{\"counted\":" + JsonString(CountedName(static_cast<int>(slot), record)) +
                ",\"value\":" + std::to_string(record.Value) + "}";
    }
    json += "]}";
    return json;
}

std::string JsonSummary(const StepTally& steps, double seconds, int solutions, bool stopped,
                        bool searched) {
    return "{\"type\":\"summary\",\"steps\":" + JsonSteps(steps) + ",\"seconds\":" +
           JsonSeconds(seconds) + ",\"solutions\":" + std::to_string(solutions) +
           ",\"stopped\":" + (stopped ? "true" : "false") +
           ",\"searched\":" + (searched ? "true" : "false") + "}";
}

}  // namespace quorvel::cli
