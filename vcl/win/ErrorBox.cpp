// The error box over Win32: its text made without memory where there is none, and the thread's
// other windows disabled while it is up.
#include "ErrorBox.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <vector>

namespace {

// The message of an error box: Message (UTF-8) followed by ".".
void SetBoxMessage(TBoxText& Text, const char* Message)
{
    // Each byte of UTF-8 gives at most one unit of UTF-16.
    const std::size_t bytes = std::strlen(Message);
    const std::size_t room = Text.Reserve(bytes + 2) - 2; // the period and the NUL
    std::size_t taken = std::min(bytes, room);
    // A text that must be cut is cut between two characters.
    while (taken > 0 && taken < bytes && (Message[taken] & 0xC0) == 0x80)
        --taken;
    wchar_t* text = Text.Data();
    const int length =
        taken ? MultiByteToWideChar(CP_UTF8, 0, Message, int(taken), text, int(room)) : 0;
    text[length] = L'.';
    text[length + 1] = L'\0';
}

// The windows that an error box disables, to be enabled again after it. The first ones are kept
// in place, any more on the heap; a window for which there is no room is not disabled.
class TDisabledWindows {
public:
    bool Disable(HWND Window) noexcept
    {
        if (count_ < std::size(first_)) {
            first_[count_++] = Window;
        } else {
            try {
                more_.push_back(Window);
            } catch (...) {
                return false;
            }
        }
        EnableWindow(Window, FALSE);
        return true;
    }

    // The windows that still exist.
    void EnableAgain() const
    {
        const auto enable = [](HWND window) {
            if (IsWindow(window))
                EnableWindow(window, TRUE);
        };
        std::for_each(first_, first_ + count_, enable);
        std::for_each(more_.begin(), more_.end(), enable);
    }

private:
    HWND first_[16];
    std::size_t count_ = 0;
    std::vector<HWND> more_;
};

// What the enumeration of the thread's windows is given: where it notes them, and the box's owner,
// which it leaves to the box.
struct TDisabling {
    TDisabledWindows* Windows;
    HWND Owner;
};

BOOL CALLBACK DisableTaskWindow(HWND Window, LPARAM Disabling)
{
    const auto& disabling = *reinterpret_cast<const TDisabling*>(Disabling);
    if (Window == disabling.Owner || !IsWindowVisible(Window) || !IsWindowEnabled(Window))
        return TRUE;
    return disabling.Windows->Disable(Window);
}

} // namespace

void ShowErrorBox(HWND Owner, const char* Message, const wchar_t* Caption)
{
    // MessageBoxW: the messages are UTF-8 and must appear as written whatever the system's
    // code page is.
    TBoxText text;
    SetBoxMessage(text, Message);

    // The owner is left to the box. A modal dialog box disables its owner itself, and as it goes
    // "the system enables the owner window again, but only if the modal dialog box caused the
    // owner to be disabled" (Dialog Boxes, Modal Dialog Boxes): an owner disabled here would still
    // be disabled as the box is destroyed, and as "a window must be enabled before it can be
    // activated" (EnableWindow), Windows would give the activation, and the keyboard with it, to
    // another program's window. The thread's other windows are disabled here before the box and
    // enabled again after it; then the window that was active is activated again.
    const HWND active = GetActiveWindow();
    TDisabledWindows disabled;
    TDisabling disabling{&disabled, Owner};
    EnumThreadWindows(GetCurrentThreadId(), &DisableTaskWindow,
                      reinterpret_cast<LPARAM>(&disabling));
    MessageBoxW(Owner, text.Data(), Caption, MB_OK | MB_ICONSTOP);
    disabled.EnableAgain();
    if (active && IsWindow(active))
        SetActiveWindow(active);
}

const wchar_t* ModuleTitle(TBoxText& Text)
{
    const std::size_t room = Text.Reserve(32768);
    const DWORD length = GetModuleFileNameW(nullptr, Text.Data(), DWORD(room));
    if (length == 0 || length >= room)
        return nullptr;
    wchar_t* name = Text.Data();
    for (wchar_t* c = name; *c; ++c)
        if (*c == L'\\' || *c == L'/')
            name = c + 1;
    if (wchar_t* dot = std::wcsrchr(name, L'.'))
        *dot = L'\0';
    return name;
}
