// The platform services for the native (Linux) build, where the portable part is tested.
#include "Platform.h"

#include "Consts.h"
#include "SysUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <new>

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

void TFileReader::Read(std::uint8_t* to, std::size_t count)
{
    while (count > 0) {
        const ssize_t got = ::read(int(file_), to, count);
        if (got <= 0)
            throw EReadError(Consts::SReadError);
        to += got;
        count -= std::size_t(got);
    }
}

// Read into memory: a mapping of a file that another program cuts short would raise SIGBUS.
TFileBytes::TFileBytes(TFileReader& file, std::size_t size) : size_(size)
{
    // Not cleared first: the read sets every byte, and clearing would touch each page of a large
    // file twice.
    buffer_.reset(new (std::nothrow) std::uint8_t[size]);
    if (!buffer_)
        throw EStreamError(TFixedMessage{Consts::SMemoryStreamError});
    if (::lseek(int(file.file_), 0, SEEK_SET) != 0)
        throw EReadError(Consts::SReadError);
    file.Read(buffer_.get(), size);
    data_ = buffer_.get();
}

TFileBytes::~TFileBytes() = default;

void TFileBytes::CheckRead() const {}

void TFileBytes::CheckWhole() const {}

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
