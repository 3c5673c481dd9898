// The plain enumeration's count in closed form, against a walk that counts every call.
#include <gtest/gtest.h>

#include <functional>

#include "combination_search.h"
#include "number_words.h"
#include "plain_count.h"
#include "template_parser.h"
#include "test_support.h"

namespace quorvel {
namespace {

TLetterArray SlotsOf(std::string_view text) {
    testing::RecordingHost messages;
    TLetterArray letters;
    std::int32_t total = 0;
    EXPECT_TRUE(ParseTemplate(UpperAscii(text), letters, total, messages)) << text;
    return letters;
}

// Walks the tree as SearchFrom does, counting every call, and checks at every call that the
// closed form names the same count: each child from its parent, each subtree's end, and each
// evaluation from every call above it.
void ExpectClosedFormAtEveryCall(const TLetterArray& letters) {
    const PlainCount plain(letters);
    std::uint64_t count = 0;
    std::vector<int> values(letters.size(), 0);
    std::vector<std::uint64_t> entries;  // the count at each call on the path
    std::function<void(int)> walk = [&](int k) {
        ++count;
        entries.push_back(count);
        if (k == plain.slots()) {
            for (int j = 0; j <= k; ++j) {
                const StepTally leaf = plain.leaf(StepTally(entries[static_cast<size_t>(j)]), j,
                                                  [&](int slot) { return values[static_cast<size_t>(slot)]; });
                ASSERT_EQ(leaf, StepTally(count)) << "from slot " << j;
            }
        } else {
            const StepTally at(count);
            const SlotRange r = plain.range(k);
            const bool active = letters[static_cast<size_t>(k)].active();
            for (int v = active ? r.lo : 0; v <= (active ? r.hi : 0); ++v) {
                values[static_cast<size_t>(k)] = v;
                ASSERT_EQ(plain.child(at, k, v), StepTally(count + 1)) << "slot " << k << " value " << v;
                walk(k + 1);
            }
            ASSERT_EQ(plain.subtreeEnd(at, k), StepTally(count)) << "slot " << k;
        }
        entries.pop_back();
    };
    walk(0);
    EXPECT_EQ(plain.total(), StepTally(count));
}

TEST(PlainCount, ClosedFormNamesEveryCallOfTheWalk) {
    // Switched-off class slots, a repeated letter, a letter at a base count past 100 (an empty
    // range), and classes with letters.
    for (const char* text : {"_ E's", "A __ E's and __ E's", "__ vowels, __ A's and __ consonants",
                             "Only __ T's and __ Z's, zzzz.",
                             "__ E's eeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeee"
                             "eeeeeeeeeeeeeeeeeeeeee and __ T's"}) {
        SCOPED_TRACE(text);
        ExpectClosedFormAtEveryCall(SlotsOf(text));
    }
}

// Past 2^64 every digit counts: the 26-letter pangram's count from the closed form
// 1 + w1 (1 + w2 (1 + ...)) written out as the sum over j of the products of the first j widths,
// and as the statistics line shows it.
TEST(PlainCount, CountsPast64BitsAreExact) {
    std::string pangram = "This pangram contains";
    for (char c = 'A'; c < 'Z'; ++c) pangram += std::string(" __ ") + c + "'s,";
    pangram += " and __ Z's.";
    const TLetterArray letters = SlotsOf(pangram);
    StepTally::Big sum = 0;
    StepTally::Big product = 1;
    for (size_t k = 0; k < letters.size(); ++k) {
        sum += product;
        if (letters[k].active()) product *= RangeOf(letters, static_cast<int>(k)).width();
    }
    sum += product;
    const PlainCount plain(letters);
    EXPECT_EQ(plain.total(), StepTally(sum));
    EXPECT_EQ(FormatSteps(plain.total(), NumberFormat{}),
              "5,939,822,622,352,977,637,522,905,511,929,027,542,011,247,808,009,699");
    EXPECT_EQ(plain.total(), CallsFrom(letters, 0));
}

}  // namespace
}  // namespace quorvel
