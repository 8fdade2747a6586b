// Exceptions and their messages: the placeholder filled, the fixed texts kept without memory.
#include "BmpBuilder.h"
#include "BmpDecoder.h"
#include "ByteSource.h"
#include "Consts.h"
#include "Graphics.h"
#include "SysUtils.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <utility>

TEST(Format, ReplacesTheOnePlaceholder)
{
    EXPECT_EQ(Format(Consts::SFOpenError, "C:\\a.bmp"), "ﾌｧｲﾙ C:\\a.bmp は開けません");
    EXPECT_EQ(Format(Consts::SFOpenError, ""), "ﾌｧｲﾙ  は開けません");
    EXPECT_EQ(Format(Consts::SInvalidRegType, "TileWallpaper"),
              "'TileWallpaper' のﾃﾞｰﾀ型が不正です");
    // The argument is text, not a format of its own.
    EXPECT_EQ(Format(Consts::SRegGetDataFailed, "%s%d"), "'%s%d' の取得に失敗しました");
    EXPECT_EQ(Format(Consts::SReadError, "x"), "ｽﾄﾘｰﾑからの読み込みｴﾗｰ");
}

// A message is valid UTF-8 whatever the name put into it: an unpaired surrogate of a file name
// (held as its 3-byte form) shows as U+FFFD, the rest as it is.
TEST(Format, ShowsAnUnpairedSurrogateOfTheArgumentAsTheReplacementCharacter)
{
    EXPECT_EQ(Format(Consts::SFOpenError, "C:\\\xED\xA0\x80\xE5\xA3\x81.bmp"),
              "ﾌｧｲﾙ C:\\\xEF\xBF\xBD\xE5\xA3\x81.bmp は開けません");
    EXPECT_EQ(Format(Consts::SInvalidRegType, "\xF0\x9F\x96\xBC"),
              "'\xF0\x9F\x96\xBC' のﾃﾞｰﾀ型が不正です");
}

TEST(Exceptions, AnAllocationFailureIsEOutOfMemoryWithItsFixedText)
{
    try {
        OutOfMemoryError();
    } catch (const EOutOfMemory& e) {
        EXPECT_EQ(e.Message(), "ﾒﾓﾘが足りません");
        // Made and copied without memory: the exceptions point at the text itself.
        const EOutOfMemory copy = e; // NOLINT(performance-unnecessary-copy-initialization)
        EXPECT_EQ(static_cast<const void*>(copy.what()), Consts::SOutOfMemory.Text);
    }
}

// Each fixed text that the class library raises is kept by its address, not copied: the exception
// and every copy of it point at the one text, so that making one needs no memory, and a read error
// is still a read error when memory has run out.
TEST(Exceptions, TheClassLibraryRaisesItsFixedTextsWithoutCopyingThem)
{
    const bmp::Bytes valid = bmp::Rgb24(2, 2, bmp::Pattern);
    bmp::Bytes notBitmap = valid;
    notBitmap[0] = 'G';
    const bmp::Bytes huge = bmp::File(bmp::Info(16384, 16384, 8, bmp::BI_RLE8),
                                      bmp::Bytes(std::size_t(256) * 4, 0), {0, 1});
    const auto load = [](bmp::Bytes file) {
        return [file = std::move(file)] {
            TBitmap bitmap;
            bitmap.LoadFromBytes(file.data(), file.size());
        };
    };
    const struct {
        const char* Name;
        std::function<void()> Raise;
        TResourceString Text;
    } cases[] = {
        {"a file of 5 bytes", load(bmp::Bytes(valid.begin(), valid.begin() + 5)),
         Consts::SReadError},
        {"a source that ends before the bytes asked for",
         [] {
             TMemorySource empty(nullptr, 0);
             std::uint8_t byte = 0;
             empty.Read(&byte, 1);
         },
         Consts::SReadError},
        {"a file that ends before its length",
         [&valid] {
             TMemorySource source(valid.data(), 60);
             DecodeBmp(source, valid.size());
         },
         Consts::SReadError},
        {"no BMP file", load(notBitmap), Consts::SInvalidBitmap},
        {"a picture too large", load(huge), Consts::SOutOfResources},
        {"no memory", [] { OutOfMemoryError(); }, Consts::SOutOfMemory},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        try {
            c.Raise();
            ADD_FAILURE() << "nothing was raised";
        } catch (const Exception& e) {
            EXPECT_STREQ(e.what(), c.Text.Text);
            const Exception copy = e; // NOLINT(performance-unnecessary-copy-initialization)
            EXPECT_EQ(static_cast<const void*>(copy.what()), static_cast<const void*>(e.what()));
        }
    }
}
