// What the terminal's progress line adds to the progress text: how much is decided, and when the
// run may end.
#pragma once

#include <string>

#include "step_tally.h"

namespace quorvel::cli {

// "37 %, about 12 s left": the share of the plain enumeration's count that `decided` stands for
// (floored, so 100 % only at the very end), then the time left at the pace so far once the run
// has gone on for a while and has decided something. Only "37 %" before that.
std::string DecidedText(const StepTally& decided, const StepTally& total, double elapsedSeconds);

}  // namespace quorvel::cli
