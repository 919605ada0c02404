#pragma once
// Running out of memory on demand: a test binary that links failing_allocation.cpp has its
// global operator new replaced by one that, while a FailingAllocation lives, throws
// std::bad_alloc for the allocations it picks. Otherwise it allocates as usual.

#include <cstddef>

namespace kalepo::testing {

class FailingAllocation {
public:
    // Every allocation of exactly `size` bytes fails.
    static FailingAllocation OfSize(std::size_t size);
    // The `nth` allocation from now (from 1), of any size, fails, and only that one.
    static FailingAllocation Nth(int nth);
    ~FailingAllocation();
    FailingAllocation(FailingAllocation&& other) noexcept;
    FailingAllocation(const FailingAllocation&) = delete;
    FailingAllocation& operator=(const FailingAllocation&) = delete;
    FailingAllocation& operator=(FailingAllocation&&) = delete;

    // How many allocations were refused so far.
    static int refused();

private:
    FailingAllocation() = default;
    bool active_ = true;
};

} // namespace kalepo::testing
