// The platform services for the native (Linux) build, where the portable part is tested.
#include "Platform.h"

#include "Consts.h"
#include "SysUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <new>

namespace Platform {

TFileBytes ReadWholeFile(const std::string& path)
{
    const int fd = path.empty() ? -1 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        if (fd >= 0)
            ::close(fd);
        throw EFOpenError(Format(Consts::SFOpenError, path));
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};

    if (std::uint64_t(info.st_size) > MaxFileBytes)
        throw EStreamError(Consts::SMemoryStreamError);
    TFileBytes bytes;
    bytes.Size = std::size_t(info.st_size);
    bytes.Data.reset(new (std::nothrow) std::uint8_t[bytes.Size]);
    if (!bytes.Data)
        throw EStreamError(Consts::SMemoryStreamError);
    std::size_t done = 0;
    while (done < bytes.Size) {
        const ssize_t got = ::read(fd, bytes.Data.get() + done, bytes.Size - done);
        if (got <= 0)
            throw EReadError(Consts::SReadError);
        done += std::size_t(got);
    }
    return bytes;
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
