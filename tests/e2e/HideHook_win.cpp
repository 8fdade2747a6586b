// A WH_CALLWNDPROC hook that the driver sets on zandrel's thread (see HideRecord_win.h): each
// message that tells a visible top-level window it is leaving the screen (hidden, as the exit
// procedures hide the forms, or destroyed) records the window, whether it is the foreground window
// and whether the cursor shows, in that thread and at that moment. The driver reads the first
// entry for a window.
#include "HideRecord_win.h"

namespace {

e2e::HideRecord* Record()
{
    static e2e::HideRecord* const record = [] {
        HANDLE mapping = OpenFileMappingW(FILE_MAP_WRITE, FALSE, e2e::HideRecordName);
        return mapping ? static_cast<e2e::HideRecord*>(
                             MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, sizeof(e2e::HideRecord)))
                       : nullptr;
    }();
    return record;
}

bool Leaving(const CWPSTRUCT& m)
{
    switch (m.message) {
    case WM_SHOWWINDOW: return m.wParam == FALSE;
    case WM_WINDOWPOSCHANGING:
        return (reinterpret_cast<const WINDOWPOS*>(m.lParam)->flags & SWP_HIDEWINDOW) != 0;
    case WM_DESTROY: return true;
    default: return false;
    }
}

} // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK
    RecordHides(int code, WPARAM wParam, LPARAM lParam)
{
    e2e::HideRecord* record = code == HC_ACTION ? Record() : nullptr;
    const auto* m = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (record && Leaving(*m) && IsWindowVisible(m->hwnd) &&
        GetAncestor(m->hwnd, GA_ROOT) == m->hwnd) {
        CURSORINFO cursor{};
        cursor.cbSize = sizeof cursor;
        GetCursorInfo(&cursor);
        const LONG slot = InterlockedIncrement(&record->Count) - 1;
        if (slot < LONG(sizeof record->Entries / sizeof record->Entries[0]))
            record->Entries[slot] = {DWORD(reinterpret_cast<UINT_PTR>(m->hwnd)),
                                     GetForegroundWindow() == m->hwnd,
                                     (cursor.flags & CURSOR_SHOWING) != 0};
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}
