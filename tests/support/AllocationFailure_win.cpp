// Allocation failure on demand: the replaced operator new, which fails from a chosen call on.
#include "AllocationFailure.h"

#include <windows.h>

#include <cstdlib>
#include <malloc.h>
#include <new>

namespace {

// Constant-initialised, so that allocations made before any start-up code pass.
DWORD armedThread = 0;   // 0: nothing fails
std::size_t passing = 0; // allocations that still pass before the failing starts
int pauses = 0;
allocation::TFailures failures;

void* Allocate(std::size_t size, std::size_t alignment)
{
    if (armedThread != 0 && pauses == 0 && GetCurrentThreadId() == armedThread) {
        if (passing == 0) {
            if (failures.Count++ == 0)
                failures.FirstSize = size;
            throw std::bad_alloc();
        }
        --passing;
    }
    if (size == 0)
        size = 1; // a distinct pointer for every call
    void* memory = alignment ? _aligned_malloc(size, alignment) : std::malloc(size);
    if (!memory)
        throw std::bad_alloc();
    return memory;
}

} // namespace

namespace allocation {

void FailFrom(std::size_t N)
{
    failures = {};
    passing = N;
    armedThread = GetCurrentThreadId();
}

TFailures Disarm()
{
    armedThread = 0;
    return failures;
}

TPause::TPause() { ++pauses; }
TPause::~TPause() { --pauses; }

} // namespace allocation

void* operator new(std::size_t size) { return Allocate(size, 0); }
void* operator new[](std::size_t size) { return Allocate(size, 0); }
void* operator new(std::size_t size, std::align_val_t alignment)
{
    return Allocate(size, std::size_t(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return Allocate(size, std::size_t(alignment));
}

void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, std::align_val_t) noexcept { _aligned_free(memory); }
void operator delete[](void* memory, std::align_val_t) noexcept { _aligned_free(memory); }
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept
{
    _aligned_free(memory);
}
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept
{
    _aligned_free(memory);
}
