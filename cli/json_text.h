// JSON texts for the tool's --format=json lines.
#pragma once

#include <string>
#include <string_view>

#include "letter_slots.h"
#include "step_tally.h"

namespace quorvel::cli {

// `bytes` as a quoted JSON string. Quotes, backslashes and control characters (NUL included) are
// escaped; well-formed UTF-8 passes through; every maximal run of bytes that cannot start or
// continue a well-formed sequence becomes one U+FFFD. The result is always valid JSON and UTF-8.
std::string JsonString(std::string_view bytes);

// The step count as a JSON number: the exact integer while the count is exact, otherwise the
// nearest double in exponent form ("6.02e+51").
std::string JsonSteps(const StepTally& steps);

// Seconds with three decimals and a point whatever the locale ("0.012").
std::string JsonSeconds(double seconds);

// One line each (without the line break).
std::string JsonMessage(std::string_view text);
std::string JsonSolution(int number, std::string_view sentence, const TLetterArray& letters);
std::string JsonSummary(const StepTally& steps, double seconds, int solutions, bool stopped,
                        bool searched);

}  // namespace quorvel::cli
