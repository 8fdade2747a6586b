// The platform services of the portable part, over Win32.
#include "Platform.h"

#include "Consts.h"
#include "ErrorBox.h"
#include "SysUtils.h"
#include "WideStrUtils_win.h"

#include <windows.h>

#include <cstdlib>
#include <iterator>
#include <utility>

namespace Platform {

// A file HANDLE: CreateFile gives INVALID_HANDLE_VALUE for none.
std::intptr_t TFileTraits::None() { return reinterpret_cast<std::intptr_t>(INVALID_HANDLE_VALUE); }
bool TFileTraits::Valid(std::intptr_t File)
{
    return File != 0 && File != reinterpret_cast<std::intptr_t>(INVALID_HANDLE_VALUE);
}
void TFileTraits::Release(std::intptr_t File, TNoContext)
{
    CloseHandle(reinterpret_cast<HANDLE>(File));
}

namespace {

HANDLE HandleOf(const TFileHandle& file) { return reinterpret_cast<HANDLE>(file.get()); }

// Whether Windows refuses the name as too long to a program that has not declared itself aware of
// long paths (Wine would open it): when the full path that Windows builds from it, every / made \,
// . and .. resolved, a relative name joined to the current folder, has no room for its NUL in
// MAX_PATH units. A name with the \\?\ prefix is passed on as it is, with no such limit. When
// GetFullPathNameW cannot build the path, the open itself says what becomes of the name.
bool TooLongForWindows(const std::u16string& name)
{
    if (name.compare(0, 4, u"\\\\?\\") == 0)
        return false;
    // The length without the NUL when the path fits, the room it needs with the NUL when not.
    wchar_t full[MAX_PATH];
    return GetFullPathNameW(WideChars(name), MAX_PATH, full, nullptr) >= MAX_PATH;
}

// The file, opened for reading only and shared with nobody, where the desktop would find it. On
// 64-bit Windows the system sends a 32-bit program's opens of %windir%\System32 to its 32-bit
// twin, SysWOW64, where a wallpaper kept in the system folder is not: the redirection is turned off
// for this one open and on again at once. It is the calling thread's alone, and with it off the
// thread would load DLLs from the 64-bit folder; so nothing else runs between the two calls. The
// two functions are looked up rather than imported, so that a Windows without them still starts
// the program; where there is no redirection to turn off (32-bit Windows) the open goes on as it
// is.
HANDLE OpenUnredirected(const std::u16string& name)
{
    using TDisable = BOOL(WINAPI*)(PVOID*);
    using TRevert = BOOL(WINAPI*)(PVOID);
    const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    const auto disable = reinterpret_cast<TDisable>(
        reinterpret_cast<void*>(GetProcAddress(kernel, "Wow64DisableWow64FsRedirection")));
    const auto revert = reinterpret_cast<TRevert>(
        reinterpret_cast<void*>(GetProcAddress(kernel, "Wow64RevertWow64FsRedirection")));
    PVOID redirection = nullptr;
    const bool off = disable && revert && disable(&redirection);
    const HANDLE file = CreateFileW(WideChars(name), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (off)
        revert(redirection);
    return file;
}

} // namespace

TFileReader::TFileReader(const std::string& path)
{
    // Read only, shared with nobody: another program that has the file open makes this fail,
    // and nobody can change the file while it is read. It is read once from start to end, which
    // FILE_FLAG_SEQUENTIAL_SCAN tells the system's cache. The wide call takes every name the file
    // system holds, whatever the system's code page.
    const std::u16string name = UTF8Decode(path);
    const bool tooLong = TooLongForWindows(name);
    TFileHandle file(
        reinterpret_cast<std::intptr_t>(tooLong ? INVALID_HANDLE_VALUE : OpenUnredirected(name)));
    if (!file)
        throw EFOpenError(Format(Consts::SFOpenError, path));
    // A name may open a device rather than a file: NUL, CON or COM1, in any folder and with any
    // extension ("NUL.txt and NUL.tar.gz are both equivalent to NUL"), a named pipe, and under Wine
    // a FIFO or a device of the host. Such a handle has no length (0, an empty picture), and a read
    // from a serial port takes, or waits for, what the port receives. Only a disk file is read:
    // anything else is refused as a file that cannot be opened, before a byte is read.
    if (GetFileType(HandleOf(file)) != FILE_TYPE_DISK)
        throw EFOpenError(Format(Consts::SFOpenError, path));
    file_ = std::move(file);
}

std::uint64_t TFileReader::Size() const
{
    LARGE_INTEGER length{};
    if (!GetFileSizeEx(HandleOf(file_), &length))
        throw EReadError(Consts::SReadError);
    return std::uint64_t(length.QuadPart);
}

std::size_t TFileReader::ReadSome(std::uint8_t* To, std::size_t Count)
{
    DWORD got = 0;
    if (!ReadFile(HandleOf(file_), To, DWORD(Count), &got, nullptr))
        throw EReadError(Consts::SReadError);
    return got;
}

std::uint32_t SystemColor(int index) { return GetSysColor(index); }

namespace {

// Whether the program has no console: its executable is one of the Windows GUI subsystem, as the
// PE header's Subsystem field says (IMAGE_SUBSYSTEM_WINDOWS_GUI, as zandrel.exe is linked; the
// tests are console programs, IMAGE_SUBSYSTEM_WINDOWS_CUI).
bool IsGuiProgram()
{
    const auto* image = reinterpret_cast<const BYTE*>(GetModuleHandleW(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(image);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(image + dos->e_lfanew);
    return nt->OptionalHeader.Subsystem == IMAGE_SUBSYSTEM_WINDOWS_GUI;
}

// The box of a broken contract, shown by a thread of its own: the thread whose contract broke runs
// none of the program's code again, not even the painting that a box's message loop would send its
// windows. Above every window, as the cover is topmost: MB_SYSTEMMODAL is "the same as
// MB_APPLMODAL except that the message box has the WS_EX_TOPMOST style", for "serious,
// potentially damaging errors that require immediate attention" (MB_TOPMOST, which says it gives
// the style too, gives Wine's box none). The foreground window, so that its OK takes the keys.
DWORD WINAPI ShowBrokenContract(LPVOID Text)
{
    TBoxText caption;
    MessageBoxW(nullptr, static_cast<const wchar_t*>(Text), ModuleTitle(caption),
                MB_OK | MB_ICONSTOP | MB_SYSTEMMODAL | MB_SETFOREGROUND);
    return 0;
}

} // namespace

void EndAtBrokenContract(const char* Report) noexcept
{
    OutputDebugStringA(Report);
    if (!IsGuiProgram())
        std::abort();
    // The box's text in place, Report and "." as every error box has it. A contract that breaks
    // while the box is up (on this thread, when no thread of its own could be had for it) ends
    // the program at once.
    static wchar_t text[1024];
    static LONG shown = 0;
    if (InterlockedExchange(&shown, 1) == 0) {
        const int length =
            MultiByteToWideChar(CP_UTF8, 0, Report, -1, text, int(std::size(text) - 1));
        if (length > 0) {
            text[length - 1] = L'.';
            text[length] = L'\0';
        }
        if (const HANDLE thread = CreateThread(nullptr, 0, &ShowBrokenContract, text, 0, nullptr))
            WaitForSingleObject(thread, INFINITE);
        else
            ShowBrokenContract(text);
    }
    // At once, whatever the program registered for its exit: "when a process terminates itself,
    // TerminateProcess stops execution of the calling thread and does not return".
    TerminateProcess(GetCurrentProcess(), 0);
    ExitProcess(0);
}

} // namespace Platform
