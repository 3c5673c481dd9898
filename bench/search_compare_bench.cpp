// The fast search against the plain enumeration, in the same run, on the templates whose speed is
// promised and on templates of the kinds users write (the 17 letters of the number words with
// vowels, with consonants too, more letters, repeated letters); prints a table of the times on one
// core and on all cores and their ratio to the plain time. Where the plain enumeration would run for
// minutes or years, its time is estimated from its own steps per second on that template (measured
// for about a second) and the template's step count, and marked so. QUORVEL_BENCH_FULL_PLAIN=1 runs
// the plain enumeration of the third sample to its end (a few minutes).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "combination_search.h"
#include "fast_search.h"
#include "number_format.h"
#include "number_words.h"
#include "template_parser.h"

namespace {

using quorvel::SearchState;
using Clock = std::chrono::steady_clock;

// Measures how long the fast search and the plain enumeration take on a fixed set of templates and
// sets the times side by side. main registers the runs by name; each run parses its template into
// a new SearchState with Prepare and searches it through a QuietHost. TableReporter recognises
// finished runs by their names and stores seconds per iteration in Results and KindSeconds, while
// BM_PlainEstimate stores its projected time itself. PrintTable reads both stores, so it must come
// after the runs; a run that was left out keeps its -1 and shows as a dash.
struct Template {
    // Serves as the tail of the run's name, the key in Results and the row label, so it must be
    // unique: two templates with one name would share a single Measured.
    const char* name;
    std::string text;
    bool plainInFull;    // the plain enumeration is run to its end (else estimated)
    int fastIterations;  // 0: as many as Google Benchmark wants
};

// Builds the list of blanks for a sentence, one per character: "EFG" gives "__ E's, __ F's and __
// G's". An empty string gives an empty list.
std::string LetterList(const char* letters) {
    std::string text;
    for (const char* c = letters; *c; ++c) {
        // The separator goes before each letter but the first and depends on what follows. For
        // "EFG", F still has G behind it and gets a comma; G has the terminating zero behind it
        // and gets " and ".
        if (c != letters) text += c[1] ? ", " : " and ";
        text += std::string("__ ") + *c + "'s";
    }
    return text;
}

// The list is built once and lives until the program ends. main hands out pointers to its elements
// and the benchmarks use them much later, so it must not be returned by value or changed after
// registration. The environment variable for sample 3 is read at the first call, and its mere
// presence counts, whatever its value.
const std::vector<Template>& Templates() {
    static const std::vector<Template> templates = {
        {"default template", "This sentence contains _____ T's,  ____ N's and ____ vowels.", true, 0},
        {"sample 1", "This sentence contains __I's, __ T's and __ S's.", true, 0},
        {"sample 2", "Count the   __ a's ,  __ vowels, __ 'I's, and ___ consonants in this sentence.", true, 0},
        {"sample 3",
         "Here's a program to investigate autograms.  It has __ A's,, __ B's, , __ C's, , __ D's,  and __ E's "
         "along with lots of other letters.",
         std::getenv("QUORVEL_BENCH_FULL_PLAIN") != nullptr, 0},
        {"10 letters E-T", "This sentence has " + LetterList("EFGHINORST") + ".", false, 0},
        {"16 letters E-Y", "This sentence has " + LetterList("EFGHILNORSTUVWXY") + ".", false, 1},
        {"26 letters pangram", "This pangram contains " + LetterList("ABCDEFGHIJKLMNOPQRSTUVWXYZ") + ".", false, 1},
        {"17 letters, vowels (a)",
         "Here are __ E's, __ H's, __ vowels, __ V's, __ N's, __ D's, __ Y's, __ L's, __ T's, __ F's, __ W's, "
         "__ U's, __ X's, __ O's, __ G's, __ S's, __ R's and __ I's.", false, 1},
        {"17 letters, vowels (b)",
         "This autogram holds __ H's, __ R's, __ L's, __ I's, __ W's, __ Y's, __ vowels, __ E's, __ F's, __ X's, "
         "__ S's, __ G's, __ U's, __ N's, __ V's, __ D's, __ T's and __ O's.", false, 1},
        {"17 letters, vowels, consonants",
         "Here are __ G's, __ F's, __ L's, __ D's, __ W's, __ vowels, __ U's, __ I's, __ Y's, __ V's, __ N's, "
         "__ H's, __ S's, __ X's, __ O's, __ consonants, __ R's, __ E's and __ T's.", false, 0},
        {"23 letters, vowels",
         "Here are __ E's, __ S's, __ L's, __ B's, __ Y's, __ Q's, __ G's, __ W's, __ U's, __ I's, __ Z's, __ O's, "
         "__ T's, __ N's, __ K's, __ H's, __ J's, __ X's, __ C's, __ P's, __ V's, __ D's, __ R's, __ F's and "
         "__ vowels.", false, 1},
        {"26 letters, vowels",
         "This sentence has __ S's, __ V's, __ I's, __ K's, __ T's, __ Z's, __ P's, __ B's, __ Y's, __ O's, __ C's, "
         "__ J's, __ L's, __ F's, __ U's, __ E's, __ A's, __ N's, __ W's, __ M's, __ G's, __ D's, __ Q's, __ H's, "
         "__ vowels, __ X's and __ R's.", false, 1},
        {"17 letters, 3 repeated, vowels",
         "Count them: __ L's, __ W's, __ O's, __ N's, __ vowels, __ T's, __ I's, __ H's, __ F's, __ Y's, __ R's, "
         "__ G's, __ D's, __ E's, __ D's, __ X's, __ U's, __ F's, __ V's and __ S's.", false, 1},
        {"17 letters, 3 repeated, vowels (b)",
         "Look at this: __ S's, __ R's, __ V's, __ T's, __ X's, __ S's, __ H's, __ D's, __ O's, __ vowels, __ I's, "
         "__ U's, __ N's, __ L's, __ Y's, __ W's, __ G's, __ F's, __ E's and __ F's.", false, 1},
        {"17 letters, 4 repeated, vowels",
         "Look at this: __ W's, __ I's, __ D's, __ S's, __ T's, __ X's, __ L's, __ U's, __ F's, __ V's, __ T's, "
         "__ vowels, __ G's, __ X's, __ E's, __ O's, __ N's, __ E's, __ R's, __ Y's, __ H's and __ H's.", false, 1},
        {"17 letters, 6 repeated, vowels",
         "Look at this: __ W's, __ I's, __ D's, __ S's, __ T's, __ X's, __ L's, __ U's, __ F's, __ V's, __ T's, "
         "__ vowels, __ G's, __ X's, __ E's, __ O's, __ N's, __ E's, __ R's, __ Y's, __ H's, __ H's, __ S's and "
         "__ N's.", false, 1},
        {"17 letters, 10 repeated, vowels",
         "Look at this: __ W's, __ I's, __ D's, __ S's, __ T's, __ X's, __ L's, __ U's, __ F's, __ V's, __ T's, "
         "__ vowels, __ G's, __ X's, __ E's, __ O's, __ N's, __ E's, __ R's, __ Y's, __ H's, __ H's, __ S's, "
         "__ N's, __ I's, __ O's, __ R's and __ T's.", false, 1},
        {"17 letters, 13 repeated, vowels",
         "Look at this: __ W's, __ I's, __ D's, __ S's, __ T's, __ X's, __ L's, __ U's, __ F's, __ V's, __ T's, "
         "__ vowels, __ G's, __ X's, __ E's, __ O's, __ N's, __ E's, __ R's, __ Y's, __ H's, __ H's, __ S's, "
         "__ N's, __ I's, __ O's, __ R's, __ T's, __ F's, __ V's, __ L's and __ U's.", false, 1},
    };
    return templates;
}

// Six templates of each kind above, the blanks in random orders and with different words around
// them, for the one-core times of each kind: fastest, median and slowest.
struct KindTemplate {
    // Shared by the six templates of a kind; PrintTable takes the row label from the first of each
    // six.
    const char* kind;
    const char* text;
};

// The order matters: KindRunName numbers the entries and PrintTable cuts the rows by position, in
// blocks of six. Templates of one kind must stay together, and the size must stay a multiple of
// six, or a row would mix kinds or its slice would reach past the end. The 24 entries here make
// four rows.
const std::vector<KindTemplate>& KindTemplates() {
    static const std::vector<KindTemplate> templates = {
        {"17 letters + vowels",
         "This autogram holds __ H's, __ R's, __ L's, __ I's, __ W's, __ Y's, __ vowels, __ E's, __ F's, "
         "__ X's, __ S's, __ G's, __ U's, __ N's, __ V's, __ D's, __ T's and __ O's."},
        {"17 letters + vowels",
         "This sentence has __ I's, __ O's, __ G's, __ V's, __ Y's, __ T's, __ R's, __ vowels, __ S's, __ "
         "E's, __ U's, __ W's, __ F's, __ H's, __ X's, __ L's, __ D's and __ N's."},
        {"17 letters + vowels",
         "Here are __ E's, __ H's, __ vowels, __ V's, __ N's, __ D's, __ Y's, __ L's, __ T's, __ F's, __ "
         "W's, __ U's, __ X's, __ O's, __ G's, __ S's, __ R's and __ I's."},
        {"17 letters + vowels",
         "Count them: __ N's, __ O's, __ T's, __ Y's, __ G's, __ L's, __ vowels, __ H's, __ E's, __ I's, "
         "__ U's, __ D's, __ W's, __ X's, __ V's, __ R's, __ S's and __ F's."},
        {"17 letters + vowels",
         "This autogram holds __ Y's, __ F's, __ N's, __ R's, __ S's, __ H's, __ G's, __ U's, __ V's, __ "
         "X's, __ W's, __ L's, __ vowels, __ T's, __ D's, __ O's, __ E's and __ I's."},
        {"17 letters + vowels",
         "Count them: __ R's, __ U's, __ E's, __ F's, __ D's, __ Y's, __ vowels, __ H's, __ S's, __ T's, "
         "__ O's, __ I's, __ X's, __ V's, __ W's, __ N's, __ G's and __ L's."},
        {"17 letters + vowels + consonants",
         "Count them: __ Y's, __ G's, __ vowels, __ N's, __ D's, __ R's, __ V's, __ U's, __ X's, __ E's, "
         "__ O's, __ H's, __ I's, __ consonants, __ W's, __ T's, __ S's, __ L's and __ F's."},
        {"17 letters + vowels + consonants",
         "This sentence has __ Y's, __ X's, __ O's, __ V's, __ S's, __ W's, __ vowels, __ L's, __ N's, __ "
         "H's, __ consonants, __ R's, __ T's, __ G's, __ D's, __ U's, __ F's, __ E's and __ I's."},
        {"17 letters + vowels + consonants",
         "Count them: __ S's, __ N's, __ U's, __ R's, __ E's, __ O's, __ X's, __ T's, __ vowels, __ Y's, "
         "__ D's, __ W's, __ I's, __ L's, __ F's, __ G's, __ V's, __ H's and __ consonants."},
        {"17 letters + vowels + consonants",
         "In this line one finds __ S's, __ T's, __ H's, __ vowels, __ G's, __ D's, __ Y's, __ I's, __ "
         "N's, __ V's, __ consonants, __ L's, __ E's, __ F's, __ W's, __ U's, __ X's, __ R's and __ O's."},
        {"17 letters + vowels + consonants",
         "Here are __ G's, __ F's, __ L's, __ D's, __ W's, __ vowels, __ U's, __ I's, __ Y's, __ V's, __ "
         "N's, __ H's, __ S's, __ X's, __ O's, __ consonants, __ R's, __ E's and __ T's."},
        {"17 letters + vowels + consonants",
         "This sentence has __ G's, __ D's, __ Y's, __ E's, __ V's, __ U's, __ consonants, __ N's, __ F's, "
         "__ X's, __ L's, __ vowels, __ S's, __ H's, __ I's, __ T's, __ R's, __ W's and __ O's."},
        {"20 to 26 letters + vowels",
         "This sentence has __ J's, __ Y's, __ H's, __ R's, __ K's, __ E's, __ T's, __ P's, __ G's, __ "
         "X's, __ A's, __ V's, __ F's, __ S's, __ U's, __ N's, __ vowels, __ W's, __ Q's, __ I's, __ L's, "
         "__ D's, __ O's, __ Z's, __ B's, __ M's and __ C's."},
        {"20 to 26 letters + vowels",
         "Here are __ S's, __ M's, __ X's, __ vowels, __ W's, __ R's, __ F's, __ E's, __ H's, __ P's, __ "
         "C's, __ I's, __ A's, __ Y's, __ J's, __ G's, __ V's, __ O's, __ U's, __ Q's, __ D's, __ T's, __ "
         "Z's, __ N's and __ L's."},
        {"20 to 26 letters + vowels",
         "Count them: __ C's, __ M's, __ Y's, __ S's, __ N's, __ E's, __ B's, __ A's, __ Z's, __ W's, __ "
         "K's, __ O's, __ V's, __ R's, __ I's, __ G's, __ Q's, __ D's, __ T's, __ F's, __ vowels, __ H's, "
         "__ L's, __ X's, __ P's, __ U's and __ J's."},
        {"20 to 26 letters + vowels",
         "This sentence has __ S's, __ V's, __ I's, __ K's, __ T's, __ Z's, __ P's, __ B's, __ Y's, __ "
         "O's, __ C's, __ J's, __ L's, __ F's, __ U's, __ E's, __ A's, __ N's, __ W's, __ M's, __ G's, __ "
         "D's, __ Q's, __ H's, __ vowels, __ X's and __ R's."},
        {"20 to 26 letters + vowels",
         "Count them: __ V's, __ Z's, __ L's, __ E's, __ O's, __ G's, __ N's, __ H's, __ U's, __ M's, __ "
         "F's, __ Q's, __ X's, __ P's, __ I's, __ T's, __ W's, __ D's, __ Y's, __ C's, __ J's, __ S's, __ "
         "A's, __ K's, __ vowels and __ R's."},
        {"20 to 26 letters + vowels",
         "Here are __ E's, __ S's, __ L's, __ B's, __ Y's, __ Q's, __ G's, __ W's, __ U's, __ I's, __ Z's, "
         "__ O's, __ T's, __ N's, __ K's, __ H's, __ J's, __ X's, __ C's, __ P's, __ V's, __ D's, __ R's, "
         "__ F's and __ vowels."},
        {"17 letters + 2 to 5 repeated + vowels",
         "Count them: __ L's, __ W's, __ O's, __ N's, __ vowels, __ T's, __ I's, __ H's, __ F's, __ Y's, "
         "__ R's, __ G's, __ D's, __ E's, __ D's, __ X's, __ U's, __ F's, __ V's and __ S's."},
        {"17 letters + 2 to 5 repeated + vowels",
         "Look at this: __ I's, __ H's, __ L's, __ S's, __ Y's, __ N's, __ D's, __ D's, __ vowels, __ V's, "
         "__ L's, __ T's, __ X's, __ W's, __ R's, __ E's, __ O's, __ F's, __ U's, __ G's and __ F's."},
        {"17 letters + 2 to 5 repeated + vowels",
         "Look at this: __ W's, __ I's, __ D's, __ S's, __ T's, __ X's, __ L's, __ U's, __ F's, __ V's, __ "
         "T's, __ vowels, __ G's, __ X's, __ E's, __ O's, __ N's, __ E's, __ R's, __ Y's, __ H's and __ "
         "H's."},
        {"17 letters + 2 to 5 repeated + vowels",
         "Look at this: __ S's, __ R's, __ V's, __ T's, __ X's, __ S's, __ H's, __ D's, __ O's, __ vowels, "
         "__ I's, __ U's, __ N's, __ L's, __ Y's, __ W's, __ G's, __ F's, __ E's and __ F's."},
        {"17 letters + 2 to 5 repeated + vowels",
         "This autogram holds __ W's, __ D's, __ E's, __ G's, __ O's, __ vowels, __ S's, __ F's, __ G's, "
         "__ W's, __ V's, __ Y's, __ R's, __ I's, __ F's, __ N's, __ T's, __ U's, __ H's, __ L's and __ "
         "X's."},
        {"17 letters + 2 to 5 repeated + vowels",
         "In this line one finds __ R's, __ T's, __ U's, __ O's, __ vowels, __ H's, __ F's, __ U's, __ "
         "X's, __ W's, __ I's, __ S's, __ V's, __ N's, __ D's, __ Y's, __ L's, __ I's, __ E's, __ E's and "
         "__ G's."},
    };
    return templates;
}

// Stands in for the window during a search: progress text is dropped, and the callback for pending
// events doubles as the place where a sampled run is told to stop.
class QuietHost final : public quorvel::SearchHost {
public:
    void showProgress(std::string_view) override {}
    void processPendingEvents() override {
        // A default stopAt means no time limit; the test then ends before the clock is read or
        // state is touched. With a limit, the flag is set at the first callback at or after that
        // moment, so a run can last somewhat longer than asked.
        if (stopAt != Clock::time_point{} && Clock::now() >= stopAt) state->StopFlag = 1;
    }
    void acceptSolution(const quorvel::TLetterArray&) override { ++solutions; }
    // The steady clock has an arbitrary starting point, so only the difference between two
    // readings has a meaning.
    double clockSeconds() override { return std::chrono::duration<double>(Clock::now().time_since_epoch()).count(); }

