// A template for the tests that need a run still going when they act on it (a stop, a pause, a
// click): the letters of the number words, thirteen of them asked for twice or three times, and the
// vowels. It has no solution. A release build's fast search takes about 6 s on one core and 0.4 s
// on 15; the test builds take far longer.
#pragma once

namespace quorvel::testing {

inline constexpr const char* LongRunTemplate =
    "Look at this: __ W's, __ I's, __ D's, __ S's, __ T's, __ X's, __ L's, __ U's, __ F's, __ V's, "
    "__ T's, __ vowels, __ G's, __ X's, __ E's, __ O's, __ N's, __ E's, __ R's, __ Y's, __ H's, "
    "__ H's, __ S's, __ N's, __ I's, __ O's, __ R's, __ T's, __ F's, __ V's, __ L's and __ U's.";

}  // namespace quorvel::testing
