// Steps per second of the search on the window's templates.
#include <benchmark/benchmark.h>

#include "combination_search.h"
#include "quiet_host.h"
#include "search_command.h"

namespace {

using quorvel::bench::QuietHost;

// Runs the search command on a memo text again and again and reports how many search steps it
// makes per second. The three benchmarks pass their templates through RunTemplate with the plain
// method, and each iteration starts from a new memo and state, so that no output or count carries
// over.
void RunTemplate(benchmark::State& bench, const char* memoText, quorvel::SearchMethod method) {
    long double steps = 0;
    for (auto _ : bench) {
        quorvel::TextMemo memo(memoText);
        quorvel::SearchState state;
        QuietHost host;
        const auto outcome = quorvel::RunSearchCommand(memo, state, host, {}, method);
        steps += outcome.steps.value();
        benchmark::DoNotOptimize(outcome.solutions);
    }
    // kIsRate divides the sum over all iterations by the time measured for them: 3 runs of
    // 1,000,000 steps in 0.5 s give 6,000,000 steps/s.
    bench.counters["steps/s"] = benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
}

const char* const DefaultTemplate = "This sentence contains _____ T's,  ____ N's and ____ vowels.\r\n\r\n";
const char* const FirstSample = "This sentence contains __I's, __ T's and __ S's.\r\n\r\n";
const char* const SecondSample =
    "Count the   __ a's ,  __ vowels, __ 'I's, and ___ consonants in this sentence.\r\n\r\n";

void BM_PlainDefaultTemplate(benchmark::State& s) { RunTemplate(s, DefaultTemplate, quorvel::SearchMethod::Plain); }
void BM_PlainFirstSample(benchmark::State& s) { RunTemplate(s, FirstSample, quorvel::SearchMethod::Plain); }
void BM_PlainSecondSample(benchmark::State& s) { RunTemplate(s, SecondSample, quorvel::SearchMethod::Plain); }

BENCHMARK(BM_PlainDefaultTemplate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainFirstSample)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainSecondSample)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
