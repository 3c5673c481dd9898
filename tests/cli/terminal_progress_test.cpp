/*
 * Runs DecidedText on a table of decided and total counts with elapsed seconds, and compares the
 * whole text: a percentage rounded down, followed by a time estimate once there is enough to base
 * one on.
 */
#include <gtest/gtest.h>

#include "terminal_progress.h"

namespace quorvel::cli {
namespace {

struct DecidedCase {
    // Becomes the test's name in gtest, so it must be unique in the table and hold no spaces.
    const char* name;
    StepTally decided;
    StepTally total;
    double seconds;
    const char* text;
};

class DecidedTextTest : public ::testing::TestWithParam<DecidedCase> {};

TEST_P(DecidedTextTest, ShareThenTimeLeft) {
    const DecidedCase& c = GetParam();
    EXPECT_EQ(DecidedText(c.decided, c.total, c.seconds), c.text);
}

// Far past 64 bits; a quarter of it decided in 3 s leaves three quarters, hence 9 s.
const StepTally Pangram = StepTally::Huge(5.939822622352977e51L);

// The estimate is seconds * (total - decided) / decided: 7 * 63 / 37 = 11.9 shows as 12 s, 2 * 99
// = 198 s as 3 min, and 20 * 999 = 19980 s as 6 h.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecidedTextTest,
    ::testing::Values(DecidedCase{"Start", StepTally(1), StepTally(40529), 0.0, "0 %"},
                      DecidedCase{"NoEstimateInTheFirstSecond", StepTally(37), StepTally(100), 0.5, "37 %"},
                      DecidedCase{"EstimateAtThePaceSoFar", StepTally(37), StepTally(100), 7.0, "37 %, about 12 s left"},
                      DecidedCase{"MinutesPastNinetySeconds", StepTally(1), StepTally(100), 2.0, "1 %, about 3 min left"},
                      DecidedCase{"HoursForLongRuns", StepTally(1), StepTally(1000), 20.0, "0 %, about 6 h left"},
                      DecidedCase{"NeverAHundredBeforeTheEnd", StepTally(99999), StepTally(100000), 2.0, "99 %, about 1 s left"},
                      DecidedCase{"AHundredAtTheEnd", StepTally(40529), StepTally(40529), 2.0, "100 %"},
                      DecidedCase{"NothingDecidedYet", StepTally(0), StepTally(100), 5.0, "0 %"},
                      DecidedCase{"CountsPast64Bits", StepTally::Huge(5.939822622352977e51L / 4), Pangram, 3.0,
                                  "25 %, about 9 s left"}),
    [](const ::testing::TestParamInfo<DecidedCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quorvel::cli
