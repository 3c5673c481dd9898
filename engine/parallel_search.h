// The fast search spread over several threads, with the results of one thread.
#pragma once

#include "number_format.h"
#include "search_host.h"
#include "search_state.h"

namespace quorvel {

// FastSearch with the first active slot's values split into parts that `jobs` threads search side
// by side. Everything the host sees happens on the calling thread and in the order FastSearch has:
// the same solutions in the same order, each with SolutionCount and StepCount as FastSearch has them
// there, the same final StepCount; the host's events are handled at least every 50 ms, and a stop
// request reaches every thread. With jobs <= 1, or nothing to split, it is FastSearch itself.
void ParallelFastSearch(SearchState& state, SearchHost& host, const NumberFormat& format, int jobs);

}  // namespace quorvel
