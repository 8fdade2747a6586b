// The form layout text parsed into objects and properties, and read onto controls by name.
#include "FormLayout.h"

#include "SysUtils.h"
#include "WideStrUtils.h"

#include <cstdint>
#include <limits>

namespace {

// ---- The text

struct TToken {
    enum TKind { tkEnd, tkIdent, tkInteger, tkString, tkSymbol };
    TKind Kind = tkEnd;
    std::string Text; // tkIdent, tkString
    std::int64_t Integer = 0;
    char Symbol = 0; // tkSymbol: one of : = [ ] ,
    int Line = 1;

    bool IsIdent(const char* Word) const { return Kind == tkIdent && Text == Word; }
    bool IsSymbol(char C) const { return Kind == tkSymbol && Symbol == C; }
};

bool IsIdentStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

class TParser {
public:
    TParser(const std::string& Text, const std::string& ClassName)
        : text_(Text), className_(ClassName)
    {
        if (text_.compare(0, 3, "\xEF\xBB\xBF") == 0)
            pos_ = 3; // a UTF-8 byte order mark
        Advance();
    }

    TFormObject Layout()
    {
        if (!token_.IsIdent("object"))
            Error(token_.Line, "expected 'object'");
        TFormObject root = Object();
        if (token_.Kind != TToken::tkEnd)
            Error(token_.Line, "text after the last 'end'");
        return root;
    }

private:
    // Each level is a call here, and the reading and the freeing of the objects recurse as well:
    // a bound keeps a text of deep nesting from running out of stack. Far more than any form
    // needs, as only a windowed control holds controls.
    static constexpr int MaxDepth = 64;

    // token_ is 'object'; leaves token_ after the matching 'end'.
    TFormObject Object()
    {
        if (++depth_ > MaxDepth)
            Error(token_.Line, "objects nested more than " + std::to_string(MaxDepth) + " deep");
        TFormObject object;
        object.Line = token_.Line;
        Advance();
        object.Name = ExpectIdent("a component name");
        if (!token_.IsSymbol(':'))
            Error(token_.Line, "expected ':' after the component name");
        Advance();
        object.ClassName = ExpectIdent("a class name");
        for (;;) {
            if (token_.IsIdent("end")) {
                Advance();
                --depth_;
                return object;
            }
            if (token_.IsIdent("object")) {
                object.Children.push_back(Object());
                continue;
            }
            if (token_.Kind != TToken::tkIdent)
                Error(token_.Line, token_.Kind == TToken::tkEnd ? "'end' missing for " + object.Name
                                                                : "expected a property name");
            TFormProperty property;
            property.Line = token_.Line;
            property.Name = token_.Text;
            Advance();
            if (!token_.IsSymbol('='))
                Error(token_.Line, "expected '=' after " + property.Name);
            Advance();
            property.Value = Value();
            object.Properties.push_back(std::move(property));
        }
    }

    TFormValue Value()
    {
        TFormValue value;
        switch (token_.Kind) {
        case TToken::tkInteger:
            if (token_.Integer < std::numeric_limits<std::int32_t>::min() ||
                token_.Integer > std::numeric_limits<std::int32_t>::max())
                Error(token_.Line, "integer out of range");
            value.Kind = TFormValue::vaInteger;
            value.Integer = std::int32_t(token_.Integer);
            break;
        case TToken::tkString:
            value.Kind = TFormValue::vaString;
            value.Text = token_.Text;
            break;
        case TToken::tkIdent:
            value.Kind = TFormValue::vaIdent;
            value.Text = token_.Text;
            break;
        default:
            if (!token_.IsSymbol('['))
                Error(token_.Line, "expected a value");
            value.Kind = TFormValue::vaSet;
            Advance();
            while (!token_.IsSymbol(']')) {
                if (!value.Items.empty()) {
                    if (!token_.IsSymbol(','))
                        Error(token_.Line, "expected ',' or ']' in a set");
                    Advance();
                }
                value.Items.push_back(ExpectIdent("a set element"));
            }
            break;
        }
        Advance();
        return value;
    }

    std::string ExpectIdent(const char* What)
    {
        if (token_.Kind != TToken::tkIdent)
            Error(token_.Line, std::string("expected ") + What);
        std::string text = token_.Text;
        Advance();
        return text;
    }

