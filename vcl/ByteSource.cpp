// The stream that reads a file through one buffer.
#include "ByteSource.h"

#include "Consts.h"
#include "SysUtils.h"

#include <algorithm>
#include <cstring>
#include <new>

TBmpStream::TBmpStream(TByteSource& Source, std::size_t Size, const std::uint8_t* Head,
                       std::size_t HeadBytes, std::size_t Capacity)
    : source_(Source), size_(Size), position_(0),
      buffer_(new (std::nothrow) std::uint8_t[std::max(Capacity, MinCapacity)]),
      capacity_(std::max(Capacity, MinCapacity))
{
    ZANDREL_ASSERT(HeadBytes <= Size && HeadBytes <= MinCapacity);
    if (!buffer_)
        throw EStreamError(Consts::SMemoryStreamError);
    if (HeadBytes > 0)
        std::memcpy(buffer_.get(), Head, HeadBytes);
    end_ = HeadBytes;
}

void TBmpStream::Fill(std::size_t Count)
{
    // What is left of the buffer goes to its start; the rest is filled as far as the buffer and
    // the file go, and at least to Count bytes.
    std::memmove(buffer_.get(), buffer_.get() + next_, end_ - next_);
    end_ -= next_;
    next_ = 0;
    const std::size_t want = std::min(capacity_, Left());
    while (end_ < Count) {
        const std::size_t got = source_.ReadSome(buffer_.get() + end_, want - end_);
        if (got == 0)
            throw EReadError(Consts::SReadError);
        end_ += got;
    }
}

void TBmpStream::Skip(std::size_t Count)
{
    ZANDREL_ASSERT(Count <= Left());
    const std::size_t buffered = std::min(Count, end_ - next_);
    next_ += buffered;
    position_ += buffered;
    Count -= buffered;
    while (Count > 0) {
        next_ = end_ = 0;
        const std::size_t got = source_.ReadSome(buffer_.get(), std::min(Count, capacity_));
        if (got == 0)
            throw EReadError(Consts::SReadError);
        position_ += got;
        Count -= got;
    }
}

void TBmpStream::Read(std::uint8_t* To, std::size_t Count)
{
    ZANDREL_ASSERT(Count <= Left());
    // Through the buffer, a buffer's worth at a time: the system then writes only to memory the
    // program has touched already, and each page of the picture is first touched by the copy.
    while (Count > 0) {
        if (next_ == end_)
            Fill(std::min(Count, capacity_));
        const std::size_t n = std::min(Count, end_ - next_);
        std::memcpy(To, buffer_.get() + next_, n);
        next_ += n;
        position_ += n;
        To += n;
        Count -= n;
    }
}
