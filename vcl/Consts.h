// The class library's message texts, those of its Japanese edition, as UTF-8. The half-width
// katakana are part of the texts.
#pragma once

#include <cstddef>

// A text of the class library's own, made only from a string literal, which lasts as long as the
// program: only its address is kept. Exception takes one without memory (SysUtils.h), so raising a
// fixed message needs none, however little is left; a message that Format builds from one with
// its argument is a string of its own.
struct TResourceString {
    template <std::size_t N>
    explicit constexpr TResourceString(const char (&Literal)[N]) : Text(Literal)
    {
    }
    const char* Text;
};

namespace Consts {

inline constexpr TResourceString SFOpenError{"ﾌｧｲﾙ %s は開けません"};
inline constexpr TResourceString SReadError{"ｽﾄﾘｰﾑからの読み込みｴﾗｰ"};
inline constexpr TResourceString SMemoryStreamError{"ﾒﾓﾘｽﾄﾘｰﾑの拡大中にﾒﾓﾘが足りなくなりました"};
inline constexpr TResourceString SInvalidBitmap{"ﾋﾞｯﾄﾏｯﾌﾟｲﾒｰｼﾞが不正です"};
inline constexpr TResourceString SOutOfMemory{"ﾒﾓﾘが足りません"};
inline constexpr TResourceString SOutOfResources{"ｼｽﾃﾑ ﾘｿｰｽが足りません"};
inline constexpr TResourceString SNoCanvasHandle{"Canvas に対する描画ができません"};
inline constexpr TResourceString SInvalidRegType{"'%s' のﾃﾞｰﾀ型が不正です"};
inline constexpr TResourceString SRegGetDataFailed{"'%s' の取得に失敗しました"};
inline constexpr TResourceString SResNotFound{"%s ﾘｿｰｽが見つかりません"};

} // namespace Consts
