// The class library's message texts, those of its Japanese edition, as UTF-8. The half-width
// katakana are part of the texts.
#pragma once

namespace Consts {

inline constexpr char SFOpenError[] = "ﾌｧｲﾙ %s は開けません";
inline constexpr char SReadError[] = "ｽﾄﾘｰﾑからの読み込みｴﾗｰ";
inline constexpr char SMemoryStreamError[] = "ﾒﾓﾘｽﾄﾘｰﾑの拡大中にﾒﾓﾘが足りなくなりました";
inline constexpr char SInvalidBitmap[] = "ﾋﾞｯﾄﾏｯﾌﾟｲﾒｰｼﾞが不正です";
inline constexpr char SOutOfMemory[] = "ﾒﾓﾘが足りません";
inline constexpr char SOutOfResources[] = "ｼｽﾃﾑ ﾘｿｰｽが足りません";
inline constexpr char SNoCanvasHandle[] = "Canvas に対する描画ができません";
inline constexpr char SInvalidRegType[] = "'%s' のﾃﾞｰﾀ型が不正です";
inline constexpr char SRegGetDataFailed[] = "'%s' の取得に失敗しました";
inline constexpr char SResNotFound[] = "%s ﾘｿｰｽが見つかりません";

} // namespace Consts
