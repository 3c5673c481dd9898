// A megabyte of memo text with one blank in it: parsing, the whole search command (one slot, one
// solution, rendered from the megabyte snapshot) and the renderer alone. Each must take a small
// fraction of a second; a step that is quadratic in the text length would take minutes.
#include <benchmark/benchmark.h>

#include <string>

#include "number_words.h"
#include "quiet_host.h"
#include "search_command.h"
#include "solution_renderer.h"
#include "template_parser.h"

namespace {

constexpr size_t Megabyte = 1 << 20;

using quorvel::bench::QuietHost;

// "This memo has ____ T's" is true for three (the T of "This", of "T's" and of "three"); the filler
// holds no T, so it stays the only solution however long the memo is.
const std::string Sentence = "This memo has ____ T's.";

enum class Filler { Lines, OneLine, BlanksAndMarks };

std::string LargeMemo(Filler kind) {
    static const char* const words[] = {"lorem", "ipsum", "dolor", "sic", "amen", "consecuo",
                                        "adipiscing", "elis", "sed", "do", "eiusmod", "magna"};
    std::string memo = Sentence + "\r\n";
    size_t column = 0;
    for (size_t i = 0; memo.size() < Megabyte; ++i) {
        memo += words[(i * 7 + i / 5) % 12];
        switch (kind) {
            case Filler::Lines: memo += ' '; break;
            case Filler::OneLine: memo += ' '; column = 0; break;
            // Runs of blanks, stray underscores, asterisks and empty lines: what the blank collapse,
            // the asterisk removal and the line model meet in pasted junk.
            case Filler::BlanksAndMarks: memo += i % 3 ? "      " : " __ * \r\n\r\n  "; break;
        }
        column += 8;
        if (kind == Filler::Lines && column > 70) {
            memo += "\r\n";
            column = 0;
        }
    }
    return memo + "\r\n\r\n";
}

const char* FillerName(Filler kind) {
    switch (kind) {
        case Filler::Lines: return "lines";
        case Filler::OneLine: return "one_line";
        case Filler::BlanksAndMarks: return "blanks_and_marks";
    }
    return "";
}

Filler FillerOf(const benchmark::State& bench) { return static_cast<Filler>(bench.range(0)); }

void BM_LargeMemoParse(benchmark::State& bench) {
    const quorvel::TextMemo memo(LargeMemo(FillerOf(bench)));
    QuietHost host;
    for (auto _ : bench) {
        quorvel::TLetterArray letters;
        std::int32_t total = 0;
        benchmark::DoNotOptimize(quorvel::ParseTemplate(quorvel::BuildTemplateText(memo), letters,
                                                        total, host));
    }
    bench.SetLabel(FillerName(FillerOf(bench)));
    bench.SetBytesProcessed(static_cast<std::int64_t>(bench.iterations() * Megabyte));
}

// The whole command: cut, template text, snapshot, parse, search, render and append the block.
void BM_LargeMemoSearchCommand(benchmark::State& bench) {
    const std::string text = LargeMemo(FillerOf(bench));
    int solutions = 0;
    for (auto _ : bench) {
        quorvel::TextMemo memo(text);
        quorvel::SearchState state;
        QuietHost host;
        solutions = quorvel::RunSearchCommand(memo, state, host, {}).solutions;
        benchmark::DoNotOptimize(memo);
    }
    if (solutions != 1) bench.SkipWithError("expected exactly one solution");
    bench.SetLabel(FillerName(FillerOf(bench)));
    bench.SetBytesProcessed(static_cast<std::int64_t>(bench.iterations() * Megabyte));
}

// A second run on the first run's memo: the megabyte of old output below the separator is deleted.
void BM_LargeMemoSecondRun(benchmark::State& bench) {
    quorvel::TextMemo first(Sentence + "\r\n\r\n");
    quorvel::SearchState state;
    QuietHost host;
    quorvel::RunSearchCommand(first, state, host, {});
    const std::string text = first.text() + LargeMemo(FillerOf(bench));
    for (auto _ : bench) {
        quorvel::TextMemo memo(text);
        quorvel::SearchState again;
        benchmark::DoNotOptimize(quorvel::RunSearchCommand(memo, again, host, {}).solutions);
    }
    bench.SetLabel(FillerName(FillerOf(bench)));
    bench.SetBytesProcessed(static_cast<std::int64_t>(bench.iterations() * Megabyte));
}

void BM_LargeMemoRender(benchmark::State& bench) {
    quorvel::TextMemo memo(LargeMemo(FillerOf(bench)));
    QuietHost host;
    quorvel::TLetterArray letters;
    std::int32_t total = 0;
    quorvel::ParseTemplate(quorvel::BuildTemplateText(memo), letters, total, host);
    memo.append(std::string(30, '*'));
    memo.append("");
    const std::string snapshot = memo.text();
    for (quorvel::TLetterrec& slot : letters) {
        slot.Value = 3;
        slot.Word = quorvel::NumberWords[3];
    }
    for (auto _ : bench) benchmark::DoNotOptimize(quorvel::RenderSolution(snapshot, letters));
    bench.SetLabel(FillerName(FillerOf(bench)));
    bench.SetBytesProcessed(static_cast<std::int64_t>(bench.iterations() * Megabyte));
}

void Fillers(benchmark::internal::Benchmark* b) {
    b->Arg(static_cast<int>(Filler::Lines))
        ->Arg(static_cast<int>(Filler::OneLine))
        ->Arg(static_cast<int>(Filler::BlanksAndMarks))
        ->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_LargeMemoParse)->Apply(Fillers);
BENCHMARK(BM_LargeMemoSearchCommand)->Apply(Fillers);
BENCHMARK(BM_LargeMemoSecondRun)->Apply(Fillers);
BENCHMARK(BM_LargeMemoRender)->Apply(Fillers);

}  // namespace

BENCHMARK_MAIN();
