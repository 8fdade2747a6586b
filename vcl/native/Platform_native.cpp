// The platform services for the native (POSIX) build, where the portable part is tested.
#include "Platform.h"

#include "Consts.h"
#include "SysUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <utility>

namespace Platform {

// A file descriptor: -1 for none.
std::intptr_t TFileTraits::None() { return -1; }
bool TFileTraits::Valid(std::intptr_t File) { return File >= 0; }
void TFileTraits::Release(std::intptr_t File, TNoContext) { ::close(int(File)); }

TFileReader::TFileReader(const std::string& path)
{
    // Opened without waiting: a FIFO would otherwise block the open until a writer came. Only a
    // regular file is read, as on Windows, and its reads wait again as usual.
    TFileHandle file(path.empty() ? -1 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    const int fd = int(file.get());
    struct stat info {};
    if (!file || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
        throw EFOpenError(Format(Consts::SFOpenError, path));
    file_ = std::move(file);
}

std::uint64_t TFileReader::Size() const
{
    struct stat info {};
    if (::fstat(int(file_.get()), &info) != 0)
        throw EReadError(Consts::SReadError);
    return std::uint64_t(info.st_size);
}

std::size_t TFileReader::ReadSome(std::uint8_t* To, std::size_t Count)
{
    const ssize_t got = ::read(int(file_.get()), To, Count);
    if (got < 0)
        throw EReadError(Consts::SReadError);
    return std::size_t(got);
}

void EndAtBrokenContract(const char* /*Report*/) noexcept { std::abort(); }

std::uint32_t SystemColor(int index)
{
    // The colours of a standard Windows desktop, enough for the tests of the portable part.
    switch (index) {
    case 1: return 0x00A56E3A;  // COLOR_BACKGROUND
    case 15: return 0x00F0F0F0; // COLOR_BTNFACE
    default: return 0x00000000;
    }
}

} // namespace Platform
