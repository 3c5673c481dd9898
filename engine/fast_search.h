// The exact fast search: the same results as CombinationSearch, without visiting what cannot be true.
#pragma once

#include <cstdint>
#include <limits>

#include "number_format.h"
#include "search_host.h"
#include "search_state.h"

namespace quorvel {

// When the fast search cuts a node of the plain enumeration's tree: split in the plain order, into
// nodes for the values of its slot; shared out in its own order, into shares that each hold some
// of its combinations; or made to give up its first part in the plain order, which is searched at
// once while the node waits. Splitting and sharing cost work: a node given up throws away the part
// of its search it was in (it keeps the parts it finished), and the plain order prunes worse than
// the free order. A node that gives up its first part throws nothing away. A split or a part given
// up buys a count that moves (it moves as nodes finish); a share buys work for idle threads.
struct SplitPolicy {
    // The root is tried for this many assignments (0: split at once), or until this much of the
    // host's clock has passed; most templates end within it. The count moves only after it. On
    // many threads it is then shared out in its own order, one share per stem of a variable with
    // many values (see NodeWork), and the threads left without one get parts handed out by the
    // others: measured on the templates of 24 to 35 blanks with letters asked for twice, 15
    // threads then made 1.0 to 1.1 times the assignments of one search in free order, where
    // splitting it in the plain order cost twice as much. (The searches have since learned
    // lanes, which gain more in one long search: 15 threads make 1.25 to 1.3 times the
    // assignments of one on the 32- and 35-blank templates, 1.4 to 1.75 on those of 22 to 28.)
    std::uint64_t rootTrial = 1u << 11;
    double rootTrialSeconds = std::numeric_limits<double>::infinity();
    // Nodes with fewer split ancestors than this are split at once (1: none but the root, once
    // its trial is over). Measured: splitting a second level at once costs a third more work on
    // one core than it gains on many.
    int splitAtOnceLevels = 1;
    // Other nodes are split after this many assignments (about a quarter of a second on one core;
    // 0: at once), so that the count does not stall; on many threads, only the node in front,
    // which holds the count back.
    std::uint64_t splitAfter = 1u << 16;
    // While some thread has nothing to do (and sharing has not begun), nodes are split after this
    // many. Sooner starves no thread but throws away more: at 256 the hardest templates ran a
    // third slower on 15 cores, at 2^14 a quarter.
    std::uint64_t splitForIdleAfter = 1u << 15;
    // Once a run on many threads has gone on for this long (by the host's clock), nodes are
    // shared out instead, after this many assignments: a node hands the values it has not begun
    // to new nodes and goes on, those of its first branch or else of the shallowest branch of its
    // search's path that has any. Nothing is thrown away. Measured on 15 cores with the root
    // shared out, a node given up once it had nothing left to hand out, and split in the plain
    // order, made 1.3 to 1.5 times the work of one search on the templates of 24 to 32 blanks
    // with letters asked for twice; handing out what deeper branches have not begun instead,
    // from the start, makes 0.9 to 1.06 times, and those templates take a fifth to two fifths
    // less time.
    double shareAfterSeconds = 0;
    // A node hands out work at most once per this many assignments. Measured on 15 cores: with the
    // root shared by stem, 2^11 left threads waiting at the start, and the 22-blank template with
    // letters asked for twice and one of the repeated-letter kind took 1.3 and 1.5 times as long
    // as with the root shared by value. At 256 the 22- to 36-blank ones and two of that kind take
    // 0.70 to 0.96 times as long as by value at 2^11; 64 did no better.
    std::uint64_t shareForIdleAfter = 1u << 8;
    // Such a node is also split once the count has not moved for this long (by the host's clock).
    // On many threads every node in front is: the shares of one call all hold the count back,
    // and those waiting have their first part cut off, for the threads to search as they finish
    // theirs.
    double stallSeconds = std::numeric_limits<double>::infinity();
    // No node is cut for a stall before the run has gone on this long (by the host's clock). A
    // cut has the part given up searched afresh, and one near the end of a short run is all loss.
    double stallFromSeconds = 0;
    // Whether a node cut for the count (by its budget, by the stall, or alone by the root's
    // trial) gives up only its first part in the plain order, under the lowest value of its first
    // slot with a choice, instead of being split. That part is searched at once on the node's
    // thread, and has half the stall to move the count before it is cut in its turn; the node
    // then goes on in its own order.
    bool giveUpFront = false;

