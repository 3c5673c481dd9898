// ParseTemplate on arbitrary bytes: what it promises about the slots holds for every text.
#include <algorithm>

#include "fuzz_support.h"
#include "number_words.h"
#include "template_parser.h"

namespace quorvel::fuzz {
namespace {

class Messages final : public MessageSink {
public:
    std::vector<std::string> texts;
    void showMessage(std::string_view text) override { texts.emplace_back(text); }
};

std::int32_t CountWhere(const std::string& T, auto counted) {
    return static_cast<std::int32_t>(std::count_if(T.begin(), T.end(), counted));
}

// The blank of a letter slot: its underscore at Position, then blanks, maybe one apostrophe or
// underscore, then the letter and 'S.
bool IsLetterBlank(const std::string& T, const TLetterrec& slot) {
    // For "_  B'S" with Position 1, j starts at index 1, skips two blanks and finds the pattern at
    // index 3.
    size_t j = static_cast<size_t>(slot.Position);  // just after the underscore, 0-based
    while (j < T.size() && T[j] == ' ') ++j;
    // Near the end of T, compare takes what is left, which then differs from the pattern; it
    // throws only for a start past the end, which the bounds tests before both calls rule out.
    auto patternAt = [&](size_t at) { return T.compare(at, 3, std::string{slot.Letter, '\'', 'S'}) == 0; };
    if (j < T.size() && patternAt(j)) return true;
    return j + 1 < T.size() && (T[j] == '\'' || T[j] == '_') && patternAt(j + 1);
}

// The blank of a class slot: its underscore, then only blanks up to the first occurrence of `word`.
bool IsClassBlank(const std::string& T, const TLetterrec& slot, std::string_view word) {
    // A first occurrence before the underscore fails the check even if another follows it.
    // Position is 1-based and `at` 0-based, so they are equal when the word directly follows the
    // underscore.
    const size_t at = T.find(word);
    if (at == std::string::npos || at < static_cast<size_t>(slot.Position)) return false;
    for (size_t j = static_cast<size_t>(slot.Position); j < at; ++j)
        if (T[j] != ' ') return false;
    return true;
}

// Holds the parser's results against counts taken afresh from T, which is still whole because
// ParseTemplate blanks only its own copy.
void CheckParse(const std::string& T) {
    // A slot array left over from an earlier run must not matter.
    TLetterArray Letters(7);
    Letters[3].Letter = 'Q';
    Letters[3].Position = 12345;
    Messages messages;
    // No count is negative, so a total that was never written fails even for a text without
    // letters.
    std::int32_t LetterTotal = -1;
    const bool goAhead = ParseTemplate(T, Letters, LetterTotal, messages);

    QUORVEL_CHECK(Letters.size() >= 2);
    QUORVEL_CHECK(LetterTotal == CountWhere(T, [](char c) { return IsAsciiLetter(c); }));
    // Exactly one message on a refusal also makes texts[0] valid below.
    QUORVEL_CHECK(messages.texts.size() == (goAhead ? 0u : 1u));

    const std::int32_t size = static_cast<std::int32_t>(T.size());
    std::int32_t lastLetterPosition = 0;
    for (size_t i = 0; i < Letters.size(); ++i) {
        const TLetterrec& slot = Letters[i];
        QUORVEL_CHECK(slot.Value == 0 && slot.Word.empty() && slot.Total == 0);
        if (i == VowelSlot) QUORVEL_CHECK(slot.Letter == InactiveMarker || slot.Letter == VowelMarker);
        if (i == ConsonantSlot)
            QUORVEL_CHECK(slot.Letter == InactiveMarker || slot.Letter == ConsonantMarker);
        if (i >= FirstLetterSlot) QUORVEL_CHECK(IsAsciiLetter(slot.Letter));
        if (!slot.active()) {
            QUORVEL_CHECK(slot.BaseCount == 0);
            continue;
        }
        // A failed check aborts, so this range test guards the index in the next check and the
        // scan in IsLetterBlank.
        QUORVEL_CHECK(slot.Position >= 1 && slot.Position <= size);
        QUORVEL_CHECK(T[static_cast<size_t>(slot.Position - 1)] == '_');
        if (goAhead) QUORVEL_CHECK(slot.BaseCount >= 1);
        if (i >= FirstLetterSlot) {
            QUORVEL_CHECK(IsLetterBlank(T, slot));
            QUORVEL_CHECK(slot.Position > lastLetterPosition);  // text order
            lastLetterPosition = slot.Position;
            // The letter in its own blank counts too: "_ B'S AND _ A'S" needs 1 for B but 2 for A,
            // from AND and A'S.
            if (goAhead)
                QUORVEL_CHECK(slot.BaseCount == CountWhere(T, [&](char c) { return c == slot.Letter; }));
        }
    }
    if (IsVowelSearch(Letters)) QUORVEL_CHECK(IsClassBlank(T, Letters[VowelSlot], "VOWELS"));
    if (IsConsonantSearch(Letters))
        QUORVEL_CHECK(IsClassBlank(T, Letters[ConsonantSlot], "CONSONANTS"));

    const std::int32_t vowels = CountWhere(T, [](char c) { return Vowels.contains(c); });
    const std::int32_t consonants = CountWhere(T, [](char c) { return Consonants.contains(c); });
    if (goAhead) {
        if (IsVowelSearch(Letters)) QUORVEL_CHECK(Letters[VowelSlot].BaseCount == vowels);
        if (IsConsonantSearch(Letters)) QUORVEL_CHECK(Letters[ConsonantSlot].BaseCount == consonants);
        // Exactly 100 still goes ahead and 101 does not, but only for a class that has a blank:
        // 150 vowels without a vowel blank are no reason to refuse.
        QUORVEL_CHECK(!IsVowelSearch(Letters) || vowels <= MaxClassCount);
        QUORVEL_CHECK(!IsConsonantSearch(Letters) || consonants <= MaxClassCount);
    } else {
        const bool vowelMessage =
            messages.texts[0] == "Text has more than 100 vowels, the maximum allowed";
        const bool consonantMessage =
            messages.texts[0] == "Text has more than 100 consonants, the maximum allowed";
        // With both classes over the limit either message passes, since the order of the two tests
        // is not promised.
        QUORVEL_CHECK(vowelMessage || consonantMessage);
        if (vowelMessage) QUORVEL_CHECK(IsVowelSearch(Letters) && vowels > MaxClassCount);
        if (consonantMessage) QUORVEL_CHECK(IsConsonantSearch(Letters) && consonants > MaxClassCount);
    }
}

}  // namespace
}  // namespace quorvel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string raw = quorvel::fuzz::Bytes(data, size);
    quorvel::fuzz::CheckParse(raw);  // lower case and all: the parser must not mind
    // Upper-casing turns "_ b's" into a blank that can match the letter pattern, which needs a
    // capital S.
    quorvel::fuzz::CheckParse(quorvel::UpperAscii(raw));
    return 0;
}