    // Not owned. It must point to the state being searched before a search with a stopAt begins,
    // since the stop request is written through it.
    SearchState* state = nullptr;
    Clock::time_point stopAt{};  // a plain run sampled for its speed stops here
    int solutions = 0;
};

// The slots of `text` as the search command leaves them before the search.
void Prepare(const std::string& text, SearchState& state) {
    // The parser needs somewhere to send its messages; this sink discards them, so a template that
    // draws a message goes on without a word.
    struct Quiet final : quorvel::MessageSink {
        void showMessage(std::string_view) override {}
    } messages;
    std::int32_t total = 0;
    // The parser fills the slots and the total, and the letter limit is computed from both, so
    // this call has to come first.
    quorvel::ParseTemplate(quorvel::UpperAscii(text), state.Letters, total, messages);
    state.LetterTotal = total;
    state.LetterLimit = quorvel::LetterLimitFor(state.Letters, total);
}

// The number for the table's blanks column: the template is parsed anew and each active slot adds
// 1, as the bool converts to 0 or 1.
int Blanks(const std::string& text) {
    SearchState state;
    Prepare(text, state);
    int n = 0;
    for (const auto& r : state.Letters) n += r.active();
    return n;
}

// The times are in seconds per iteration, and -1 means not measured. Zero or more would count as a
// real time in KeepQuickest and Duration, so the mark has to be negative.
struct Measured {
    double fastSeconds = -1;
    double allCoresSeconds = -1;
    double plainSeconds = -1;
    bool plainEstimated = false;
    int fastSolutions = 0;
};
// An entry comes into being at the first lookup, with its times at -1, so the table can ask for a
// template that no run has touched. Entries of a std::map stay where they are when others are
// added, so a reference to one remains valid.
std::map<std::string, Measured>& Results() {
    static std::map<std::string, Measured> results;
    return results;
}
// Sized at the first call and indexed like KindTemplates(), so the two must keep the same order
// and length.
std::vector<double>& KindSeconds() {  // one per KindTemplates() entry
    static std::vector<double> seconds(KindTemplates().size(), -1);
    return seconds;
}
// With --benchmark_repetitions the table keeps each benchmark's quickest repetition: on a shared
// machine whose speed drifts by half from minute to minute, the quickest of a few runs taken in
// turn (--benchmark_enable_random_interleaving) compares templates best.
void KeepQuickest(double& kept, double seconds) { kept = kept < 0 ? seconds : std::min(kept, seconds); }

// Registration and TableReporter both build the name here, so a change reaches both. Index 7 is
// the second entry of the second block: 7 % 6 + 1 gives "#2" after that block's kind.
std::string KindRunName(size_t i) {
    return "Kind/" + std::string(KindTemplates()[i].kind) + " #" + std::to_string(i % 6 + 1);
}

// One whole fast search of `text` on `jobs` threads; its solution count.
int FastRun(const std::string& text, int jobs) {
    SearchState state;
    Prepare(text, state);
    QuietHost host;
    host.state = &state;
    // One job takes this same entry point, so the one-core and all-cores columns compare the same
    // routine with different thread counts.
    quorvel::ParallelFastSearch(state, host, quorvel::NumberFormat{}, jobs);
    benchmark::DoNotOptimize(state.StepCount);
    return state.SolutionCount;
}

// The thread count is fixed at 1 and not passed as an argument, unlike in BM_Fast. Parsing the
// template is part of the time.
void BM_Kind(benchmark::State& bench, const KindTemplate* t) {
    for (auto _ : bench) FastRun(t->text, 1);
}

void BM_Fast(benchmark::State& bench, const Template* t) {
    // The count comes from Arg in main, which also puts it into the run's name after a slash;
    // Names allows for that.
    const int jobs = static_cast<int>(bench.range(0));
    int solutions = 0;
    for (auto _ : bench) solutions = FastRun(t->text, jobs);
    bench.counters["solutions"] = solutions;
    Results()[t->name].fastSolutions = solutions;
}

// Enumerates the template to its end, with no stopAt, so its time is a measured one. TableReporter
// picks it up under "Plain/".
void BM_Plain(benchmark::State& bench, const Template* t) {
    for (auto _ : bench) {
        SearchState state;
        Prepare(t->text, state);
        QuietHost host;
        host.state = &state;
        quorvel::CombinationSearch(state, host, quorvel::NumberFormat{}).SearchFrom(0);
        benchmark::DoNotOptimize(state.StepCount);
    }
}

// About a second of the plain enumeration on the template, and its whole time from its speed.
void BM_PlainEstimate(benchmark::State& bench, const Template* t) {
    double seconds = 0;
    long double steps = 0;
    for (auto _ : bench) {
        SearchState state;
        Prepare(t->text, state);
        QuietHost host;
        host.state = &state;
        const auto start = Clock::now();
        // The limit is counted from the start just taken, after Prepare, so parsing takes nothing
        // from the sampled second.
        host.stopAt = start + std::chrono::seconds(1);
        quorvel::CombinationSearch(state, host, quorvel::NumberFormat{}).SearchFrom(0);
        // The time that really passed is used, not the one second asked for, because the search
        // stops only at its next callback. Dividing by a flat second would make the speed look too
        // high.
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
        steps = state.StepCount.value();
    }
    SearchState state;
    Prepare(t->text, state);
    // The loop's state is gone by now, so a newly parsed one supplies the step count of the whole
    // enumeration from slot 0. It is kept in long double because such counts can be huge.
    const long double all = quorvel::CallsFrom(state.Letters, 0).value();
    const double rate = static_cast<double>(steps) / seconds;
    bench.counters["steps/s"] = rate;
    Measured& m = Results()[t->name];
    // Whole time is all steps divided by steps per second: 3e12 steps at 5e7 per second make
    // 60,000 s, which Duration prints as "0.7 days". The result is stored here because the
    // reporter sees only the length of the sample.
    KeepQuickest(m.plainSeconds, static_cast<double>(all / static_cast<long double>(rate)));
    m.plainEstimated = true;
}

// Whether a run's name ("Fast/sample 1/iterations:1") is that of the benchmark kind/name.
bool Names(const std::string& runName, const std::string& kind, const std::string& name) {
    const std::string stem = kind + name;
    // The stem must be followed by the end of the name or by a slash. That keeps "17 letters, 3
    // repeated, vowels" from claiming the runs of "17 letters, 3 repeated, vowels (b)", where a
    // space follows the stem.
    return runName.compare(0, stem.size(), stem) == 0 && (runName.size() == stem.size() || runName[stem.size()] == '/');
}

// Keeps Google Benchmark's console output and notes each run's time per iteration for the table.
class TableReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // With repetitions the library also reports aggregates such as the mean and median,
            // which are not runs of their own. Runs without iterations are left out too, since the
            // next step divides by that number.
            if (run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
            const std::string name = run.benchmark_name();
            // The accumulated time covers all iterations of the run: 6 s over 4 iterations is
            // noted as 1.5 s. Wall time is taken for the plain runs as well, so that both sides of
            // the ratio use the same clock.
            const double seconds = run.real_accumulated_time / static_cast<double>(run.iterations);
            for (const Template& t : Templates()) {
                if (Names(name, "Fast/", t.name)) KeepQuickest(Results()[t.name].fastSeconds, seconds);
                if (Names(name, "FastAllCores/", t.name)) KeepQuickest(Results()[t.name].allCoresSeconds, seconds);
                // "PlainEstimate/" does not match "Plain/", as an E stands where the slash should
                // be. Otherwise the sample of about a second would pass for the whole time and win
                // as the quickest.
                if (Names(name, "Plain/", t.name)) KeepQuickest(Results()[t.name].plainSeconds, seconds);
            }
            // KindRunName already gives the full stem, so the name part is empty.
            for (size_t i = 0; i < KindTemplates().size(); ++i)
                if (Names(name, KindRunName(i), "")) KeepQuickest(KindSeconds()[i], seconds);
        }
    }
};