    // What a run on `jobs` threads takes unless told otherwise. Alone, no thread waits for the
    // root's parts, so the root is tried for three tenths of a second before the count is first
    // moved. On one thread or many, the node in front is then cut only when the count has stalled
    // for 0.2 s (a node that ends within that is not cut at all), and it gives up its first part
    // rather than being split. Alone, the whole template is then searched in its own order, as
    // if it were never cut: measured on one core, the 24- and 28-blank templates with letters
    // asked for twice take half the time they took split in the plain order, and the 32-blank one
    // a quarter to a third. On many threads the stall is 0.1 s: a stall is over only once every
    // share in front has given up its first part. Measured on the 28- to 35-blank templates, the
    // longest wait for the count to move on 2 threads is 0.10 to 0.19 s at 0.1 s and 0.20 to
    // 0.42 s at 0.2 s; on 15 threads it is under 0.3 s at either. On many threads the root's
    // trial also ends after 2 ms: its 2048 assignments, on every lane before the search keeps
    // the few that pay, took 8 to 14 ms on the 28- to 35-blank templates while the other threads
    // waited. Measured on 15 cores, 62 templates of 18 to 40 blanks took 0.90 to 0.97 times as
    // long in all, and those that end within about a millisecond still end alone. On many threads
    // the count is held to the stall only from 0.2 s on. The runs of about a second on one core
    // end within that on 15, and a cut at 0.1 s, the count having stood still since about 0.03 s,
    // came in their last few hundredths: measured on 15 cores, without it the slowest four of 77
    // such templates took 0.86 to 0.95 of the time, and two of 2 to 3 s on one core 0.88 and
    // 0.94. The longest wait for the count to move on 2 to 8 threads is then at most 0.21 s.
    static SplitPolicy ForJobs(int jobs);
};

// Equivalent to CombinationSearch(state, host, format).SearchFrom(0) in everything the user sees,
// on `jobs` threads (at most 1 for the calling thread alone), split as SplitPolicy::ForJobs(jobs)
// or as `split` says:
//   - the same true combinations handed to host.acceptSolution, in the same order, with Letters'
//     Value, Word and Total set as the plain search sets them at that moment, SolutionCount raised
//     first, StepCount at the plain search's count there, and the progress text shown after each;
//   - StepCount ends at CallsFrom(Letters, 0) for an unstopped run;
//   - between solutions StepCount is a count the plain search reaches: the one at the point of its
//     order up to which everything has been decided. It never goes back; a stop leaves it there;
//   - the progress text and host.processPendingEvents() at least every EventIntervalSeconds of
//     host.clockSeconds();
//   - StopFlag > 0 ends the run soon, with the solutions and the count reached so far.
// Every host call happens on the calling thread. An exception from a host call ends the run (its
// threads stopped and joined) and passes on to the caller.
// `split` moves only the balance of the work between the plain and the free order.
void ParallelFastSearch(SearchState& state, SearchHost& host, const NumberFormat& format, int jobs);
void ParallelFastSearch(SearchState& state, SearchHost& host, const NumberFormat& format, int jobs,
                        const SplitPolicy& split);

// The same on the calling thread alone.
inline void FastSearch(SearchState& state, SearchHost& host, const NumberFormat& format) {
    ParallelFastSearch(state, host, format, 1);
}

// One thread per core the machine reports, at least one.
int DefaultJobs();

}  // namespace quorvel
