// What the driver learns from inside zandrel's thread as a window of it leaves the screen: whether
// it was the foreground window then and whether the cursor showed. GetCursorInfo gives the state
// of the foreground window's thread, and under a window manager the form is the foreground window
// for only a few milliseconds after a dismissal: too short for a driver polling from outside to
// be sure to see it. The hook (HideHook_win.cpp, a DLL that Wine loads into zandrel) takes the
// state at that moment, in zandrel's thread, and leaves it in memory shared with the driver.
#pragma once

#include <windows.h>

namespace e2e {

struct HideRecord {
    struct Entry {
        DWORD Window; // an HWND: window handles are the same in every process
        BOOL Foreground;
        BOOL CursorShowing;
    };
    LONG Count; // entries written; those past the end are dropped
    Entry Entries[32];
};

constexpr wchar_t HideRecordName[] = L"Local\\zandrel-e2e-hides";
constexpr char HideHookProc[] = "RecordHides";

} // namespace e2e