std::string Duration(double seconds) {
    char buffer[64];
    if (seconds < 0) return "-";
    if (seconds < 1e-3) {
        std::snprintf(buffer, sizeof buffer, "%.3f ms", seconds * 1e3);
    } else if (seconds < 1.0) {
        std::snprintf(buffer, sizeof buffer, "%.1f ms", seconds * 1e3);
    } else if (seconds < 3600.0) {
        std::snprintf(buffer, sizeof buffer, "%.2f s", seconds);
    } else if (seconds < 86400.0 * 365.0) {
        std::snprintf(buffer, sizeof buffer, "%.1f days", seconds / 86400.0);
    } else {
        std::snprintf(buffer, sizeof buffer, "%.2g years", seconds / (86400.0 * 365.25));
    }
    return buffer;
}

// Gives a / b to three significant digits, so 12 s against 0.5 s is "24". The test also covers the
// -1 of a missing time and keeps a zero from becoming the divisor.
std::string Ratio(double a, double b) {
    if (a <= 0 || b <= 0) return "-";
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.3g", a / b);
    return buffer;
}

void PrintTable() {
    std::printf("\n| template | blanks | plain time | fast, 1 core | fast, %d cores | plain / fast (1 core) | "
                "1 core / %d cores |\n|---|---|---|---|---|---|---|\n",
                quorvel::DefaultJobs(), quorvel::DefaultJobs());
    for (const Template& t : Templates()) {
        const Measured& m = Results()[t.name];
        const char* mark = m.plainEstimated ? " (estimated)" : "";
        // The strings behind the c_str() calls are temporaries that live until the printf
        // statement ends, which is just long enough. An estimated time makes the plain-to-fast
        // ratio an estimate as well, hence the "~" before it.
        std::printf("| %s | %d | %s%s | %s | %s | %s%s | %s |\n", t.name, Blanks(t.text), Duration(m.plainSeconds).c_str(),
                    mark, Duration(m.fastSeconds).c_str(), Duration(m.allCoresSeconds).c_str(),
                    m.plainEstimated ? "~" : "", Ratio(m.plainSeconds, m.fastSeconds).c_str(),
                    Ratio(m.fastSeconds, m.allCoresSeconds).c_str());
    }
    std::printf("\n| kind (six templates each) | fastest, 1 core | median, 1 core | slowest, 1 core |\n"
                "|---|---|---|---|\n");
    // Of the runs measured (a filter may leave some out).
    const auto row = [](const char* name, std::vector<double> seconds) {
        std::erase_if(seconds, [](double s) { return s < 0; });
        std::sort(seconds.begin(), seconds.end());
        const size_t n = seconds.size();
        // If a filter left out the whole kind, there is no front or back to read, and the row is
        // omitted.
        if (n == 0) return;
        // With an even count the median is the mean of the two middle times; for six these are the
        // third and fourth, at indices 2 and 3.
        const double median = n % 2 ? seconds[n / 2] : (seconds[n / 2 - 1] + seconds[n / 2]) / 2;
        std::printf("| %s | %s | %s | %s |\n", name, Duration(seconds.front()).c_str(), Duration(median).c_str(),
                    Duration(seconds.back()).c_str());
    };
    for (size_t first = 0; first < KindTemplates().size(); first += 6) {
        row(KindTemplates()[first].kind, {KindSeconds().begin() + static_cast<std::ptrdiff_t>(first),
                                          KindSeconds().begin() + static_cast<std::ptrdiff_t>(first + 6)});
    }
    // The last row takes the templates of all kinds together and is labelled with their number,
    // "all 24".
    row(("all " + std::to_string(KindSeconds().size())).c_str(), KindSeconds());
}

}  // namespace

