/*
 * Runs complete memo searches and compares the memo text, sentences, messages and step counts they
 * leave with exact values. Memo text goes in through SearchMemo, which sets up a fresh memo, state
 * and recording host, calls RunSearchCommand and returns copies of the results. Two parameterized
 * suites check rules over lists of memos: a second run on the first run's output changes nothing,
 * and the text above the separator survives. Further tests call FindSeparator, BuildTemplateText,
 * RunSearchCommand and LetterLimitFor directly.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "search_command.h"
#include "test_support.h"

namespace quorvel {
namespace {

using testing::SearchMemo;
using namespace std::string_literals;

// The row a run writes as its new separator and again at the end of each solution block, whatever
// length the old separator had.
const std::string Stars30(30, '*');
const std::string Sentence = "This sentence contains _____ T's,  ____ N's and ____ vowels.";

TEST(SearchCommand, DefaultMemoLayoutAfterTheRun) {
    const std::string memo = Sentence + "\r\n\r\n" + std::string(71, '*') +
                             "\r\n\r\nThe button below searches.\r\n\r\nMore help text.\r\n\r\n";
    // Solution 1 can be checked by hand: the fixed words hold 4 T's, and "eight" and "seventeen"
    // add one each, which makes six.
    const auto run = SearchMemo(memo);
    EXPECT_EQ(run.memoText,
              Sentence + "\r\n\r\n" + Stars30 + "\r\n\r\n" +
                  "\r\nSolution 1:\r\n\r\nThis sentence contains six T's, eight N's and seventeen "
                  "vowels. \r\n" + Stars30 + "\r\n" +
                  "\r\nSolution 2:\r\n\r\nThis sentence contains five T's, nine N's and eighteen "
                  "vowels. \r\n" + Stars30 + "\r\n");
    EXPECT_EQ(run.outcome.solutions, 2);
    EXPECT_EQ(FinalMessage(run.outcome.solutions), "2 solution(s) found");
}

struct RepeatCase {
    const char* name;
    std::string memo;
};
// gtest calls this to print a parameter; without it a failure would show the struct's raw bytes.
void PrintTo(const RepeatCase& c, std::ostream* os) { *os << c.name; }

class SearchCommandRepeatTest : public ::testing::TestWithParam<RepeatCase> {};

// The first run's output is below a separator, so the second run deletes it and starts afresh.
TEST_P(SearchCommandRepeatTest, SecondRunGivesTheSameMemo) {
    const auto first = SearchMemo(GetParam().memo);
    const auto second = SearchMemo(first.memoText);
    EXPECT_EQ(second.memoText, first.memoText);
    EXPECT_EQ(second.sentences, first.sentences);
    // Equal step counts show that the second run searched the same template, not one enlarged by
    // the old solutions.
    EXPECT_EQ(second.outcome.steps, first.outcome.steps);
}

INSTANTIATE_TEST_SUITE_P(
    Memos, SearchCommandRepeatTest,
    ::testing::Values(RepeatCase{"sentence_and_empty_line", Sentence + "\r\n\r\n"},
                      RepeatCase{"one_line_without_break", Sentence},
                      RepeatCase{"one_line_with_break", Sentence + "\r\n"},
                      RepeatCase{"no_blank", "Plain words.\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SearchCommand, SeparatorRightBelowTheFirstLineIsCut) {
    // If the old help reached the parser, its "__ E's" would add one more blank to the puzzle.
    const auto run = SearchMemo(Sentence + "\r\n" + Stars30 + "\r\nold help __ E's\r\n");
    EXPECT_EQ(run.outcome.solutions, 2);
    EXPECT_EQ(run.memoText.find("old help"), std::string::npos);
}

TEST(SearchCommand, WithoutSeparatorTheWholeMemoIsTheSentence) {
    const auto run = SearchMemo("This sentence contains\r\n\r\n_____ T's,  ____ N's\r\nand ____ vowels.\r\n");
    // rfind with start 0 can match only at the beginning, so this is a prefix test.
    EXPECT_EQ(run.memoText.rfind("This sentence contains\r\n\r\n_____ T's,  ____ N's\r\nand ____ vowels.\r\n", 0), 0u);
    EXPECT_THAT(run.sentences,
                ::testing::ElementsAre("This sentence contains six T's, eight N's and seventeen vowels. ",
                                       "This sentence contains five T's, nine N's and eighteen vowels. "));
}

TEST(SearchCommand, FirstLineIsNeverTheSeparator) {
    const auto run = SearchMemo("******** ___ T's\r\n");
    EXPECT_EQ(run.memoText.rfind("******** ___ T's\r\n" + Stars30 + "\r\n", 0), 0u);
    EXPECT_THAT(run.sentences, ::testing::ElementsAre(" one T's ", " two T's "));
}

struct KeepCase {
    const char* name;
    // A std::string, because the nul_bytes case holds zero bytes that would end a C string early.
    std::string memo;
};
void PrintTo(const KeepCase& c, std::ostream* os) { *os << c.name; }

class SearchCommandKeepsTextTest : public ::testing::TestWithParam<KeepCase> {};

// A run deletes only the lines from the separator down: every line above it comes through
// unchanged (line 0 always does), and below them stand exactly the new separator, an empty line and
// one five-line block per solution.
TEST_P(SearchCommandKeepsTextTest, OnlyLinesFromTheSeparatorDownChange) {
    const TextMemo before(GetParam().memo);
    const auto run = SearchMemo(GetParam().memo);
    const TextMemo after(run.memoText);

    int kept = 1;
    while (kept < before.count() && before.line(kept).find("********") == std::string::npos) ++kept;
    // The loop starts at 1 even for a memo with no lines; this brings the count back to 0 there.
    kept = std::min(kept, before.count());
    // With 2 lines kept and 2 solutions this is 2 + 2 + 10 = 14 lines. It is an ASSERT because the
    // line checks below index by these numbers.
    ASSERT_EQ(after.count(), kept + 2 + 5 * run.outcome.solutions);
    for (int i = 0; i < kept; ++i) ASSERT_EQ(after.line(i), before.line(i)) << "line " << i;
    EXPECT_EQ(after.line(kept), Stars30);
    EXPECT_EQ(after.line(kept + 1), "");
    ASSERT_EQ(run.sentences.size(), static_cast<size_t>(run.outcome.solutions));
    for (int n = 0; n < run.outcome.solutions; ++n) {
        const int at = kept + 2 + 5 * n;
        EXPECT_EQ(after.line(at), "");
        EXPECT_EQ(after.line(at + 1), "Solution " + std::to_string(n + 1) + ":");
        EXPECT_EQ(after.line(at + 2), "");
        EXPECT_EQ(after.line(at + 3), run.sentences[static_cast<size_t>(n)]);
        EXPECT_EQ(after.line(at + 4), Stars30);
    }
}

std::string Megabytes(int n) {
    // The blank stands in the first line, so the filler only adds to the letters to be counted.
    std::string text = "Here are ___ T's\r\n";
    while (text.size() < static_cast<size_t>(n) << 20) text += "lorem ipsum dolor sic amen\r\n";
    return text;
}

INSTANTIATE_TEST_SUITE_P(
    Memos, SearchCommandKeepsTextTest,
    ::testing::Values(
        KeepCase{"only_a_separator", Stars30},
        KeepCase{"only_separators", Stars30 + "\r\n" + Stars30 + "\r\n"},
        KeepCase{"only_old_solution_blocks",
                 "\r\nSolution 1:\r\n\r\nx\r\n" + Stars30 + "\r\n\r\nSolution 2:\r\n\r\ny\r\n" + Stars30 + "\r\n"},
        KeepCase{"separator_on_the_first_line", "******** ___ T's\r\nmore words\r\n"},
        KeepCase{"separator_on_the_first_two_lines", Stars30 + "\r\n" + Stars30 + "\r\nold help\r\n"},
        KeepCase{"empty_lines_then_separator", "\r\n\r\n" + Stars30 + "\r\nold\r\n"},
        KeepCase{"a_megabyte_as_sentence", Megabytes(1)},
        KeepCase{"megabytes_below_the_separator", "___ T's\r\n\r\n" + Stars30 + "\r\n" + Megabytes(2)},
        KeepCase{"nul_bytes", "a\0b ___ T's\0\r\n\0\r\n"s + Stars30 + "\r\nold\0"s},
        KeepCase{"invalid_utf8", "\xff\xfe\xc3( ___ E's \xc3\r\n\x80\r\n" + Stars30 + "\r\n\xff"},
        KeepCase{"lone_cr_and_lf_ends", "__ T's\r\rsecond\n\n" + Stars30 + "\rold"},
        KeepCase{"unended_last_line", "___ T's"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SearchCommand, ClassCountAboveAHundredSearchesNothing) {
    // The word "vowels" brings 2 more, so the text has 122 vowels, well over the limit of 100.
    const auto run = SearchMemo("__ vowels " + std::string(120, 'o') + "\r\n\r\n");
    EXPECT_FALSE(run.outcome.searched);
    EXPECT_THAT(run.messages,
                ::testing::ElementsAre("Text has more than 100 vowels, the maximum allowed"));
    EXPECT_EQ(run.outcome.steps, StepTally(0));
    EXPECT_EQ(run.outcome.solutions, 0);
    EXPECT_EQ(FinalMessage(run.outcome.solutions), "No solution found");
}

TEST(SearchCommand, FindSeparatorAndTemplateText) {
    // The asterisks may stand inside a line: x********y at index 3 is a separator too.
    TextMemo memo("ab\r\n\r\ncd \r\nx********y\r\nmore\r\n");
    EXPECT_EQ(FindSeparator(memo), 3);
    // The lines are joined with nothing between them and upper-cased; only the blank typed after
    // "cd" remains. The separator and the text below it are included, so cutting them is a
    // separate step.
    EXPECT_EQ(BuildTemplateText(memo), "ABCD X********YMORE");
    EXPECT_EQ(FindSeparator(TextMemo("********\r\nb")), 2);
    EXPECT_EQ(FindSeparator(TextMemo("")), 0);
}

TEST(SearchCommand, StopRequestedBeforeTheRunIsCleared) {
    TextMemo memo(Sentence + "\r\n\r\n");
    SearchState state;
    // A stop left over from before the run must not end it: the run still finds both solutions.
    state.StopFlag = 1;
    testing::RecordingHost host;
    const auto outcome = RunSearchCommand(memo, state, host, NumberFormat{});
    EXPECT_FALSE(outcome.stopped);
    EXPECT_EQ(outcome.solutions, 2);
}

// The limit is the smaller of the total and 11 times the array size: 2 slots give 22, so a total
// of 23 is cut to 22 while 5 stays 5.
TEST(LetterLimitFor, IsTheLetterTotalAtMostElevenPerSlot) {
    const struct {
        std::size_t slots;
        std::int32_t total;
        std::int32_t limit;
    } cases[] = {{2, 5, 5}, {2, 22, 22}, {2, 23, 22}, {5, 54, 54}, {5, 56, 55}, {40, 1000, 440}};
    for (const auto& c : cases)
        EXPECT_EQ(LetterLimitFor(TLetterArray(c.slots), c.total), c.limit) << c.slots << " slots, " << c.total;
}

}  // namespace
}  // namespace quorvel
