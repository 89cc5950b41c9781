// The largest single operator-new request of this test binary since the last reset; the
// replacement operators live in allocation_probe.cpp, a file of their own so that no test's
// allocations are inlined against them.
#pragma once

#include <cstddef>

namespace quillon::engine::test {

void resetLargestAllocation();
std::size_t largestAllocation();

}  // namespace quillon::engine::test