    void Advance()
    {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' ||
                                       text_[pos_] == '\r' || text_[pos_] == '\n')) {
            if (text_[pos_] == '\n')
                ++line_;
            ++pos_;
        }
        token_ = TToken{};
        token_.Line = line_;
        if (pos_ == text_.size())
            return;
        const char c = text_[pos_];
        if (IsIdentStart(c)) {
            // A dotted name, Font.Name, is one identifier.
            const std::size_t start = pos_;
            while (pos_ < text_.size() &&
                   (IsIdentStart(text_[pos_]) || IsDigit(text_[pos_]) || text_[pos_] == '.'))
                ++pos_;
            token_.Kind = TToken::tkIdent;
            token_.Text = text_.substr(start, pos_ - start);
        } else if (IsDigit(c) ||
                   (c == '-' && pos_ + 1 < text_.size() && IsDigit(text_[pos_ + 1]))) {
            const bool negative = c == '-';
            if (negative)
                ++pos_;
            std::int64_t magnitude = 0;
            while (pos_ < text_.size() && IsDigit(text_[pos_])) {
                // Anything beyond 32 bits is refused later; stop counting well before 64.
                if (magnitude <= (std::int64_t(1) << 40))
                    magnitude = magnitude * 10 + (text_[pos_] - '0');
                ++pos_;
            }
            token_.Kind = TToken::tkInteger;
            token_.Integer = negative ? -magnitude : magnitude;
        } else if (c == '\'') {
            ++pos_;
            std::string text;
            for (;;) {
                if (pos_ == text_.size() || text_[pos_] == '\n' || text_[pos_] == '\r')
                    Error(line_, "string not closed on its line");
                if (text_[pos_] == '\'') {
                    if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '\'') {
                        text += '\'';
                        pos_ += 2;
                        continue;
                    }
                    ++pos_;
                    break;
                }
                text += text_[pos_++];
            }
            token_.Kind = TToken::tkString;
            token_.Text = std::move(text);
        } else if (c == ':' || c == '=' || c == '[' || c == ']' || c == ',') {
            ++pos_;
            token_.Kind = TToken::tkSymbol;
            token_.Symbol = c;
        } else {
            Error(line_, "unexpected " + CharacterAt(pos_));
        }
    }

    // The character at Pos as a message shows it: a visible one in quotes, a whole UTF-8 sequence
    // included; any other byte (a control character, a byte that starts no UTF-8 character) by its
    // value, so that the message stays valid UTF-8 and has no NUL to cut it short.
    std::string CharacterAt(std::size_t Pos) const
    {
        const unsigned char lead = static_cast<unsigned char>(text_[Pos]);
        const std::size_t length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        const std::string sequence = text_.substr(Pos, length);
        const bool visible = lead < 0x80
                                 ? lead > ' ' && lead != 0x7F
                                 : sequence.size() == length && ValidUTF8(sequence) == sequence;
        if (visible)
            return "character '" + sequence + "'";
        const char digits[] = "0123456789ABCDEF";
        return std::string("byte 0x") + digits[lead >> 4] + digits[lead & 0xF];
    }

    [[noreturn]] void Error(int Line, const std::string& Problem) const
    {
        LayoutError(className_, Line, Problem);
    }

    const std::string& text_;
    const std::string& className_;
    std::size_t pos_ = 0;
    int line_ = 1;
    int depth_ = 0; // of the objects open at token_
    TToken token_;
};

// ---- Names the values may use

struct TNamedValue {
    const char* Name;
    std::int32_t Value;
};

// COLORREFs (0x00BBGGRR), and system colours: 0x80000000 | the COLOR_xxx index that GetSysColor
// takes (ColorToRGB looks it up when the colour is used).
const TNamedValue ColourNames[] = {
    {"clBlack", 0x000000},
    {"clMaroon", 0x000080},
    {"clGreen", 0x008000},
    {"clOlive", 0x008080},
    {"clNavy", 0x800000},
    {"clPurple", 0x800080},
    {"clTeal", 0x808000},
    {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},
    {"clLime", 0x00FF00},
    {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},
    {"clFuchsia", 0xFF00FF},
    {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF},
    {"clBackground", clBackground},       // COLOR_BACKGROUND, 1
    {"clWindow", TColor(0x80000005)},     // COLOR_WINDOW
    {"clWindowText", TColor(0x80000008)}, // COLOR_WINDOWTEXT
    {"clBtnFace", clBtnFace},             // COLOR_BTNFACE, 15
};

