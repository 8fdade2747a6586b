// Where the bytes of a file come from, in file order: a file read as a stream (Platform's
// TFileReader), or bytes in memory; and the stream that reads them through one buffer. Portable.
#pragma once

#include "Consts.h"
#include "SysUtils.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

class TByteSource {
public:
    // Up to Count bytes (1 or more) into To: how many were read, 0 only at the end of the source.
    // EReadError "ｽﾄﾘｰﾑからの読み込みｴﾗｰ" when the bytes cannot be read.
    virtual std::size_t ReadSome(std::uint8_t* To, std::size_t Count) = 0;

    // Exactly Count bytes: EReadError when the source ends before.
    void Read(std::uint8_t* To, std::size_t Count)
    {
        while (Count > 0) {
            const std::size_t got = ReadSome(To, Count);
            if (got == 0)
                throw EReadError(Consts::SReadError);
            To += got;
            Count -= got;
        }
    }

protected:
    ~TByteSource() = default;
};

// Bytes in memory, given at most Chunk at a time, as a file system may give a file.
class TMemorySource final : public TByteSource {
public:
    TMemorySource(const std::uint8_t* Data, std::size_t Size, std::size_t Chunk = SIZE_MAX)
        : data_(Data), left_(Size), chunk_(Chunk)
    {
    }

    std::size_t ReadSome(std::uint8_t* To, std::size_t Count) override
    {
        const std::size_t n = std::min({Count, left_, chunk_});
        if (n == 0)
            return 0;
        std::memcpy(To, data_, n);
        data_ += n;
        left_ -= n;
        return n;
    }

private:
    const std::uint8_t* data_;
    std::size_t left_;
    std::size_t chunk_;
};

// A file of a known length read in file order through one buffer that is reused, beginning with
// the bytes at its start that the reader has taken from the source already. What each call asks
// of its caller, said in parentheses, is checked (ZANDREL_ASSERT).
class TBmpStream {
public:
    static constexpr std::size_t DefaultCapacity = std::size_t(64) << 10;
    // The longest Peek has room: a whole colour table, 256 entries of 4 bytes.
    static constexpr std::size_t MinCapacity = 1024;

    // The file of Size bytes whose first HeadBytes bytes (at most MinCapacity) are at Head; the
    // rest is read from Source, where it comes next. EStreamError
    // "ﾒﾓﾘｽﾄﾘｰﾑの拡大中にﾒﾓﾘが足りなくなりました" when the buffer's memory cannot be had.
    TBmpStream(TByteSource& Source, std::size_t Size, const std::uint8_t* Head,
               std::size_t HeadBytes, std::size_t Capacity = DefaultCapacity);

    std::size_t Position() const { return position_; }
    std::size_t Left() const { return size_ - position_; }

    // The next Count bytes (at most the capacity and what is left), without passing them; the
    // pointer holds until the next call. EReadError "ｽﾄﾘｰﾑからの読み込みｴﾗｰ" when the source ends
    // before the file's length or fails, here and in every call that reads.
    const std::uint8_t* Peek(std::size_t Count)
    {
        ZANDREL_ASSERT(Count <= capacity_ && Count <= Left());
        if (end_ - next_ < Count)
            Fill(Count);
        return buffer_.get() + next_;
    }
    // Passes Count bytes (at most what is left), reading those not read yet.
    void Skip(std::size_t Count);
    // Passes the bytes up to Offset (at or past the position, and at most the length).
    void SkipTo(std::size_t Offset)
    {
        ZANDREL_ASSERT(Offset >= position_);
        Skip(Offset - position_);
    }
    // The next Count bytes (at most what is left) into To.
    void Read(std::uint8_t* To, std::size_t Count);

private:
    void Fill(std::size_t Count);

    TByteSource& source_;
    std::size_t size_;
    std::size_t position_; // in the file, of buffer_[next_]
    std::unique_ptr<std::uint8_t[]> buffer_;
    std::size_t capacity_;
    std::size_t next_ = 0, end_ = 0; // the bytes read but not passed
};
