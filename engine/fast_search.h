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

}  // namespace quorvel
