// Number texts of the search: the "%.0n" / "%.1n" styles with the user's separators.
#pragma once

#include <string>

#include "step_tally.h"

namespace quorvel {

// The separators of the user's regional settings. An empty thousands separator means no grouping.
struct NumberFormat {
    std::string thousandsSeparator = ",";
    std::string decimalSeparator = ".";
};

// `value` rounded half away from zero to `decimals` places, digits grouped by three.
std::string FormatNumber(long double value, int decimals, const NumberFormat& format);
std::string FormatSteps(const StepTally& steps, const NumberFormat& format);

// "65,536 number word combinations  tested  " (two blanks before "tested" and at the end).
std::string ProgressText(const StepTally& steps, const NumberFormat& format);
// "40,529 number word combinations were tested  in 0.0 seconds."
std::string StatisticsText(const StepTally& steps, double seconds, const NumberFormat& format);
// "2 solution(s) found" or "No solution found".
std::string FinalMessage(int solutionCount);

}  // namespace quorvel
