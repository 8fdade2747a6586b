// The error box: a message box that reports every failure, the memory running out among them, and
// so needs no memory from operator new to show. A Win32 unit.
#pragma once

#include <windows.h>

#include <cstddef>
#include <iterator>
#include <new>

// A text of the error box as UTF-16: in place when it fits, on the heap only when it is longer,
// and cut to what fits in place when not even the heap has room.
class TBoxText {
public:
    TBoxText() = default;
    TBoxText(const TBoxText&) = delete;
    TBoxText& operator=(const TBoxText&) = delete;
    ~TBoxText() { delete[] heap_; }

    // Room for Count characters, the closing NUL among them, or for as many as can be had.
    std::size_t Reserve(std::size_t Count)
    {
        if (Count > std::size(local_))
            heap_ = new (std::nothrow) wchar_t[Count];
        return heap_ ? Count : std::size(local_);
    }
    wchar_t* Data() { return heap_ ? heap_ : local_; }

private:
    wchar_t local_[512];
    wchar_t* heap_ = nullptr;
};

// The error box: Message (UTF-8) and ".", under Caption, with a stop icon and OK, owned by Owner
// (none: null). While it is up, the thread's visible and enabled windows take no input (the owner
// disabled by the box itself, the others before it); the window that was active is active again
// after it. A message too long for the memory there is is cut.
void ShowErrorBox(HWND Owner, const char* Message, const wchar_t* Caption);

// The executable's file name without its extension, in Text: the title of the application window
// until the program sets one, and the caption of an error box that no application window names.
// Null when the path cannot be had or does not fit in the room that Text finds. Needs no memory
// from operator new.
const wchar_t* ModuleTitle(TBoxText& Text);