// The character sets of a LOGFONT's lfCharSet, by the names of their constants.
const TNamedValue CharsetNames[] = {
    {"ANSI_CHARSET", 0},          {"DEFAULT_CHARSET", 1},   {"SYMBOL_CHARSET", 2},
    {"SHIFTJIS_CHARSET", 128},    {"HANGEUL_CHARSET", 129}, {"GB2312_CHARSET", 134},
    {"CHINESEBIG5_CHARSET", 136}, {"OEM_CHARSET", 255},
};

// An integer, or the identifier of one of the named values.
template <std::size_t N>
std::int32_t NamedValue(const TFormReader& Reader, const TFormProperty& Property,
                        const TNamedValue (&Names)[N], const char* What)
{
    if (Property.Value.Kind == TFormValue::vaInteger)
        return Property.Value.Integer;
    const std::string& name = Reader.Ident(Property);
    for (const TNamedValue& entry : Names)
        if (name == entry.Name)
            return entry.Value;
    Reader.Error(Property, std::string("unknown ") + What + " " + name);
}

const char* KindName(TFormValue::TKind Kind)
{
    switch (Kind) {
    case TFormValue::vaInteger: return "an integer";
    case TFormValue::vaString: return "a string";
    case TFormValue::vaIdent: return "an identifier";
    case TFormValue::vaSet: return "a set";
    }
    return "a value";
}

} // namespace

TFormObject ParseFormLayout(const std::string& Text, const std::string& ClassName)
{
    TFormObject root = TParser(Text, ClassName).Layout();
    if (root.ClassName != ClassName)
        LayoutError(ClassName, root.Line, "it is the layout of " + root.ClassName);
    return root;
}

void LayoutError(const std::string& ClassName, int Line, const std::string& Problem)
{
    throw EReadError(ClassName + " layout, line " + std::to_string(Line) + ": " + Problem);
}

// ---- TFormReader

const TFormValue& TFormReader::Value(const TFormProperty& Property, TFormValue::TKind Kind) const
{
    if (Property.Value.Kind != Kind)
        Error(Property,
              std::string("expected ") + KindName(Kind) + ", not " + KindName(Property.Value.Kind));
    return Property.Value;
}

TColor TFormReader::Color(const TFormProperty& Property) const
{
    return NamedValue(*this, Property, ColourNames, "colour");
}

int TFormReader::Charset(const TFormProperty& Property) const
{
    return NamedValue(*this, Property, CharsetNames, "character set");
}

TNotifyEvent TFormReader::NotifyEvent(const TFormProperty& Property) const
{
    return Event(Property, &TPublishedMethod::NotifyEvent, "(TObject* Sender)");
}

TKeyEvent TFormReader::KeyEvent(const TFormProperty& Property) const
{
    return Event(Property, &TPublishedMethod::KeyEvent,
                 "(TObject* Sender, WORD& Key, TShiftState)");
}

template <class TEvent>
TEvent TFormReader::Event(const TFormProperty& Property,
                          TEvent (*TPublishedMethod::*Bind)(TComponent*),
                          const char* Signature) const
{
    const std::string& name = Ident(Property);
    for (const TPublishedMethod& method : class_.Methods)
        if (name == method.Name) {
            if (!(method.*Bind))
                Error(Property, name + " does not take " + Signature);
            return (method.*Bind)(root_);
        }
    Error(Property, std::string("no published method ") + name + " in " + class_.ClassName);
}

void TFormReader::Error(const TFormProperty& Property, const std::string& Problem) const
{
    Error(Property.Line, objectName_ + "." + Property.Name + ": " + Problem);
}

void TFormReader::UnknownProperty(const TFormProperty& Property) const
{
    Error(Property, "unknown property");
}

void TFormReader::Error(int Line, const std::string& Problem) const
{
    LayoutError(class_.ClassName, Line, Problem);
}
