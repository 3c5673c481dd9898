#include "fast_search.h"

#include "combination_search.h"

namespace quorvel {

// Until the pruning search lands, the reference enumeration stands in for it.
void FastSearch(SearchState& state, SearchHost& host, const NumberFormat& format) {
    CombinationSearch(state, host, format).SearchFrom(0);
}

}  // namespace quorvel
