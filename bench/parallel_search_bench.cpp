// The fast search on 1, 2 and all cores, through the search command as the window runs it.
#include <benchmark/benchmark.h>

#include <thread>

#include "quiet_host.h"
#include "search_command.h"

namespace {

using quorvel::bench::QuietHost;

// Times the fast search on one thread, on two and on one per core, for a sentence with ten blanks
// and one with sixteen. RunWithJobs takes the thread count from the benchmark's argument and
// builds a new memo, state and host in each iteration, because a run appends its output to the
// memo.
const char* const TenLetters =
    "This sentence has __ E's, __ F's, __ G's, __ H's, __ I's, __ N's, __ O's, __ R's, __ S's and "
    "__ T's.";
const char* const SixteenLetters =
    "This sentence has __ E's, __ F's, __ G's, __ H's, __ I's, __ L's, __ N's, __ O's, __ R's, "
    "__ S's, __ T's, __ U's, __ V's, __ W's, __ X's and __ Y's.";

void RunWithJobs(benchmark::State& bench, const char* sentence) {
    const int jobs = static_cast<int>(bench.range(0));
    for (auto _ : bench) {
        quorvel::TextMemo memo(sentence);
        quorvel::SearchState state;
        QuietHost host;
        const auto outcome =
            quorvel::RunSearchCommand(memo, state, host, {}, quorvel::SearchMethod::Fast, jobs);
        benchmark::DoNotOptimize(outcome.solutions);
    }
    bench.SetLabel(std::to_string(jobs) + " thread(s)");
}

void BM_TenLetters(benchmark::State& s) { RunWithJobs(s, TenLetters); }
void BM_SixteenLetters(benchmark::State& s) { RunWithJobs(s, SixteenLetters); }

// hardware_concurrency may return 0 when the count is unknown; the floor of 1 keeps the argument
// usable.
const int AllCores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));

// The search may work on several threads, so wall time is measured, not the main thread's CPU
// time.
BENCHMARK(BM_TenLetters)->Arg(1)->Arg(2)->Arg(AllCores)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SixteenLetters)->Arg(1)->Arg(2)->Arg(AllCores)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
