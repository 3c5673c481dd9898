// What one search run reads and writes: the main window owns it across runs.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "letter_slots.h"
#include "step_tally.h"

namespace quorvel {

struct SearchState {
    TLetterArray Letters = ReservedSlots();
    int SolutionCount = 0;
    std::string TemplateText;      // the memo's whole text just before the search
    std::atomic<int> StopFlag{0};  // > 0 asks the running search to stop (a click, Ctrl-C, a close)
    StepTally StepCount;
    std::int32_t LetterLimit = 0;
    std::int32_t LetterTotal = 0;
};

}  // namespace quorvel
