#include "template_parser.h"

#include <array>
#include <cstdio>

#include "number_words.h"

namespace quorvel {

namespace {

// 1-based access keeps the walk-backs readable next to the positions they record.
struct OneBased {
    std::string& s;
    char& operator[](std::int32_t i) { return s[static_cast<size_t>(i - 1)]; }
    std::int32_t size() const { return static_cast<std::int32_t>(s.size()); }
};

// First 1-based position of `word` in T, 0 when absent.
std::int32_t Find(const std::string& T, std::string_view word, size_t from = 0) {
    const size_t at = T.find(word, from);
    return at == std::string::npos ? 0 : static_cast<std::int32_t>(at + 1);
}

// The vowel or consonant slot: on when `word` first occurs after underscores and blanks.
TLetterrec ClassSlot(OneBased T, std::string_view word, char marker) {
    TLetterrec slot;  // switched off, all zero
    const std::int32_t j = Find(T.s, word);
    if (j == 0) return slot;
    std::int32_t k = j - 1;
    while (k > 1 && T[k] == ' ') --k;
    if (k >= 1 && T[k] == '_') {
        slot.Letter = marker;
        slot.Position = k;
    }
    return slot;
}

std::string ClassMessage(const char* kind) {
    char text[96];
    std::snprintf(text, sizeof text, "Text has more than %d %s, the maximum allowed", MaxClassCount,
                  kind);
    return text;
}

}  // namespace

bool ParseTemplate(std::string text, TLetterArray& Letters, std::int32_t& LetterTotal,
                   MessageSink& messages) {
    OneBased T{text};
    const std::int32_t n = T.size();

    LetterTotal = 0;
    for (char c : text)
        if (IsAsciiLetter(c)) ++LetterTotal;

    Letters.resize(2);

    // Letter slots: a letter followed by 'S, with underscores (then blanks) before it.
    for (std::int32_t p = Find(text, "'S"); p != 0; p = Find(text, "'S", static_cast<size_t>(p))) {
        if (p <= 2) continue;
        const char L = T[p - 1];
        if (!IsAsciiLetter(L)) continue;
        const char B = T[p - 2];
        if (B != ' ' && B != '\'' && B != '_') continue;
        T[p - 2] = ' ';
        std::int32_t k = p - 2;
        while (k > 1 && T[k] == ' ') --k;
        if (T[k] != '_') continue;
        TLetterrec slot;
        slot.Letter = L;
        slot.Position = k;
        Letters.push_back(slot);
    }

    Letters[VowelSlot] = ClassSlot(T, "VOWELS", VowelMarker);
    Letters[ConsonantSlot] = ClassSlot(T, "CONSONANTS", ConsonantMarker);

    // One pass over the text with a counter per character keeps this linear however many slots
    // there are; the letter slots read their counts afterwards, also when the pass stops early.
    const bool vowelSearch = IsVowelSearch(Letters);
    const bool consonantSearch = IsConsonantSearch(Letters);
    std::array<std::int32_t, 256> seen{};
    bool goAhead = true;
    for (std::int32_t i = 1; i <= n && goAhead; ++i) {
        const char c = T[i];
        ++seen[static_cast<unsigned char>(c)];
        if (vowelSearch && Vowels.contains(c) && ++Letters[VowelSlot].BaseCount > MaxClassCount) {
            messages.showMessage(ClassMessage("vowels"));
            goAhead = false;
        } else if (consonantSearch && Consonants.contains(c) &&
                   ++Letters[ConsonantSlot].BaseCount > MaxClassCount) {
            messages.showMessage(ClassMessage("consonants"));
            goAhead = false;
        }
    }
    for (size_t s = FirstLetterSlot; s < Letters.size(); ++s)
        Letters[s].BaseCount = seen[static_cast<unsigned char>(Letters[s].Letter)];
    return goAhead;
}

}  // namespace quorvel
