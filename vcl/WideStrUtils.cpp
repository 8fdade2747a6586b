// The program's text (WTF-8) and UTF-16: conversions both ways, and the text a message shows.
#include "WideStrUtils.h"

namespace {

constexpr char32_t ReplacementCharacter = 0xFFFD;

bool IsHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
bool IsSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDFFF; }

void AppendUTF8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// Unpaired surrogates as their 3-byte form (WTF-8), or as U+FFFD when the text must be UTF-8.
std::string Encode(std::u16string_view s, bool replaceUnpaired)
{
    std::string out;
    out.reserve(s.size() * 3);
    for (std::size_t i = 0; i < s.size(); ++i) {
        char32_t c = s[i];
        if (IsHighSurrogate(c) && i + 1 < s.size() && IsLowSurrogate(s[i + 1])) {
            c = 0x10000 + ((c - 0xD800) << 10) + (char32_t(s[i + 1]) - 0xDC00);
            ++i;
        } else if (IsSurrogate(c) && replaceUnpaired) {
            c = ReplacementCharacter;
        }
        AppendUTF8(out, c);
    }
    return out;
}

// The character at s[i], or a surrogate's number from its 3-byte form; advances i past it. A
// sequence that breaks off is one U+FFFD, and the byte that broke it starts the next sequence.
char32_t NextCharacter(std::string_view s, std::size_t& i)
{
    const unsigned char lead = static_cast<unsigned char>(s[i++]);
    if (lead < 0x80)
        return lead;
    int continuations;
    char32_t c;
    // The range of the first continuation byte keeps out overlong forms and numbers above
    // U+10FFFF. After ED it is not narrowed to 80..9F: ED A0..BF are the surrogates' forms.
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        continuations = 1;
        c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        continuations = 2;
        c = lead & 0x0F;
        if (lead == 0xE0)
            low = 0xA0;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        continuations = 3;
        c = lead & 0x07;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F;
    } else {
        return ReplacementCharacter; // a continuation byte without a lead, C0, C1, F5..FF
    }
    for (int k = 0; k < continuations; ++k, low = 0x80, high = 0xBF) {
        if (i == s.size())
            return ReplacementCharacter;
        const unsigned char next = static_cast<unsigned char>(s[i]);
        if (next < low || next > high)
            return ReplacementCharacter;
        c = (c << 6) | (next & 0x3F);
        ++i;
    }
    return c;
}

} // namespace

std::string UTF8Encode(std::u16string_view S) { return Encode(S, false); }

std::u16string UTF8Decode(std::string_view S)
{
    std::u16string out;
    out.reserve(S.size());
    for (std::size_t i = 0; i < S.size();) {
        const char32_t c = NextCharacter(S, i);
        if (c < 0x10000) {
            out += char16_t(c);
        } else {
            out += char16_t(0xD800 + ((c - 0x10000) >> 10));
            out += char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
    }
    return out;
}

std::string ValidUTF8(std::string_view S) { return Encode(UTF8Decode(S), true); }
