// The plain enumeration of every combination: the reference that defines the search's results.
#pragma once

#include "number_format.h"
#include "search_host.h"
#include "search_state.h"

namespace quorvel {

// Number of characters counted by slot i in the Word of every active slot.
int CountInWords(const TLetterArray& Letters, int i);

// The values slot k may take: BaseCount up to BaseCount + 11 per active slot, capped at 100
// (empty when hi < lo).
struct SlotRange {
    int lo = 0;
    int hi = -1;
    int width() const { return hi >= lo ? hi - lo + 1 : 0; }
};
SlotRange RangeOf(const TLetterArray& Letters, int k);

// Calls of SearchFrom(k) that an unstopped plain run makes (closed form, from the last slot up).
StepTally CallsFrom(const TLetterArray& Letters, int k);

// Puts the number v into slot r as the enumeration does: its value and its word.
void FillSlot(TLetterrec& r, int v);

// Whether the current assignment in Letters (every active slot's Value and Word set) is true;
// fills every slot's Total like the evaluation does.
bool EvaluateCombination(TLetterArray& Letters, std::int32_t LetterLimit);

// Depth-first over the slots, slot 0 slowest, values ascending; every call counts one step.
// StepCount, SolutionCount, StopFlag and LetterLimit are the run's, set by the caller.
class CombinationSearch {
public:
    CombinationSearch(SearchState& state, SearchHost& host, const NumberFormat& format)
        : state_(state), host_(host), format_(format) {}
    void SearchFrom(int k);

private:
    void evaluate();
    SearchState& state_;
    SearchHost& host_;
    const NumberFormat& format_;
};

}  // namespace quorvel
