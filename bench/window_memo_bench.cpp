// The search command on the window's memo (display rows over Qt) with the megabyte memos of
// large_memo_bench. Run headless with QT_QPA_PLATFORM=offscreen.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <string>

#include "engine_adapters.h"
#include "memo.h"
#include "quiet_host.h"
#include "search_command.h"

namespace {

using quorvel::bench::QuietHost;

const std::string Sentence = "This memo has ____ T's.";  // true for three, the only solution

// One paragraph of `bytes` that word wrap breaks into rows, or as many short lines.
std::string Memo(size_t bytes, bool oneParagraph) {
    std::string memo = Sentence + "\r\n";
    while (memo.size() < bytes) memo += oneParagraph ? "lorem ipsum dolor sic amen " : "lorem ipsum dolor sic amen\r\n";
    return memo + "\r\n\r\n";
}

// The first run's output followed by `bytes` of old lines, which a second run deletes.
std::string OldOutput(size_t bytes) {
    std::string memo = Sentence + "\r\n\r\n" + std::string(30, '*') + "\r\n";
    while (memo.size() < bytes) memo += "an old line of output here\r\n";
    return memo;
}

void RunOnWindowMemo(benchmark::State& bench, const std::string& text) {
    for (auto _ : bench) {
        bench.PauseTiming();
        quorvel::TMemo memo;
        memo.resize(600, 400);
        memo.show();  // word wrap makes rows only once the memo has its width
        memo.SetText(text);
        QApplication::processEvents();
        quorvel::SearchState state;
        QuietHost host;
        bench.ResumeTiming();
        quorvel::TMemoLines lines(memo);
        const auto outcome = quorvel::RunSearchCommand(lines, state, host, {});
        if (outcome.solutions != 1) bench.SkipWithError("expected exactly one solution");
    }
    bench.SetBytesProcessed(static_cast<std::int64_t>(bench.iterations()) *
                            static_cast<std::int64_t>(text.size()));
}

void BM_WindowMemoOneParagraph(benchmark::State& bench) {
    RunOnWindowMemo(bench, Memo(static_cast<size_t>(bench.range(0)), true));
}
void BM_WindowMemoLines(benchmark::State& bench) {
    RunOnWindowMemo(bench, Memo(static_cast<size_t>(bench.range(0)), false));
}
void BM_WindowMemoSecondRun(benchmark::State& bench) {
    RunOnWindowMemo(bench, OldOutput(static_cast<size_t>(bench.range(0))));
}

// Doubling sizes show how the time grows: twice the time for twice the text is linear.
BENCHMARK(BM_WindowMemoOneParagraph)->RangeMultiplier(2)->Range(128 << 10, 1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowMemoLines)->RangeMultiplier(2)->Range(128 << 10, 1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowMemoSecondRun)->RangeMultiplier(2)->Range(128 << 10, 1 << 20)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
