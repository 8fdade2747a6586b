// One move-only owner for every kind of handle of the system's that the class library holds. A
// kind is a traits struct: the handle's type, the one value it needs beside the handle to let it
// go (the window of a GetDC, the DC an object was selected into), which values are no handle, and
// how to let it go. Portable: the kinds of Win32 are in win/WinHandle.h, the file of Platform.h is
// one of each platform's.
#pragma once

#include <utility>

// The context of a kind that needs none.
struct TNoContext {};

template <class Traits>
class TUniqueHandle {
public:
    using Handle = typename Traits::Handle;
    using Context = typename Traits::Context;

    TUniqueHandle() = default;
    explicit TUniqueHandle(Handle handle, Context context = Context()) noexcept
        : handle_(handle), context_(context)
    {
    }
    TUniqueHandle(TUniqueHandle&& other) noexcept
        : handle_(std::exchange(other.handle_, Traits::None())), context_(other.context_)
    {
    }
    TUniqueHandle& operator=(TUniqueHandle&& other) noexcept
    {
        if (this != &other) {
            reset();
            handle_ = std::exchange(other.handle_, Traits::None());
            context_ = other.context_;
        }
        return *this;
    }
    ~TUniqueHandle() { reset(); }

    Handle get() const noexcept { return handle_; }
    explicit operator bool() const noexcept { return Traits::Valid(handle_); }

    void reset() noexcept
    {
        if (Traits::Valid(handle_))
            Traits::Release(handle_, context_);
        handle_ = Traits::None();
    }

private:
    Handle handle_ = Traits::None();
    Context context_ = Context();
};
