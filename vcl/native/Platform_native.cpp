// The platform services for the native (POSIX) build, where the portable part is tested.
#include "Platform.h"

#include "Consts.h"
#include "SysUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

TFileReader::TFileReader(const std::string& path)
{
    // Opened without waiting: a FIFO would otherwise block the open until a writer came. Only a
    // regular file is read, as on Windows, and its reads wait again as usual.
    const int fd = path.empty() ? -1 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        if (fd >= 0)
            ::close(fd);
        throw EFOpenError(Format(Consts::SFOpenError, path));
    }
    file_ = fd;
}

TFileReader::~TFileReader() { ::close(int(file_)); }

std::uint64_t TFileReader::Size() const
{
    struct stat info {};
    if (::fstat(int(file_), &info) != 0)
        throw EReadError(Consts::SReadError);
    return std::uint64_t(info.st_size);
}

std::size_t TFileReader::ReadSome(std::uint8_t* To, std::size_t Count)
{
    const ssize_t got = ::read(int(file_), To, Count);
    if (got < 0)
        throw EReadError(Consts::SReadError);
    return std::size_t(got);
}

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
