// Where the bytes of a file come from, in file order: a file read as a stream (Platform's
// TFileReader), or bytes in memory. Portable.
#pragma once

#include "Consts.h"
#include "SysUtils.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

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
