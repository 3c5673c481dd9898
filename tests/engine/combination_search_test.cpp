/*
 * Pins down the plain search by exact results: step counts, solutions in order, progress texts and
 * the count at a stop. Whole memos go through the search command, while the tests of CallsFrom and
 * EvaluateCombination parse a template into slots and call the function directly. Slots 0 and 1
 * belong to the vowel and consonant blanks even when unused, so letter blanks start at slot 2.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "combination_search.h"
#include "number_words.h"
#include "template_parser.h"
#include "test_support.h"

namespace quorvel {
namespace {

using testing::SearchMemo;

const char* const DefaultTemplate = "This sentence contains _____ T's,  ____ N's and ____ vowels.\r\n\r\n";
const char* const FirstSample = "This sentence contains __I's, __ T's and __ S's.\r\n\r\n";
const char* const SecondSampleJoined =
    "Count the   __ a's ,  __ vowels, __ 'I's, and ___ consonants in this sentence.\r\n\r\n";
const char* const HatSentence = "This hat contains exactly ___ S's, ___ I's, and ___ E's.\r\n\r\n";

struct KnownRun {
    const char* name;
    const char* memo;
    // Counts every call of the recursion, including those for unused slots and the one past the
    // last slot that evaluates a combination.
    std::uint64_t steps;
    // In search order, values ascending with slot 0 outermost: the default template's
    // seventeen-vowel solution precedes the eighteen-vowel one although its T count is higher.
    std::vector<std::string> sentences;
    std::size_t progressDuringRun;  // progress texts not written for a solution
};
void PrintTo(const KnownRun& c, std::ostream* os) { *os << c.name; }

class PlainSearchTest : public ::testing::TestWithParam<KnownRun> {};

TEST_P(PlainSearchTest, StepsAndSolutionsInOrder) {
    const KnownRun& c = GetParam();
    const auto run = SearchMemo(c.memo, SearchMethod::Plain);
    EXPECT_TRUE(run.outcome.searched);
    EXPECT_FALSE(run.outcome.stopped);
    ASSERT_TRUE(run.outcome.steps.fits64());
    EXPECT_EQ(run.outcome.steps.value64(), c.steps);
    EXPECT_THAT(run.sentences, ::testing::ElementsAreArray(c.sentences));
    // Each solution writes a progress text of its own, on top of those written at the regular
    // pauses.
    EXPECT_EQ(run.progress.size(), c.progressDuringRun + c.sentences.size());
}

// The step counts can be worked out by hand. With 34 values per blank, three letter blanks take 1
// + 1 + 1 + 34 + 34² + 34³ = 40497 calls; the default template's vowel blank sits in slot 0, so
// slot 1 is entered 34 times too: 1 + 34 + 34 + 34² + 34³ = 40529. Four blanks of 45 values take
// 4193821, which passes 65536 steps 63 times. A base count over a hundred leaves E no value to
// try, so the search ends at its third call.
INSTANTIATE_TEST_SUITE_P(
    Templates, PlainSearchTest,
    ::testing::Values(
        KnownRun{"default_template", DefaultTemplate, 40529,
                 {"This sentence contains six T's, eight N's and seventeen vowels. ",
                  "This sentence contains five T's, nine N's and eighteen vowels. "},
                 0},
        KnownRun{"first_sample", FirstSample, 40497,
                 {"This sentence contains six I's, five T's and eight S's. "}, 0},
        KnownRun{"hat_sentence", HatSentence, 40497,
                 {"This hat contains exactly seven S's, four I's, and five E's. "}, 0},
        KnownRun{"second_sample_joined", SecondSampleJoined, 4193821,
                 {"Count the three a's , twenty-five vowels, six 'I's, and forty-eight consonants "
                  "in this sentence. "},
                 63},
        KnownRun{"no_blank", "Nothing to fill here.\r\n", 3, {"Nothing to fill here. "}, 0},
        KnownRun{"empty_memo", "", 3, {" "}, 0},
        KnownRun{"letter_base_over_a_hundred",
                 "__ E's eeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeee"
                 "eeeeeeeeeeeeeeeeeeeeeeee\r\n",
                 2 + 1, {}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// CallsFrom gets the count from the slots without searching. A count wrapped to 64 bits could not
// exceed about 1.8e19, far below the lower bound for the 26 blanks.
TEST(CallsFrom, MatchesThePlainCountAndNeverWraps) {
    testing::RecordingHost host;
    TLetterArray letters;
    std::int32_t total = 0;
    ParseTemplate(UpperAscii("This sentence contains _____ T's,  ____ N's and ____ vowels."), letters,
                  total, host);
    EXPECT_EQ(CallsFrom(letters, 0), StepTally(40529));

    std::string pangram = "THIS PANGRAM CONTAINS";
    for (char c = 'A'; c <= 'Z'; ++c) pangram += std::string(" __ ") + c + "'S,";
    ParseTemplate(pangram, letters, total, host);
    const StepTally calls = CallsFrom(letters, 0);
    EXPECT_FALSE(calls.fits64());
    EXPECT_GT(calls.value(), 1e50L);
    EXPECT_LT(calls.value(), 1e53L);
}

TEST(PlainSearch, StopDuringEventsKeepsSolutionsSoFar) {
    TextMemo memo(SecondSampleJoined);
    SearchState state;
    testing::RecordingHost host;
    // The first pause comes at step 65536. One value of the outermost slot takes 1 + 45 + 45² +
    // 45³ = 93196 calls, so the stop falls within the first value, before any solution.
    host.onEvents = [&] { state.StopFlag = 1; };
    const auto outcome = RunSearchCommand(memo, state, host, NumberFormat{}, SearchMethod::Plain);
    EXPECT_TRUE(outcome.stopped);
    EXPECT_EQ(host.eventCalls, 1);
    EXPECT_EQ(outcome.solutions, 0);
    // The stopping call and the quick returns of the values still pending in every frame (at most
    // 45 in each of the five levels) are counted too.
    EXPECT_GT(outcome.steps.value64(), 65536u);
    EXPECT_LT(outcome.steps.value64(), 65536u + 5 * 45);
}

TEST(EvaluateCombination, LetterLimitRejectsOtherwiseTrueCombinations) {
    testing::RecordingHost host;
    TLetterArray letters;
    std::int32_t total = 0;
    ParseTemplate("__ T'S", letters, total, host);  // true for two: T'S plus the T of TWO
    // Value and Word must be set together: the evaluation counts letters in Word and compares the
    // total with Value.
    letters[2].Value = 2;
    letters[2].Word = NumberWords[2];
    EXPECT_TRUE(EvaluateCombination(letters, 1));
    EXPECT_EQ(letters[2].Total, 2);
    // TWO adds one T, which a limit of 1 allows and a limit of 0 rejects, although the sentence is
    // true.
    EXPECT_FALSE(EvaluateCombination(letters, 0));
    // THREE also adds one T, so the total stays 2 and cannot match 3, whatever the limit.
    letters[2].Value = 3;
    letters[2].Word = NumberWords[3];
    EXPECT_FALSE(EvaluateCombination(letters, 99));
}

// The evaluation counts the words once for all slots; each Total must still be the slot's own
// CountInWords, for every kind of slot and with a letter counted by two blanks.
TEST(EvaluateCombination, TotalsAreBaseCountPlusCountInWords) {
    testing::RecordingHost host;
    TLetterArray letters;
    std::int32_t total = 0;
    ParseTemplate(UpperAscii("__ a's, __ vowels, __ 'I's, ___ consonants, __ E's, __ E's, __ Q's"),
                  letters, total, host);
    ASSERT_EQ(letters.size(), 7u);
    for (int v = 0; v <= MaxNumber; v += 7) {
        for (size_t i = 0; i < letters.size(); ++i) {
            // The offset of 13 per slot gives the slots different words, and the remainder keeps
            // each value a valid index into NumberWords.
            letters[i].Value = (v + 13 * static_cast<int>(i)) % (MaxNumber + 1);
            letters[i].Word = NumberWords[static_cast<size_t>(letters[i].Value)];
        }
        // The result is ignored because few of these combinations are true; the totals must be
        // right for rejected ones as well.
        EvaluateCombination(letters, total);
        for (size_t i = 0; i < letters.size(); ++i)
            EXPECT_EQ(letters[i].Total, letters[i].BaseCount + CountInWords(letters, static_cast<int>(i)))
                << "slot " << i << " at " << v;
    }
}

}  // namespace
}  // namespace quorvel
