// Exceptions and their messages: the placeholder filled, the fixed texts.
#include "Consts.h"
#include "SysUtils.h"

#include <gtest/gtest.h>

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
        EXPECT_EQ(static_cast<const void*>(copy.what()), Consts::SOutOfMemory);
    }
}
