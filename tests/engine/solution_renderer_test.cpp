#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "number_words.h"
#include "solution_renderer.h"
#include "template_parser.h"
#include "test_support.h"

namespace quorvel {
namespace {

using testing::SearchMemo;

struct RenderCase {
    const char* name;
    const char* memo;
    std::vector<const char*> sentences;
};
void PrintTo(const RenderCase& c, std::ostream* os) { *os << c.name; }

class RenderTest : public ::testing::TestWithParam<RenderCase> {};

TEST_P(RenderTest, WritesEachTrueSentence) {
    const auto& c = GetParam();
    EXPECT_THAT(SearchMemo(c.memo, SearchMethod::Plain).sentences,
                ::testing::ElementsAreArray(c.sentences));
}

INSTANTIATE_TEST_SUITE_P(
    Templates, RenderTest,
    ::testing::Values(
        RenderCase{"leading_blank", "_ E's\r\n", {" three E's "}},
        RenderCase{"underscores_against_letter", "__I's\r\n", {" one I's "}},
        RenderCase{"stray_underscores_collapse", "a ___ b __ T's\r\n", {"a b one T's ", "a b two T's "}},
        // Sentence over several lines, each ended by a blank: joined back into one.
        RenderCase{"lines_ending_in_blanks",
                   "This sentence contains \r\n_____ T's,  ____ N's \r\nand ____ vowels.\r\n",
                   {"This sentence contains six T's, eight N's and seventeen vowels. ",
                    "This sentence contains five T's, nine N's and eighteen vowels. "}},
        // Hard breaks before blanks without blanks at the line ends: each word still lands in front
        // of its own underscores, not inside the word before them.
        RenderCase{"hard_breaks_before_blanks",
                   "This\r\nsentence\r\ncontains\r\n_ T's,\r\n_ N's\r\nand\r\n_ vowels.\r\n",
                   {"This sentence contains six T's, eight N's and seventeen vowels. ",
                    "This sentence contains five T's, nine N's and eighteen vowels. "}},
        // An asterisk before a blank vanishes without pushing the word onto the pattern's letter.
        RenderCase{"asterisk_before_blank", "* ___ T's\r\n", {" one T's ", " two T's "}},
        RenderCase{"asterisks_in_words", "Th*is ___ T's\r\n", {"This three T's "}},
        // Bytes that are not ASCII letters pass through untouched.
        RenderCase{"utf8_passes_through", "Caf\xc3\xa9 \xff ___ T's\r\n", {"Caf\xc3\xa9 \xff one T's ", "Caf\xc3\xa9 \xff two T's "}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RenderSolution, OneHundredInLowerCase) {
    testing::RecordingHost host;
    TLetterArray letters;
    std::int32_t total = 0;
    ParseTemplate("__ Q'S", letters, total, host);
    letters[2].Value = 100;
    letters[2].Word = NumberWords[100];
    EXPECT_EQ(RenderSolution("__ Q's\r\n", letters), " one hundred Q's ");
}

TEST(RenderSolution, PositionPastTheEndAppends) {
    TLetterArray letters = ReservedSlots();
    TLetterrec slot;
    slot.Letter = 'T';
    slot.Position = 99;
    slot.Word = "TWO";
    letters.push_back(slot);
    EXPECT_EQ(RenderSolution("ab", letters), "ab two");
}

TEST(AppendSolutionBlock, FiveLines) {
    TextMemo memo("x\r\n");
    AppendSolutionBlock(memo, 3, "Sentence ");
    EXPECT_EQ(memo.text(), "x\r\n\r\nSolution 3:\r\n\r\nSentence \r\n" + std::string(30, '*') + "\r\n");
}

}  // namespace
}  // namespace quorvel
