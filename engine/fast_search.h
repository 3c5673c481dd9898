// The exact fast search: the same results as CombinationSearch, without visiting what cannot be true.
#pragma once

#include "number_format.h"
#include "search_host.h"
#include "search_state.h"

namespace quorvel {

// Equivalent to CombinationSearch(state, host, format).SearchFrom(0) in everything the user sees,
// on `jobs` threads (at most 1 for the calling thread alone):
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
void ParallelFastSearch(SearchState& state, SearchHost& host, const NumberFormat& format, int jobs);

// The same on the calling thread alone.
inline void FastSearch(SearchState& state, SearchHost& host, const NumberFormat& format) {
    ParallelFastSearch(state, host, format, 1);
}

// One thread per core the machine reports, at least one.
int DefaultJobs();

}  // namespace quorvel
