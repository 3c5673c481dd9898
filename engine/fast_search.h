// The exact fast search: the same results as CombinationSearch, without visiting what cannot be true.
#pragma once

#include "number_format.h"
#include "search_host.h"
#include "search_state.h"

namespace quorvel {

// Equivalent to CombinationSearch(state, host, format).SearchFrom(0) in everything the user sees:
//   - the same true combinations handed to host.acceptSolution, in the same order, with Letters'
//     Value, Word and Total set as the plain search sets them at that moment, SolutionCount raised
//     first and the progress text shown after each;
//   - StepCount ends at CallsFrom(Letters, 0) for an unstopped run (skipped parts are added whole);
//   - the progress text each time the count passes a multiple of 65,536, and
//     host.processPendingEvents() there and at least every 50 ms of work;
//   - StopFlag > 0 ends the run soon, with the solutions and the count reached so far.
void FastSearch(SearchState& state, SearchHost& host, const NumberFormat& format);

// One slice of FastSearch for running slices side by side: only the values lo..hi of the first
// active slot are searched, and StepCount grows by the calls under those values only, plus the calls
// on the way down to that slot when lo is at or below the start of its range. Slices that cover the
// range without overlap, each on its own SearchState, give in order the solutions of FastSearch, and
// their counts add up to its count. With no active slot the one slice with lo <= 0 holds the run.
void FastSearchSlice(SearchState& state, SearchHost& host, const NumberFormat& format, int lo, int hi);

}  // namespace quorvel