int main(int argc, char** argv) {
    for (const Template& t : Templates()) {
        // One pass for one thread and one for the default number, under different names so that
        // the reporter can tell them apart. Where the default is 1, nothing runs as
        // "FastAllCores/" and the columns for all cores show dashes.
        for (const int jobs : {1, quorvel::DefaultJobs()}) {
            const std::string kind = jobs == 1 ? "Fast/" : "FastAllCores/";
            auto* fast = benchmark::RegisterBenchmark((kind + t.name).c_str(), BM_Fast, &t);
            fast->Arg(jobs)->Unit(benchmark::kMillisecond)->UseRealTime();
            // Zero leaves the number of iterations to the library. The long searches set 1, so
            // that they are not repeated to reach a minimum time.
            if (t.fastIterations > 0) fast->Iterations(t.fastIterations);
        }
        if (t.plainInFull) {
            benchmark::RegisterBenchmark((std::string("Plain/") + t.name).c_str(), BM_Plain, &t)
                ->Unit(benchmark::kMillisecond);
        } else {
            benchmark::RegisterBenchmark((std::string("PlainEstimate/") + t.name).c_str(), BM_PlainEstimate, &t)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(1);
        }
    }
    for (size_t i = 0; i < KindTemplates().size(); ++i) {
        benchmark::RegisterBenchmark(KindRunName(i).c_str(), BM_Kind, &KindTemplates()[i])
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    // Reads the library's own flags, such as the filter and the repetitions, and removes them from
    // argv; whatever is left is reported as unknown and ends the program with 1 before anything
    // runs.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    PrintTable();
    return 0;
}
