#include "failing_allocation.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace kalepo::testing {

namespace {

// Plain atomics: operator new may run on any thread, and before main.
std::atomic<bool> armed{false};
std::atomic<std::size_t> failingSize{0}; // 0: by count instead
std::atomic<int> untilFailure{0};
std::atomic<int> refusedCount{0};

bool ShouldFail(std::size_t size) {
    if (!armed.load(std::memory_order_relaxed))
        return false;
    if (const std::size_t only = failingSize.load(); only != 0)
        return size == only;
    return untilFailure.fetch_sub(1) == 1;
}

void* Allocate(std::size_t size) {
    if (ShouldFail(size)) {
        refusedCount.fetch_add(1);
        throw std::bad_alloc();
    }
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

} // namespace

FailingAllocation FailingAllocation::OfSize(std::size_t size) {
    failingSize = size;
    armed = true;
    return {};
}

FailingAllocation FailingAllocation::Nth(int nth) {
    failingSize = 0;
    untilFailure = nth;
    armed = true;
    return {};
}

FailingAllocation::FailingAllocation(FailingAllocation&& other) noexcept {
    other.active_ = false;
}

FailingAllocation::~FailingAllocation() {
    if (active_)
        armed = false;
}

int FailingAllocation::refused() {
    return refusedCount.load();
}

} // namespace kalepo::testing

// The replaceable global allocation functions. The array and nothrow forms of the standard
// library call these; the aligned forms are left alone (nothing here uses them).
void* operator new(std::size_t size) {
    return kalepo::testing::Allocate(size);
}

void* operator new[](std::size_t size) {
    return kalepo::testing::Allocate(size);
}

void operator delete(void* p) noexcept {
    std::free(p);
}

void operator delete[](void* p) noexcept {
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
