/*
 * Reads the markers in the reserved slots to tell which searches are on, and matches characters
 * against a marker.
 */
#include "letter_slots.h"

#include "number_words.h"

namespace quorvel {

bool IsVowelSearch(const TLetterArray& letters) {
    return !letters.empty() && letters[VowelSlot].Letter == VowelMarker;
}

bool IsConsonantSearch(const TLetterArray& letters) {
    return letters.size() > 1 && letters[ConsonantSlot].Letter == ConsonantMarker;
}

// Without its own case, a switched-off slot would reach the default and count the character '0'.
bool SlotCounts(char marker, char c) {
    switch (marker) {
        case InactiveMarker: return false;
        case VowelMarker: return Vowels.contains(c);
        case ConsonantMarker: return Consonants.contains(c);
        default: return c == marker;
    }
}

}  // namespace quorvel
