// The engine's vocabulary: the number words that may fill a blank and the two letter classes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quorvel {

inline constexpr int MaxNumber = 100;

// Every table here is a compile-time constant, so worker threads may read them at any time.

// Ones[n] is the lower-case word for n (1 to 19); index 0 is unused.
inline constexpr std::array<std::string_view, 20> Ones = {
    "",        "one",     "two",       "three",    "four",     "five",    "six",
    "seven",   "eight",   "nine",      "ten",      "eleven",   "twelve",  "thirteen",
    "fourteen", "fifteen", "sixteen",  "seventeen", "eighteen", "nineteen"};
// Tens[d] is the lower-case word for d * 10 (2 to 9); indices 0 and 1 are unused.
inline constexpr std::array<std::string_view, 10> Tens = {"",      "",      "twenty",  "thirty", "forty",
                                                           "fifty", "sixty", "seventy", "eighty", "ninety"};

namespace number_words_detail {

// The upper-case words for 0 to 100, one after the other, and where each one starts.
struct WordChars {
    std::array<char, 1024> chars{};  // room for their 941 characters
    std::array<std::size_t, MaxNumber + 2> start{};  // word n is chars[start[n], start[n + 1])
};

constexpr WordChars SpellAll() {
    WordChars out;
    std::size_t end = 0;
    auto put = [&](std::string_view text) {
        for (char c : text) out.chars[end++] = (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
    };
    for (int n = 0; n <= MaxNumber; ++n) {
        out.start[static_cast<std::size_t>(n)] = end;
        if (n == 0) {
            put("zero");
        } else if (n < 20) {
            put(Ones[static_cast<std::size_t>(n)]);
        } else if (n < 100) {
            put(Tens[static_cast<std::size_t>(n / 10)]);
            if (n % 10 != 0) {
                put("-");
                put(Ones[static_cast<std::size_t>(n % 10)]);
            }
        } else {
            put("one hundred");
        }
    }
    out.start[MaxNumber + 1] = end;
    return out;
}

inline constexpr WordChars Spelled = SpellAll();

constexpr std::array<std::string_view, MaxNumber + 1> ViewAll() {
    std::array<std::string_view, MaxNumber + 1> words{};
    for (std::size_t n = 0; n < words.size(); ++n)
        words[n] = std::string_view(Spelled.chars.data() + Spelled.start[n], Spelled.start[n + 1] - Spelled.start[n]);
    return words;
}

}  // namespace number_words_detail

// Upper-case words for 0 to 100 ("ZERO" ... "ONE HUNDRED").
inline constexpr std::array<std::string_view, MaxNumber + 1> NumberWords = number_words_detail::ViewAll();

// A set of 8-bit characters. Only upper-case letters are ever members.
class LetterSet {
public:
    constexpr LetterSet() = default;
    constexpr explicit LetterSet(std::string_view members) {
        for (char c : members) set(c);
    }
    constexpr bool contains(char c) const {
        const auto u = static_cast<unsigned char>(c);
        return (bits_[u >> 6] >> (u & 63)) & 1u;
    }
    constexpr void set(char c) {
        const auto u = static_cast<unsigned char>(c);
        bits_[u >> 6] |= std::uint64_t{1} << (u & 63);
    }
    constexpr void clear() { bits_ = {}; }

private:
    std::array<std::uint64_t, 4> bits_{};
};

inline constexpr LetterSet Vowels("AEIOU");                      // Y is not a vowel
inline constexpr LetterSet Consonants("BCDFGHJKLMNPQRSTVWXYZ");  // the other 21 letters, Y among them

// Does nothing: the tables above are complete at compile time. Kept for the callers that set
// them up before a search, as the main window does when it is created.
inline void FillTables() {}

inline constexpr bool IsAsciiLetter(char c) { return c >= 'A' && c <= 'Z'; }
inline constexpr char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }
inline constexpr char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }
std::string UpperAscii(std::string_view text);
std::string LowerAscii(std::string_view text);

}  // namespace quorvel
