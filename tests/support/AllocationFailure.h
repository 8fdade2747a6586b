// Allocation failure on demand, for the tests of what running out of memory leads to. A program
// that links AllocationFailure_win.cpp has its global operator new replaced (every throwing form;
// the nothrow forms call those) by one that counts the calls made on the thread that armed it
// and fails each from a chosen one on with std::bad_alloc, as the standard has operator new fail.
// Memory comes from malloc, so the library's own operator delete frees it.
#pragma once

#include <cstddef>

namespace allocation {

// From the Nth allocation on this thread (0: the next one), every one fails until Disarm.
void FailFrom(std::size_t N);

struct TFailures {
    std::size_t Count = 0;     // allocations that failed
    std::size_t FirstSize = 0; // the size that the first of them asked for
};
// Ends the failing; what failed since FailFrom.
TFailures Disarm();

// While it lives, the armed thread's allocations neither count nor fail: for a test's own
// bookkeeping in the middle of an armed run.
class TPause {
public:
    TPause();
    ~TPause();
    TPause(const TPause&) = delete;
    TPause& operator=(const TPause&) = delete;
};

} // namespace allocation
