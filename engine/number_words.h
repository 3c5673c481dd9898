// The engine's vocabulary: the number words that may fill a blank and the two letter classes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace quorvel {

inline constexpr int MaxNumber = 100;

// Ones[n] is the lower-case word for n (1 to 19); index 0 is unused.
extern const std::array<std::string_view, 20> Ones;
// Tens[d] is the lower-case word for d * 10 (2 to 9); indices 0 and 1 are unused.
extern const std::array<std::string_view, 10> Tens;

// Upper-case words for 0 to 100 ("ZERO" ... "ONE HUNDRED"). Ready before main() runs; FillTables
// builds them again from Ones and Tens, which is harmless.
extern std::array<std::string, MaxNumber + 1> NumberWords;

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

extern const LetterSet Vowels;  // A E I O U (Y is not a vowel)
extern LetterSet Consonants;    // the other 21 letters, Y among them

// Fills NumberWords and Consonants; the main window calls it once when it is created.
void FillTables();

inline constexpr bool IsAsciiLetter(char c) { return c >= 'A' && c <= 'Z'; }
inline constexpr char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }
inline constexpr char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }
std::string UpperAscii(std::string_view text);
std::string LowerAscii(std::string_view text);

}  // namespace quorvel
