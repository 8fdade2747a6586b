// The platform services of the portable part, over Win32.
#include "Platform.h"

#include "Consts.h"
#include "SysUtils.h"
#include "WideStrUtils_win.h"

#include <windows.h>

#include <new>

namespace Platform {

namespace {

HANDLE HandleOf(std::intptr_t file) { return reinterpret_cast<HANDLE>(file); }

// The thread-local slot that holds the thread's innermost live view (TFileBytes), whose outer_
// links it to the one made before. A TLS slot of the system's, which needs no memory when read
// in an exception handler.
DWORD ViewSlot()
{
    static const DWORD slot = TlsAlloc();
    return slot;
}

} // namespace

namespace {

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
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (off)
        revert(redirection);
    return file;
}

} // namespace

TFileReader::TFileReader(const std::string& path)
{
    // Read only, shared with nobody: another program that has the file open makes this fail,
    // and nobody can change the file while it is read. The wide call takes every name the file
    // system holds, whatever the system's code page.
    const std::u16string name = UTF8Decode(path);
    const bool tooLong = TooLongForWindows(name);
    const HANDLE file = tooLong ? INVALID_HANDLE_VALUE : OpenUnredirected(name);
    if (file == INVALID_HANDLE_VALUE)
        throw EFOpenError(Format(Consts::SFOpenError, path));
    file_ = reinterpret_cast<std::intptr_t>(file);
}

TFileReader::~TFileReader() { CloseHandle(HandleOf(file_)); }

std::uint64_t TFileReader::Size() const
{
    LARGE_INTEGER length{};
    if (!GetFileSizeEx(HandleOf(file_), &length))
        throw EReadError(Consts::SReadError);
    return std::uint64_t(length.QuadPart);
}

void TFileReader::Read(std::uint8_t* to, std::size_t count)
{
    while (count > 0) {
        DWORD got = 0;
        if (!ReadFile(HandleOf(file_), to, DWORD(count), &got, nullptr) || got == 0)
            throw EReadError(Consts::SReadError);
        to += got;
        count -= got;
    }
}

// The exception handler of the views, registered with the first one and kept. Windows raises
// EXCEPTION_IN_PAGE_ERROR when it cannot bring in a page of a view; Wine raises an access violation
// for the SIGBUS that Linux gives it when a mapped file cannot be read there (cut short by a Linux
// program, which Wine's sharing does not stop). Either, from a read of a live view of the faulting
// thread, replaces the view by zeros at the same addresses and lets the reader go on; anything else
// is left to the handlers after it.
struct TFileBytesGuard {
    static LONG CALLBACK OnException(EXCEPTION_POINTERS* pointers)
    {
        const EXCEPTION_RECORD& r = *pointers->ExceptionRecord;
        if ((r.ExceptionCode != EXCEPTION_IN_PAGE_ERROR &&
             r.ExceptionCode != EXCEPTION_ACCESS_VIOLATION) ||
            r.NumberParameters < 2 || r.ExceptionInformation[0] != 0) // 0: the access was a read
            return EXCEPTION_CONTINUE_SEARCH;
        const std::uintptr_t address = r.ExceptionInformation[1];
        for (auto* bytes = static_cast<TFileBytes*>(TlsGetValue(ViewSlot())); bytes;
             bytes = bytes->outer_) {
            const auto start = reinterpret_cast<std::uintptr_t>(bytes->view_);
            if (bytes->view_ && address - start < bytes->size_)
                return !bytes->failed_ && Replace(*bytes) ? EXCEPTION_CONTINUE_EXECUTION
                                                          : EXCEPTION_CONTINUE_SEARCH;
        }
        return EXCEPTION_CONTINUE_SEARCH;
    }

    // Zeros, read-only, where the view was: the instruction that failed reads them when it is
    // made again, and so does every later read, so that whatever reads the view finishes as it
    // would on any bytes. Only if another thread takes those addresses in the moment between does
    // the failure go on unhandled, as it would without the handler.
    static bool Replace(TFileBytes& bytes)
    {
        void* const at = bytes.view_;
        if (!UnmapViewOfFile(at))
            return false;
        bytes.failed_ = true;
        if (VirtualAlloc(at, bytes.size_, MEM_RESERVE | MEM_COMMIT, PAGE_READONLY) == at)
            return true;
        bytes.view_ = nullptr; // nothing of ours is there now
        return false;
    }

    // Whether views can be guarded: the slot and the handler, made once for the process.
    static bool Ready()
    {
        static const bool ready =
            ViewSlot() != TLS_OUT_OF_INDEXES &&
            AddVectoredExceptionHandler(1, &TFileBytesGuard::OnException) != nullptr;
        return ready;
    }
};

TFileBytes::TFileBytes(TFileReader& file, std::size_t size) : size_(size)
{
    // The mapping object can go at once: the view keeps what it maps. The file handle stays open
    // while the view is read, as the documentation of MapViewOfFile asks.
    const HANDLE handle = HandleOf(file.file_);
    if (TFileBytesGuard::Ready()) {
        if (const HANDLE mapping =
                CreateFileMappingW(handle, nullptr, PAGE_READONLY, 0, 0, nullptr)) {
            view_ = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, size);
            CloseHandle(mapping);
        }
    }
    if (view_) {
        outer_ = static_cast<TFileBytes*>(TlsGetValue(ViewSlot()));
        TlsSetValue(ViewSlot(), this);
        data_ = static_cast<const std::uint8_t*>(view_);
        return;
    }
    // No view: the bytes are read, from the start of the file. Not cleared first: the read sets
    // every byte, and clearing would touch each page of a large file twice.
    buffer_.reset(new (std::nothrow) std::uint8_t[size]);
    if (!buffer_)
        throw EStreamError(TFixedMessage{Consts::SMemoryStreamError});
    if (!SetFilePointerEx(handle, LARGE_INTEGER{}, nullptr, FILE_BEGIN))
        throw EReadError(Consts::SReadError);
    file.Read(buffer_.get(), size);
    data_ = buffer_.get();
}

TFileBytes::~TFileBytes()
{
    if (buffer_)
        return; // read into memory
    // Out of the thread's views first, then the view or its zeros.
    const DWORD slot = ViewSlot();
    auto* link = static_cast<TFileBytes*>(TlsGetValue(slot));
    if (link == this) {
        TlsSetValue(slot, outer_);
    } else {
        while (link && link->outer_ != this)
            link = link->outer_;
        if (link)
            link->outer_ = outer_;
    }
    if (view_ && failed_)
        VirtualFree(view_, 0, MEM_RELEASE);
    else if (view_)
        UnmapViewOfFile(view_);
}

void TFileBytes::CheckRead() const
{
    if (failed_)
        throw EReadError(Consts::SReadError);
}

void TFileBytes::CheckWhole() const
{
    // One byte of each page (x86's, 4 KiB) brings the page in, or fails to.
    if (view_ && !failed_) {
        const volatile std::uint8_t* bytes = data_;
        for (std::size_t at = 0; at < size_; at += 4096)
            (void)bytes[at];
        (void)bytes[size_ - 1];
    }
    CheckRead();
}

std::uint32_t SystemColor(int index) { return GetSysColor(index); }

} // namespace Platform
