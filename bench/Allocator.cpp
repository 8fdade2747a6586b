// The benchmark program's wrapped malloc, calloc, realloc and free, which keep large blocks.
#include "Allocator.h"

#include <atomic>
#include <cstddef>
#include <cstring>

extern "C" {
void* __real_malloc(std::size_t size);
void* __real_calloc(std::size_t count, std::size_t size);
void* __real_realloc(void* block, std::size_t size);
void __real_free(void* block);
}

namespace {

constexpr std::size_t Large = std::size_t(1) << 20;

struct TBlock {
    void* Address = nullptr;
    std::size_t Size = 0;
};

// A spin lock: a mutex of the threads library may itself allocate.
class TLock {
public:
    TLock()
    {
        while (flag_.test_and_set(std::memory_order_acquire)) {
        }
    }
    ~TLock() { flag_.clear(std::memory_order_release); }

private:
    static std::atomic_flag flag_;
};
std::atomic_flag TLock::flag_ = ATOMIC_FLAG_INIT;

// The large blocks given out (to know their sizes when they come back) and those kept.
constexpr int Tracked = 64, Kept = 6;
TBlock live[Tracked];
TBlock kept[Kept];
int nextKept = 0; // the slot to give up when all are taken: the one kept longest

void* TakeKept(std::size_t size)
{
    for (TBlock& k : kept)
        if (k.Address && k.Size == size) {
            void* p = k.Address;
            k = {};
            return p;
        }
    return nullptr;
}

void Track(void* p, std::size_t size)
{
    for (TBlock& b : live)
        if (!b.Address) {
            b = {p, size};
            return;
        }
    // Untracked, it goes back to the real allocator when freed.
}

// Gives the size of a tracked block and forgets it; 0 for any other.
std::size_t Untrack(void* p)
{
    for (TBlock& b : live)
        if (b.Address == p) {
            const std::size_t size = b.Size;
            b = {};
            return size;
        }
    return 0;
}

void* AllocateLarge(std::size_t size, bool clear)
{
    void* p;
    {
        TLock hold;
        p = TakeKept(size);
    }
    if (p) {
        if (clear)
            std::memset(p, 0, size);
    } else {
        p = clear ? __real_calloc(1, size) : __real_malloc(size);
        if (!p)
            return nullptr;
    }
    TLock hold;
    Track(p, size);
    return p;
}

} // namespace

extern "C" {

void* __wrap_malloc(std::size_t size)
{
    return size >= Large ? AllocateLarge(size, false) : __real_malloc(size);
}

void* __wrap_calloc(std::size_t count, std::size_t size)
{
    if (size != 0 && count > std::size_t(-1) / size)
        return nullptr;
    return count * size >= Large ? AllocateLarge(count * size, true) : __real_calloc(count, size);
}

void __wrap_free(void* block)
{
    if (!block)
        return;
    void* release = block;
    {
        TLock hold;
        const std::size_t size = Untrack(block);
        if (size != 0) {
            TBlock& slot = kept[nextKept];
            nextKept = (nextKept + 1) % Kept;
            release = slot.Address;
            slot = {block, size};
        }
    }
    if (release)
        __real_free(release);
}

void* __wrap_realloc(void* block, std::size_t size)
{
    std::size_t old;
    {
        TLock hold;
        old = block ? Untrack(block) : 0;
    }
    if (old == 0 && size < Large)
        return __real_realloc(block, size);
    if (old == 0 && block) {
        // A small block grows large: the real allocator moves it, and it is tracked from then on.
        void* grown = __real_realloc(block, size);
        if (grown) {
            TLock hold;
            Track(grown, size);
        }
        return grown;
    }
    // A large block, or one that becomes large: moved into a block of the new size.
    void* grown = __wrap_malloc(size);
    if (!grown) {
        if (old != 0) {
            TLock hold;
            Track(block, old); // still the caller's
        }
        return nullptr;
    }
    if (block) { // and so tracked: an untracked one was handed to the real realloc above
        std::memcpy(grown, block, old < size ? old : size);
        {
            TLock hold;
            Track(block, old);
        }
        __wrap_free(block);
    }
    return grown;
}

} // extern "C"
