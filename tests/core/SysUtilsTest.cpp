// Exceptions and their messages: the placeholder filled, the hierarchy, the fixed texts.
#include "Consts.h"
#include "SysUtils.h"

#include <gtest/gtest.h>

#include <type_traits>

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

// What a handler of the base class catches: Derived is Base, as a public and unambiguous base.
template <class Base, class Derived>
constexpr bool Catches =
    std::is_base_of_v<Base, Derived>&& std::is_convertible_v<const Derived*, const Base*>;

// The hierarchy of the class library, checked by the compiler.
static_assert(Catches<EFilerError, EReadError>);
static_assert(Catches<EStreamError, EReadError>);
static_assert(Catches<EStreamError, EFOpenError>);
static_assert(Catches<EOutOfMemory, EOutOfResources>);
static_assert(Catches<Exception, EInvalidGraphic>);
static_assert(Catches<Exception, ERegistryException>);
static_assert(Catches<Exception, EInvalidOperation>);
static_assert(Catches<Exception, EAbort>);
// A file that cannot be opened is no reading error: a handler of EFilerError lets it pass.
static_assert(!Catches<EFilerError, EFOpenError>);

TEST(Exceptions, AHandlerOfTheBaseClassSeesTheMessage)
{
    try {
        throw EFOpenError(Format(Consts::SFOpenError, "x"));
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "ﾌｧｲﾙ x は開けません");
    }
}

TEST(Exceptions, AnAllocationFailureIsEOutOfMemoryWithItsFixedText)
{
    try {
        OutOfMemoryError();
    } catch (const EOutOfMemory& e) {
        EXPECT_EQ(e.Message(), "ﾒﾓﾘが足りません");
        // Made and copied without memory: the exceptions point at the text itself.
        const EOutOfMemory copy = e;
        EXPECT_EQ(static_cast<const void*>(copy.what()), Consts::SOutOfMemory);
    }
}
