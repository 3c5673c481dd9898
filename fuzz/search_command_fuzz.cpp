// The search command's memo logic on any memo text: the lines above the separator come through
// untouched, and below them stands exactly the new separator, an empty line and one solution block
// per solution found. The host stops the search at its first event pause or third solution.
#include <cstdlib>

#include "fuzz_support.h"

namespace quorvel::fuzz {
namespace {

constexpr std::string_view Stars8 = "********";
const std::string Stars30(30, '*');

// Index of the first line after line 0 that holds eight asterisks, or the line count.
size_t SentenceLineCount(const std::vector<std::string>& lines) {
    for (size_t i = 1; i < lines.size(); ++i)
        if (lines[i].find(Stars8) != std::string::npos) return i;
    return lines.size();
}

}  // namespace
}  // namespace quorvel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quorvel;
    using namespace quorvel::fuzz;
    const std::string text = Bytes(data, size);
    const std::vector<std::string> before = Lines(TextMemo(text));

    TextMemo memo(text);
    SearchState state;
    RecordingHost host(&state, 3);
    const SearchMethod method = size % 2 ? SearchMethod::Fast : SearchMethod::Plain;
    const SearchOutcome outcome = RunSearchCommand(memo, state, host, NumberFormat{}, method);
    const std::vector<std::string> after = Lines(memo);

    // The user's sentence: every line above the separator, the first line above all.
    const size_t kept = SentenceLineCount(before);
    QUORVEL_CHECK(after.size() >= kept + 2);
    for (size_t i = 0; i < kept; ++i) QUORVEL_CHECK(after[i] == before[i]);

    // Then the layout of a run: separator, empty line, and five lines per solution.
    QUORVEL_CHECK(after[kept] == Stars30);
    QUORVEL_CHECK(after[kept + 1].empty());
    QUORVEL_CHECK(outcome.solutions == state.SolutionCount);
    QUORVEL_CHECK(host.sentences.size() == static_cast<size_t>(outcome.solutions));
    QUORVEL_CHECK(after.size() == kept + 2 + 5 * host.sentences.size());
    for (size_t n = 0; n < host.sentences.size(); ++n) {
        const size_t at = kept + 2 + 5 * n;
        QUORVEL_CHECK(after[at].empty());
        QUORVEL_CHECK(after[at + 1] == "Solution " + std::to_string(n + 1) + ":");
        QUORVEL_CHECK(after[at + 2].empty());
        QUORVEL_CHECK(after[at + 3] == host.sentences[n]);
        QUORVEL_CHECK(after[at + 4] == Stars30);
    }
    QUORVEL_CHECK(memo.text().ends_with("\r\n"));
    QUORVEL_CHECK(outcome.searched == host.messages.empty());
    QUORVEL_CHECK(outcome.stopped == (state.StopFlag.load() > 0));

    // The statistics line shows the step count whole, however many digits it has (a fast search
    // adds the sizes of the parts it skips, which pass 1e100 on templates of a few hundred bytes).
    const std::string digits = FormatSteps(outcome.steps, NumberFormat{"", "."});
    QUORVEL_CHECK(digits == outcome.steps.text());
    return 0;
}
