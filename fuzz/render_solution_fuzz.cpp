// Parsing plus rendering for an assignment taken from the fuzz data: RenderSolution keeps every
// character of the snapshot that is not a line break, an asterisk, an underscore or a blank, puts in
// every number word, and leaves no double blank, underscore, asterisk or CR LF pair.
#include <fuzzer/FuzzedDataProvider.h>

#include "fuzz_support.h"
#include "number_words.h"
#include "solution_renderer.h"
#include "template_parser.h"

namespace quorvel::fuzz {
namespace {

class NoMessages final : public MessageSink {
public:
    void showMessage(std::string_view) override {}
};

// The characters that must come through unchanged: CR LF pairs, asterisks, underscores and blanks
// are left out.
std::string KeptCharacters(std::string_view text) {
    std::string kept;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            ++i;
            continue;
        }
        if (text[i] != '*' && text[i] != '_' && text[i] != ' ') kept += text[i];
    }
    return kept;
}

std::string WithoutBlanks(std::string_view text) {
    std::string out;
    for (char c : text)
        if (c != ' ') out += c;
    return out;
}

bool IsSubsequence(std::string_view part, std::string_view whole) {
    size_t j = 0;
    for (size_t i = 0; i < whole.size() && j < part.size(); ++i)
        if (whole[i] == part[j]) ++j;
    return j == part.size();
}

}  // namespace
}  // namespace quorvel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quorvel;
    using namespace quorvel::fuzz;
    FuzzedDataProvider input(data, size);
    // Values and mode come from the end of the data, so a seed that is plain text stays mostly text.
    const bool fromMemo = input.ConsumeBool();
    std::vector<int> values(input.ConsumeIntegralInRange<size_t>(0, 8));
    for (int& v : values) v = input.ConsumeIntegralInRange<int>(0, MaxNumber);
    const std::string text = input.ConsumeRemainingBytesAsString();

    // From a memo the snapshot and the template text agree as the search command makes them; a raw
    // snapshot (lone CR or LF, asterisks next to breaks) need not agree with the positions at all.
    std::string TemplateText;
    std::string T;
    if (fromMemo) {
        TextMemo memo(text);
        T = BuildTemplateText(memo);
        if (memo.count() > 0 && !memo.text().ends_with("\r\n")) memo.append("");
        memo.append(std::string(30, '*'));
        memo.append("");
        TemplateText = memo.text();
    } else {
        TemplateText = text;
        T = UpperAscii(text);
    }

    TLetterArray Letters;
    std::int32_t LetterTotal = 0;
    NoMessages messages;
    ParseTemplate(T, Letters, LetterTotal, messages);
    std::string words;
    size_t next = 0;
    for (TLetterrec& slot : Letters) {
        if (!slot.active()) continue;
        slot.Value = values.empty() ? std::min(slot.BaseCount, MaxNumber) : values[next++ % values.size()];
        slot.Word = NumberWords[static_cast<size_t>(slot.Value)];
        words += WithoutBlanks(LowerAscii(slot.Word));
    }

    const std::string S = RenderSolution(TemplateText, Letters);
    QUORVEL_CHECK(S.find("  ") == std::string::npos);
    QUORVEL_CHECK(S.find('_') == std::string::npos);
    QUORVEL_CHECK(S.find('*') == std::string::npos);
    if (fromMemo) QUORVEL_CHECK(S.find("\r\n") == std::string::npos);
    for (const TLetterrec& slot : Letters)
        if (slot.active()) QUORVEL_CHECK(S.find(LowerAscii(slot.Word)) != std::string::npos);

    // Nothing lost, nothing added but the words.
    const std::string kept = KeptCharacters(TemplateText);
    const std::string out = WithoutBlanks(S);
    QUORVEL_CHECK(out.size() == kept.size() + words.size());
    QUORVEL_CHECK(IsSubsequence(kept, out));
    return 0;
}
