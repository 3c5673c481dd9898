// The slot record and the slot array in which a parsed template and the current assignment live.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quorvel {

inline constexpr char InactiveMarker = '0';   // a switched-off slot
inline constexpr char VowelMarker = '*';      // an active vowel slot
inline constexpr char ConsonantMarker = '~';  // an active consonant slot

inline constexpr int VowelSlot = 0;
inline constexpr int ConsonantSlot = 1;
inline constexpr int FirstLetterSlot = 2;

struct TLetterrec {
    char Letter = InactiveMarker;  // 'A'..'Z', VowelMarker, ConsonantMarker or InactiveMarker
    std::int32_t Position = 0;     // 1-based position in the template text; the word goes before it
    std::int32_t BaseCount = 0;    // occurrences of the counted thing in the template itself
    std::int32_t Value = 0;        // the number currently assigned (0 before the search)
    std::string Word;              // NumberWords[Value]
    std::int32_t Total = 0;        // BaseCount plus the occurrences in every active slot's Word

    bool active() const { return Letter != InactiveMarker; }
};

// Index 0: vowel slot; 1: consonant slot; 2 and up: letter slots in text order. Always >= 2 long.
using TLetterArray = std::vector<TLetterrec>;

inline TLetterArray ReservedSlots() { return TLetterArray(2); }

bool IsVowelSearch(const TLetterArray& letters);
bool IsConsonantSearch(const TLetterArray& letters);

// Whether character c (upper case) is counted by a slot with this marker.
bool SlotCounts(char marker, char c);

// The LetterLimit of a run on these slots: the most times the last slot's counted thing may occur
// in the words of a true combination. The template's letter total, but never more than 11 per
// slot, the width every slot's range is given (see RangeOf).
inline std::int32_t LetterLimitFor(const TLetterArray& letters, std::int32_t letterTotal) {
    const auto wide = static_cast<std::int32_t>(11 * letters.size());
    return letterTotal < wide ? letterTotal : wide;
}

}  // namespace quorvel
