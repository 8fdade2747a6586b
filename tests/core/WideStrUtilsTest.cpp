// The program's text and UTF-16: every conversion both ways, and bytes that are not WTF-8.
#include "WideStrUtils.h"

#include <gtest/gtest.h>

#include <string>

using namespace std::string_literals;

namespace {

// Text that UTF-16 may hold, as the program holds it and as a message shows it. The UTF-8 is
// written out byte by byte, so that the table does not rest on the compiler's own encoding.
struct RoundTrip {
    const char* name;
    std::u16string wide;
    std::string wtf8;
    std::string shown; // ValidUTF8(wtf8)
};

const RoundTrip RoundTrips[] = {
    {"empty", u"", "", ""},
    {"ASCII", u"C:\\Pictures\\w.bmp", "C:\\Pictures\\w.bmp", "C:\\Pictures\\w.bmp"},
    {"NUL inside", u"a\0b"s, "a\0b"s, "a\0b"s},
    {"2 bytes: U+0080, e acute, U+07FF", u"\x0080\x00E9\x07FF", "\xC2\x80\xC3\xA9\xDF\xBF",
     "\xC2\x80\xC3\xA9\xDF\xBF"},
    {"3 bytes: U+0800, kanji, half-width katakana", u"\x0800\x58C1\xFF83",
     "\xE0\xA0\x80\xE5\xA3\x81\xEF\xBE\x83", "\xE0\xA0\x80\xE5\xA3\x81\xEF\xBE\x83"},
    {"3 bytes next to the surrogates: U+D7FF, U+E000, U+FFFF", u"\xD7FF\xE000\xFFFF",
     "\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBF", "\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBF"},
    {"4 bytes: U+10000", u"\xD800\xDC00", "\xF0\x90\x80\x80", "\xF0\x90\x80\x80"},
    {"4 bytes: U+1F5BC, a pair", u"\xD83D\xDDBC", "\xF0\x9F\x96\xBC", "\xF0\x9F\x96\xBC"},
    {"4 bytes: U+10FFFF", u"\xDBFF\xDFFF", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
    {"Cyrillic, CJK and U+1F5BC in a path",
     u"C:\\\x041E\x0431\x043E\x0438 \x58C1\x7D19 \xD83D\xDDBC.bmp",
     "C:\\\xD0\x9E\xD0\xB1\xD0\xBE\xD0\xB8 \xE5\xA3\x81\xE7\xB4\x99 \xF0\x9F\x96\xBC.bmp",
     "C:\\\xD0\x9E\xD0\xB1\xD0\xBE\xD0\xB8 \xE5\xA3\x81\xE7\xB4\x99 \xF0\x9F\x96\xBC.bmp"},
    {"lone high surrogate", u"a\xD800z", "a\xED\xA0\x80z", "a\xEF\xBF\xBDz"},
    {"lone high surrogate at the end", u"a\xDBFF", "a\xED\xAF\xBF", "a\xEF\xBF\xBD"},
    {"lone low surrogate", u"\xDC00z", "\xED\xB0\x80z", "\xEF\xBF\xBDz"},
    {"lone low surrogate, the last", u"\xDFFF", "\xED\xBF\xBF", "\xEF\xBF\xBD"},
    {"a low before a high: no pair", u"\xDC00\xD800", "\xED\xB0\x80\xED\xA0\x80",
     "\xEF\xBF\xBD\xEF\xBF\xBD"},
    {"a high, a character, then a low: no pair", u"\xD800x\xDC00", "\xED\xA0\x80x\xED\xB0\x80",
     "\xEF\xBF\xBDx\xEF\xBF\xBD"},
    {"a lone high before a pair", u"\xD800\xD83D\xDDBC", "\xED\xA0\x80\xF0\x9F\x96\xBC",
     "\xEF\xBF\xBD\xF0\x9F\x96\xBC"},
    {"a pair before a lone low", u"\xD83D\xDDBC\xDDBC", "\xF0\x9F\x96\xBC\xED\xB6\xBC",
     "\xF0\x9F\x96\xBC\xEF\xBF\xBD"},
    {"two lone highs", u"\xD83D\xD83D", "\xED\xA0\xBD\xED\xA0\xBD", "\xEF\xBF\xBD\xEF\xBF\xBD"},
};

TEST(WideStrUtils, ConvertsEveryRowBothWaysAndShowsItAsValidUTF8)
{
    for (const RoundTrip& row : RoundTrips) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(UTF8Encode(row.wide), row.wtf8);
        EXPECT_EQ(UTF8Decode(row.wtf8), row.wide);
        EXPECT_EQ(ValidUTF8(row.wtf8), row.shown);
    }
}

// Every single unit, each surrogate included, comes back as it was, also between other text.
TEST(WideStrUtils, EverySixteenBitUnitSurvivesTheRoundTrip)
{
    for (char32_t unit = 0; unit <= 0xFFFF; ++unit) {
        const std::u16string text = u"a"s + char16_t(unit) + u"z";
        if (UTF8Decode(UTF8Encode(text)) != text) {
            ADD_FAILURE() << "unit " << std::hex << unsigned(unit) << " did not come back";
            break;
        }
    }
}

// Bytes that are not WTF-8: one U+FFFD for each maximal part of a broken sequence, and the byte
// that broke it read afresh.
struct Malformed {
    const char* name;
    std::string bytes;
    std::u16string wide;
};

const Malformed MalformedRows[] = {
    {"a continuation byte alone", "a\x80z", u"a\xFFFDz"},
    {"a lead byte at the end", "a\xE5", u"a\xFFFD"},
    {"3-byte sequence cut after two", "\xE5\xA3z", u"\xFFFDz"},
    {"4-byte sequence cut after three", "\xF0\x9F\x96", u"\xFFFD"},
    {"a lead byte before another", "\xC3\xC3\xA9", u"\xFFFD\x00E9"},
    {"overlong 2-byte form of '/'", "\xC0\xAF", u"\xFFFD\xFFFD"},
    {"overlong 3-byte form", "\xE0\x80\xAF", u"\xFFFD\xFFFD\xFFFD"},
    {"overlong 4-byte form", "\xF0\x8F\xBF\xBF", u"\xFFFD\xFFFD\xFFFD\xFFFD"},
    {"above U+10FFFF", "\xF4\x90\x80\x80", u"\xFFFD\xFFFD\xFFFD\xFFFD"},
    {"F5 and FF", "\xF5\xFF", u"\xFFFD\xFFFD"},
    // The two 3-byte forms of a pair read as the pair itself: the same name as its 4-byte form.
    {"a pair written as two surrogate forms", "\xED\xA0\xBD\xED\xB6\xBC", u"\xD83D\xDDBC"},
};

TEST(WideStrUtils, DecodesBytesThatAreNotWTF8WithReplacementCharacters)
{
    for (const Malformed& row : MalformedRows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(UTF8Decode(row.bytes), row.wide);
        // What a message shows is what the decoding named, as UTF-8.
        EXPECT_EQ(ValidUTF8(row.bytes), UTF8Encode(row.wide));
    }
}

} // namespace
