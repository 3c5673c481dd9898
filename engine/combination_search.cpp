#include "combination_search.h"

#include <array>

#include "number_words.h"

namespace quorvel {

int CountInWords(const TLetterArray& Letters, int i) {
    const TLetterrec& counted = Letters[static_cast<size_t>(i)];
    if (!counted.active()) return 0;
    int count = 0;
    for (const TLetterrec& s : Letters) {
        if (!s.active()) continue;
        for (char c : s.Word)
            if (SlotCounts(counted.Letter, c)) ++count;
    }
    return count;
}

SlotRange RangeOf(const TLetterArray& Letters, int k) {
    const TLetterrec& r = Letters[static_cast<size_t>(k)];
    // Wide enough to hold what every active slot's word can add, 11 per slot: no number word holds
    // one counted thing more than 8 times (the consonants of TWENTY-THREE or SEVENTY-SEVEN; a
    // single letter or the vowels at most 4 times), though a word may have 12 letters.
    long long hi = 11LL * static_cast<long long>(Letters.size()) + r.BaseCount;
    if (!Letters[VowelSlot].active()) hi -= 11;
    if (!Letters[ConsonantSlot].active()) hi -= 11;
    if (hi > MaxNumber) hi = MaxNumber;
    return SlotRange{r.BaseCount, static_cast<int>(hi)};
}

StepTally CallsFrom(const TLetterArray& Letters, int k) {
    StepTally calls(1);  // past the last slot: the evaluation call
    for (int i = static_cast<int>(Letters.size()) - 1; i >= k; --i) {
        const TLetterrec& r = Letters[static_cast<size_t>(i)];
        const std::uint64_t width = r.active() ? static_cast<std::uint64_t>(RangeOf(Letters, i).width()) : 1;
        calls = StepTally(1) + StepTally(width) * calls;
    }
    return calls;
}

void FillSlot(TLetterrec& r, int v) {
    r.Value = v;
    r.Word = NumberWords[static_cast<size_t>(v)];
}

bool EvaluateCombination(TLetterArray& Letters, std::int32_t LetterLimit) {
    // One pass over the words and a lookup per slot give every slot's CountInWords, in time linear
    // in the number of slots (a template with hundreds of blanks would otherwise spend most of a
    // run recounting the same words). The letter classes hold only A to Z.
    std::array<int, 256> inWords{};
    for (const TLetterrec& s : Letters)
        if (s.active())
            for (char c : s.Word) ++inWords[static_cast<unsigned char>(c)];
    int vowelsInWords = 0;
    int consonantsInWords = 0;
    for (char c = 'A'; c <= 'Z'; ++c) {
        if (Vowels.contains(c)) vowelsInWords += inWords[static_cast<unsigned char>(c)];
        if (Consonants.contains(c)) consonantsInWords += inWords[static_cast<unsigned char>(c)];
    }
    auto countInWords = [&](const TLetterrec& r) {
        switch (r.Letter) {
            case InactiveMarker: return 0;
            case VowelMarker: return vowelsInWords;
            case ConsonantMarker: return consonantsInWords;
            default: return inWords[static_cast<unsigned char>(r.Letter)];
        }
    };

    const int last = static_cast<int>(Letters.size()) - 1;
    int lastInWords = 0;
    for (int i = 0; i <= last; ++i) {
        TLetterrec& r = Letters[static_cast<size_t>(i)];
        const int c = countInWords(r);
        r.Total = r.BaseCount + c;
        if (i == last) lastInWords = c;
    }
    if (lastInWords > LetterLimit) return false;
    for (int i = last; i >= 0; --i) {
        const TLetterrec& r = Letters[static_cast<size_t>(i)];
        if (r.active() && r.Total != r.Value) return false;
    }
    return true;
}

void CombinationSearch::SearchFrom(int k) {
    if (state_.StepCount.increment()) {
        host_.showProgress(ProgressText(state_.StepCount, format_));
        host_.processPendingEvents();
    }
    if (state_.StopFlag.load(std::memory_order_relaxed) > 0) return;
    TLetterArray& Letters = state_.Letters;
    if (k > static_cast<int>(Letters.size()) - 1) {
        evaluate();
        return;
    }
    TLetterrec& r = Letters[static_cast<size_t>(k)];
    if (!r.active()) {
        SearchFrom(k + 1);
        return;
    }
    const SlotRange range = RangeOf(Letters, k);
    for (int v = range.lo; v <= range.hi; ++v) {
        // Letters may not be resized during a run, so the reference stays valid.
        FillSlot(r, v);
        r.Total = 0;
        SearchFrom(k + 1);
    }
}

void CombinationSearch::evaluate() {
    if (!EvaluateCombination(state_.Letters, state_.LetterLimit)) return;
    ++state_.SolutionCount;
    host_.acceptSolution(state_.Letters);
    host_.showProgress(ProgressText(state_.StepCount, format_));
}

}  // namespace quorvel
