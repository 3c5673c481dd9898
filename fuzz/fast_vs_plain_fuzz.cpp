// The fast search against the plain reference on small templates (at most six active slots, a
// plain run of at most 150,000 steps, so three wide slots or more narrow ones: a base count near
// 100 leaves a slot few values): the same memo text, solutions, letters and step count.
#include "combination_search.h"
#include "fuzz_support.h"
#include "template_parser.h"

namespace quorvel::fuzz {
namespace {

constexpr int MaxActiveSlots = 6;
constexpr std::uint64_t MaxPlainSteps = 150000;

class NoMessages final : public MessageSink {
public:
    void showMessage(std::string_view) override {}
};

// Whether the plain search on this memo is small enough to run on every input.
bool IsSmall(const std::string& text) {
    TextMemo memo(text);
    const int separator = FindSeparator(memo);
    for (int i = memo.count() - 1; i >= separator && separator >= 1; --i) memo.deleteLine(i);
    TLetterArray Letters;
    std::int32_t LetterTotal = 0;
    NoMessages messages;
    ParseTemplate(BuildTemplateText(memo), Letters, LetterTotal, messages);
    int active = 0;
    for (const TLetterrec& slot : Letters) active += slot.active();
    if (active > MaxActiveSlots) return false;
    const StepTally steps = CallsFrom(Letters, 0);
    return steps.fits64() && steps.value64() <= MaxPlainSteps;
}

struct Run {
    std::string memoText;
    SearchOutcome outcome;
    RecordingHost host;
};

void SearchWith(const std::string& text, SearchMethod method, Run& run) {
    TextMemo memo(text);
    SearchState state;
    run.outcome = RunSearchCommand(memo, state, run.host, NumberFormat{}, method);
    run.memoText = memo.text();
}

bool SameSlots(const TLetterArray& a, const TLetterArray& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const TLetterrec& x = a[i];
        const TLetterrec& y = b[i];
        if (x.Letter != y.Letter || x.Position != y.Position || x.BaseCount != y.BaseCount ||
            x.Value != y.Value || x.Word != y.Word || x.Total != y.Total)
            return false;
    }
    return true;
}

}  // namespace
}  // namespace quorvel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quorvel;
    using namespace quorvel::fuzz;
    const std::string text = Bytes(data, size);
    if (!IsSmall(text)) return -1;  // not worth keeping in the corpus

    Run plain;
    Run fast;
    SearchWith(text, SearchMethod::Plain, plain);
    SearchWith(text, SearchMethod::Fast, fast);

    QUORVEL_CHECK(fast.memoText == plain.memoText);
    QUORVEL_CHECK(fast.outcome.searched == plain.outcome.searched);
    QUORVEL_CHECK(!fast.outcome.stopped && !plain.outcome.stopped);
    QUORVEL_CHECK(fast.outcome.solutions == plain.outcome.solutions);
    QUORVEL_CHECK(fast.outcome.steps == plain.outcome.steps);
    QUORVEL_CHECK(fast.host.messages == plain.host.messages);
    QUORVEL_CHECK(fast.host.sentences == plain.host.sentences);
    QUORVEL_CHECK(fast.host.solutionLetters.size() == plain.host.solutionLetters.size());
    for (size_t i = 0; i < plain.host.solutionLetters.size(); ++i)
        QUORVEL_CHECK(SameSlots(fast.host.solutionLetters[i], plain.host.solutionLetters[i]));
    return 0;
}
