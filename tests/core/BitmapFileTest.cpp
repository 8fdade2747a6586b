// TBitmap::LoadFromFile on real files: the order in which its steps refuse a file, and that a
// file claiming a huge picture is refused from its headers alone.
#include "BmpBuilder.h"
#include "BmpDecoder.h"
#include "Graphics.h"
#include "Outcome.h"
#include "Platform.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

namespace {

using bmp::BI_RLE8;
using bmp::Bytes;
using bmp::File;
using bmp::Info;
using F = TBmpFault;

Bytes Table256() { return Bytes(std::size_t(256) * 4, 0x40); }

const char* FaultNameOf(const std::optional<TBmpFault>& fault)
{
    return fault ? FaultName(*fault) : "no fault";
}

enum class Where { File, Missing, Folder };

struct OrderCase {
    const char* Name;
    Bytes Head;           // the file's first bytes
    std::uint64_t Length; // its length, zeros after Head; 0: Head's own
    Outcome Expected;
    std::optional<TBmpFault> Fault = {}; // why the decoder refuses it
    Where Kind = Where::File;
};

std::vector<OrderCase> OrderCases()
{
    const Bytes valid = bmp::Rgb24(3, 2, bmp::Pattern);
    const Bytes jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1};
    Bytes header108 = valid;
    header108[14] = 108;
    // 16384 × 16384 pixels: 1 GiB as a picture, 256 MiB of 8-bit pixels in the file.
    const Bytes huge8 = File(Info(16384, 16384, 8), Table256(), {});
    Bytes hugeRle = File(Info(16384, 16384, 8, BI_RLE8), Table256(), {});
    for (int i = 0; i < 300; ++i)
        hugeRle.push_back(std::uint8_t(i * 151 + 7)); // whatever follows the header
    const std::uint64_t tooLong = BmpMaxFileBytes + 1;
    const std::uint64_t longest = BmpMaxFileBytes - 1;
    return {
        {"Missing", {}, 0, Outcome::OpenError, {}, Where::Missing},
        {"Folder", {}, 0, Outcome::OpenError, {}, Where::Folder},
        {"Empty", {}, 0, Outcome::Decodes},
        {"FiveBytes", {'B', 'M', 0, 0, 0}, 0, Outcome::ReadError},
        {"ThirteenBytes", Bytes(valid.begin(), valid.begin() + 13), 0, Outcome::ReadError},
        {"Jpeg", jpeg, 0, Outcome::InvalidGraphic, F::NotBitmap},
        {"FileHeaderAlone", Bytes(valid.begin(), valid.begin() + 14), 0, Outcome::InvalidGraphic,
         F::TruncatedHeader},
        // Past the largest file read: the file header first, then the length.
        {"TooLongAndNoBitmap", jpeg, tooLong, Outcome::InvalidGraphic, F::NotBitmap},
        {"TooLongBitmap", valid, tooLong, Outcome::StreamError},
        {"TooLongWithA108ByteHeader", header108, tooLong, Outcome::StreamError},
        {"TooLongClaimingAHugePicture", huge8, tooLong, Outcome::StreamError},
        // Then the headers, whatever the file holds after them.
        {"A108ByteHeader", header108, 0, Outcome::InvalidGraphic, F::UnsupportedHeader},
        {"HugeRlePicture", hugeRle, 0, Outcome::OutOfResources},
        {"HugeRlePictureWithItsTableCutShort", Bytes(hugeRle.begin(), hugeRle.begin() + 200), 0,
         Outcome::InvalidGraphic, F::TruncatedTable},
        {"HugePictureWithItsPixelsMissing", huge8, 0, Outcome::InvalidGraphic, F::TruncatedPixels},
        // 320 MiB less a byte, all its pixels there: the one read that could be made would be of
        // the headers.
        {"HugePictureAtTheLongestFile", huge8, longest, Outcome::OutOfResources},
        {"Valid", valid, 0, Outcome::Decodes},
    };
}

} // namespace

TEST(TBitmapLoadFromFile, RefusesAFileAtTheFirstStepThatCan)
{
    const TempFolder folder;
    const Bytes before = bmp::Rgb24(3, 2, bmp::Pattern);
    for (const OrderCase& c : OrderCases()) {
        SCOPED_TRACE(c.Name);
        std::string path;
        switch (c.Kind) {
        case Where::File:
            path = folder.Write(std::string(c.Name) + ".bmp", c.Head, c.Length);
            break;
        case Where::Missing: path = folder.Path("missing.bmp"); break;
        case Where::Folder: path = folder.Path(); break;
        }
        // Twice: the file is closed again after the first, which a file opened with no sharing
        // shows on Windows.
        for (int pass = 0; pass < 2; ++pass) {
            TBitmap bitmap;
            bitmap.LoadFromBytes(before.data(), before.size());
            std::optional<TBmpFault> fault;
            const auto load = [&] {
                try {
                    bitmap.LoadFromFile(path);
                } catch (const EInvalidBitmap& e) {
                    fault = e.Fault();
                    throw;
                }
            };
            EXPECT_STREQ(NameOf(OutcomeOf(load, path)), NameOf(c.Expected));
            EXPECT_STREQ(FaultNameOf(fault), FaultNameOf(c.Fault));
            if (c.Expected != Outcome::Decodes) {
                // A bitmap that fails to load keeps its picture.
                EXPECT_EQ(bitmap.Width(), 3);
                EXPECT_EQ(bitmap.Height(), 2);
            }
        }
    }
}

TEST(TBitmapLoadFromFile, GivesThePictureThatTheBytesDecodeTo)
{
    const TempFolder folder;
    const Bytes file = bmp::Rgb24(5, 3, bmp::Pattern);
    TBitmap loaded;
    loaded.LoadFromFile(folder.Write("picture.bmp", file));
    EXPECT_EQ(loaded.Width(), 5);
    EXPECT_EQ(loaded.Height(), 3);
    TBitmap decoded;
    decoded.LoadFromBytes(file.data(), file.size());
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(loaded.Picture()->At(x, y), decoded.Picture()->At(x, y));

    // An empty file empties the bitmap.
    loaded.LoadFromFile(folder.Write("empty.bmp", {}));
    EXPECT_EQ(loaded.Width(), 0);
    EXPECT_EQ(loaded.Height(), 0);
    EXPECT_EQ(loaded.Picture(), nullptr);
}

#if !defined(_WIN32)
// A FIFO with no writer, which a plain open for reading waits on for ever: refused at once, as
// anything but a regular file is. Natively only: Windows has no FIFOs among its files.
TEST(TBitmapLoadFromFile, AFifoCannotBeOpened)
{
    const TempFolder folder;
    const std::string path = folder.Path("fifo.bmp");
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    TBitmap bitmap;
    EXPECT_STREQ(NameOf(OutcomeOf([&] { bitmap.LoadFromFile(path); }, path)),
                 NameOf(Outcome::OpenError));
}
#endif
