/*
 * Pins down how step counts and seconds become display text, and how the tally behind those counts
 * behaves once it outgrows 64 bits. The formatting tests pass a tally or a number together with a
 * set of separators and compare whole strings, so spacing counts too. The tally tests cover exact
 * arithmetic on both sides of 2^64 and the signal that add returns when a progress point is
 * reached or crossed.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "number_format.h"

namespace quorvel {
namespace {

// The grouping separator comes first, then the decimal mark.
const NumberFormat UnitedStates{",", "."};
const NumberFormat German{".", ","};
const NumberFormat NoGrouping{"", "."};

TEST(NumberFormat, GroupsByThreeWithTheUsersSeparator) {
    EXPECT_EQ(FormatSteps(StepTally(0), UnitedStates), "0");
    EXPECT_EQ(FormatSteps(StepTally(999), UnitedStates), "999");
    EXPECT_EQ(FormatSteps(StepTally(65536), UnitedStates), "65,536");
    EXPECT_EQ(FormatSteps(StepTally(4193821), German), "4.193.821");
    EXPECT_EQ(FormatSteps(StepTally(40529), NoGrouping), "40529");
    EXPECT_EQ(FormatSteps(StepTally(18446744073709551615ull), UnitedStates),
              "18,446,744,073,709,551,615");
}

TEST(NumberFormat, OneDecimalRoundedHalfUp) {
    EXPECT_EQ(FormatNumber(0.0, 1, UnitedStates), "0.0");
    EXPECT_EQ(FormatNumber(0.05, 1, UnitedStates), "0.1");
    // As a double, 0.15 lies just below the tie and 0.25 exactly on it, so rounding the stored
    // value with ties to even would give 0.1 and 0.2 instead.
    EXPECT_EQ(FormatNumber(0.15, 1, UnitedStates), "0.2");
    EXPECT_EQ(FormatNumber(0.25, 1, German), "0,3");
    EXPECT_EQ(FormatNumber(1234.56, 1, German), "1.234,6");
    EXPECT_EQ(FormatNumber(0.04, 1, UnitedStates), "0.0");
}

TEST(NumberFormat, TheSearchTexts) {
    EXPECT_EQ(ProgressText(StepTally(65536), UnitedStates),
              "65,536 number word combinations  tested  ");
    EXPECT_EQ(StatisticsText(StepTally(40529), 0.0, UnitedStates),
              "40,529 number word combinations were tested  in 0.0 seconds.");
    EXPECT_EQ(StatisticsText(StepTally(40529), 0.0, German),
              "40.529 number word combinations were tested  in 0,0 seconds.");
    EXPECT_EQ(FinalMessage(0), "No solution found");
    EXPECT_EQ(FinalMessage(1), "1 solution(s) found");
    EXPECT_EQ(FinalMessage(2), "2 solution(s) found");
}

TEST(StepTally, GoesPastTheMachineWordInsteadOfWrapping) {
    StepTally t(18446744073709551615ull);
    EXPECT_TRUE(t.fits64());
    t.increment();
    EXPECT_FALSE(t.fits64());
    // Exact comparison works here because a power of two has no rounding error in a long double.
    EXPECT_EQ(t.value(), 18446744073709551616.0L);
    EXPECT_EQ(t.text(), "18446744073709551616");
    const StepTally big = StepTally(1ull << 40) * StepTally(1ull << 40);
    EXPECT_FALSE(big.fits64());
    EXPECT_EQ(big.value(), 1208925819614629174706176.0L);
    EXPECT_EQ(FormatSteps(big, UnitedStates), "1,208,925,819,614,629,174,706,176");
    // Digits a long double would round away stay: 2^80 + 1, and back below 2^64.
    StepTally odd = big;
    odd.increment();
    EXPECT_EQ(FormatSteps(odd, NoGrouping), "1208925819614629174706177");
    EXPECT_EQ(odd - big + StepTally(41), StepTally(42));
    EXPECT_TRUE((odd - big).fits64());
    EXPECT_LT(big, odd);
    EXPECT_LT(StepTally(UINT64_MAX), big);
}

// A template with a few hundred blanks has a step count of more than a thousand digits (the fast
// search adds whole subtrees); every digit is shown.
TEST(NumberFormat, EveryDigitOfAHugeCount) {
    // 2^700 has 211 digits, since 700 times log10(2) is about 210.7.
    const std::string twoTo700 = FormatSteps(StepTally::Huge(std::ldexp(1.0L, 700)), NoGrouping);
    EXPECT_EQ(twoTo700.size(), 211u);
    EXPECT_EQ(twoTo700.substr(0, 17), "52601359015483735");
    const std::string grouped = FormatSteps(StepTally::Huge(std::ldexp(1.0L, 4000)), UnitedStates);
    // The leading group holds two digits, and the other 1,203 form 401 groups with one separator
    // each.
    EXPECT_EQ(grouped.size(), 1205u + 401u);  // 2^4000 has 1,205 digits
    EXPECT_EQ(grouped.substr(0, 6), "13,182");
}

TEST(StepTally, AddReportsPassingAProgressPoint) {
    StepTally t(65530);
    EXPECT_FALSE(t.add(StepTally(5)));
    EXPECT_TRUE(t.add(StepTally(1)));  // reaches 65,536
    // The tally still stands on 65,536, but adding nothing reaches no new point.
    EXPECT_FALSE(t.add(StepTally(0)));
    EXPECT_TRUE(t.add(StepTally(1u << 20)));  // jumps over many at once
    EXPECT_EQ(t.value64(), 65536u + (1u << 20));
    // Starts at 2^64 - 4, so adding 10 gives 2^64 + 6, and the final 1 gives the text ending in
    // 623.
    StepTally past(UINT64_MAX - 3);
    EXPECT_TRUE(past.add(StepTally(10)));  // crosses 2^64, itself a progress point
    EXPECT_FALSE(past.add(StepTally(1)));
    EXPECT_EQ(past.text(), "18446744073709551623");
}

}  // namespace
}  // namespace quorvel
