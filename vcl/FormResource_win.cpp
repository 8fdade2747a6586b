// The form resource: the layout text parsed, found in the program's resources, read onto a form.
#include "FormResource_win.h"

#include "Consts.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "SysUtils.h"

#include <windows.h>

#include <cstdint>
#include <limits>

namespace {

// ---- The text

struct TToken {
    enum TKind { tkEnd, tkIdent, tkInteger, tkString, tkSymbol };
    TKind Kind = tkEnd;
    std::string Text;       // tkIdent, tkString
    std::int64_t Integer = 0;
    char Symbol = 0;        // tkSymbol: one of : = [ ] ,
    int Line = 1;

    bool IsIdent(const char* Word) const { return Kind == tkIdent && Text == Word; }
    bool IsSymbol(char C) const { return Kind == tkSymbol && Symbol == C; }
};

bool IsIdentStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

class TParser {
public:
    TParser(const std::string& Text, const std::string& Source) : text_(Text), source_(Source)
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
    // token_ is 'object'; leaves token_ after the matching 'end'.
    TFormObject Object()
    {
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
                return object;
            }
            if (token_.IsIdent("object")) {
                object.Children.push_back(Object());
                continue;
            }
            if (token_.Kind != TToken::tkIdent)
                Error(token_.Line, token_.Kind == TToken::tkEnd
                                       ? "'end' missing for " + object.Name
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
        } else if (IsDigit(c) || (c == '-' && pos_ + 1 < text_.size() && IsDigit(text_[pos_ + 1]))) {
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
            Error(line_, std::string("unexpected character '") + c + "'");
        }
    }

    [[noreturn]] void Error(int Line, const std::string& Problem) const
    {
        throw EReadError(source_ + ", line " + std::to_string(Line) + ": " + Problem);
    }

    const std::string& text_;
    std::string source_;
    std::size_t pos_ = 0;
    int line_ = 1;
    TToken token_;
};

// ---- Names the layout may use

// The classes a layout can create, by name.
struct TRegisteredClass {
    const char* Name;
    TControl* (*Create)(TComponent* Owner);
};

const TRegisteredClass RegisteredClasses[] = {
    {"TImage", [](TComponent* Owner) -> TControl* { return new TImage(Owner); }},
};

struct TNamedValue {
    const char* Name;
    std::int32_t Value;
};

// COLORREFs (0x00BBGGRR) and system colours (0x80000000 | COLOR_xxx).
const TNamedValue ColourNames[] = {
    {"clBlack", 0x000000},   {"clMaroon", 0x000080}, {"clGreen", 0x008000},
    {"clOlive", 0x008080},   {"clNavy", 0x800000},   {"clPurple", 0x800080},
    {"clTeal", 0x808000},    {"clGray", 0x808080},   {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},     {"clLime", 0x00FF00},   {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},    {"clFuchsia", 0xFF00FF}, {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF},
    {"clBackground", std::int32_t(0x80000000u | COLOR_BACKGROUND)},
    {"clWindow", std::int32_t(0x80000000u | COLOR_WINDOW)},
    {"clWindowText", std::int32_t(0x80000000u | COLOR_WINDOWTEXT)},
    {"clBtnFace", std::int32_t(0x80000000u | COLOR_BTNFACE)},
};

const TNamedValue CharsetNames[] = {
    {"ANSI_CHARSET", ANSI_CHARSET},         {"DEFAULT_CHARSET", DEFAULT_CHARSET},
    {"SYMBOL_CHARSET", SYMBOL_CHARSET},     {"SHIFTJIS_CHARSET", SHIFTJIS_CHARSET},
    {"HANGEUL_CHARSET", HANGEUL_CHARSET},   {"GB2312_CHARSET", GB2312_CHARSET},
    {"CHINESEBIG5_CHARSET", CHINESEBIG5_CHARSET}, {"OEM_CHARSET", OEM_CHARSET},
};

template <std::size_t N>
const TNamedValue* FindName(const TNamedValue (&Table)[N], const std::string& Name)
{
    for (const TNamedValue& entry : Table)
        if (Name == entry.Name)
            return &entry;
    return nullptr;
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

TFormObject ParseFormLayout(const std::string& Text)
{
    return TParser(Text, "form layout").Layout();
}

std::string LoadFormResource(const std::string& ClassName)
{
    const HMODULE module = GetModuleHandleA(nullptr);
    // Resource names are looked up without regard to case.
    const HRSRC info = FindResourceA(module, ClassName.c_str(), RT_RCDATA);
    const HGLOBAL data = info ? LoadResource(module, info) : nullptr;
    const void* bytes = data ? LockResource(data) : nullptr;
    if (!bytes)
        throw EResNotFound(Format(Consts::SResNotFound, ClassName));
    return std::string(static_cast<const char*>(bytes), SizeofResource(module, info));
}

void ReadForm(TForm* Form, const TPublishedClass& Class, const std::string& Text)
{
    const TFormObject root = TParser(Text, std::string(Class.ClassName) + " layout").Layout();
    if (root.ClassName != Class.ClassName)
        throw EReadError(std::string(Class.ClassName) + " layout, line " +
                         std::to_string(root.Line) + ": it is the layout of " + root.ClassName);
    TFormReader reader(Form, Class);
    reader.ReadObject(Form, root);
}

// ---- TFormReader

void TFormReader::ReadObject(TControl* Control, const TFormObject& Object)
{
    objectName_ = Object.Name;
    Control->SetName(Object.Name);
    for (const TFormProperty& property : Object.Properties)
        Control->ReadProperty(*this, property);

    for (const TFormObject& child : Object.Children) {
        objectName_ = Object.Name;
        auto* parent = dynamic_cast<TWinControl*>(Control);
        if (!parent)
            Error(child.Line, "a " + Object.ClassName + " cannot hold controls");
        if (child.Name == root_->Name() || root_->FindComponent(child.Name))
            Error(child.Line, "a second component named " + child.Name);
        const TRegisteredClass* registered = nullptr;
        for (const TRegisteredClass& c : RegisteredClasses)
            if (child.ClassName == c.Name)
                registered = &c;
        if (!registered)
            Error(child.Line, "unknown class " + child.ClassName);

        // The form owns every control of its layout, and destroys it if the reading fails.
        TControl* control = registered->Create(root_);
        control->SetName(child.Name);
        control->SetParent(parent);
        for (const TPublishedField& field : class_.Fields)
            if (child.Name == field.Name && !field.Bind(root_, control))
                Error(child.Line, "the field " + child.Name + " is not a " + child.ClassName);
        ReadObject(control, child);
    }
    objectName_ = Object.Name;
}

std::int32_t TFormReader::Integer(const TFormProperty& Property) const
{
    if (Property.Value.Kind != TFormValue::vaInteger)
        Error(Property, std::string("expected an integer, not ") + KindName(Property.Value.Kind));
    return Property.Value.Integer;
}

const std::string& TFormReader::String(const TFormProperty& Property) const
{
    if (Property.Value.Kind != TFormValue::vaString)
        Error(Property, std::string("expected a string, not ") + KindName(Property.Value.Kind));
    return Property.Value.Text;
}

const std::string& TFormReader::Ident(const TFormProperty& Property) const
{
    if (Property.Value.Kind != TFormValue::vaIdent)
        Error(Property,
              std::string("expected an identifier, not ") + KindName(Property.Value.Kind));
    return Property.Value.Text;
}

const std::vector<std::string>& TFormReader::Set(const TFormProperty& Property) const
{
    if (Property.Value.Kind != TFormValue::vaSet)
        Error(Property, std::string("expected a set, not ") + KindName(Property.Value.Kind));
    return Property.Value.Items;
}

TColor TFormReader::Color(const TFormProperty& Property) const
{
    if (Property.Value.Kind == TFormValue::vaInteger)
        return Property.Value.Integer;
    const TNamedValue* colour = FindName(ColourNames, Ident(Property));
    if (!colour)
        Error(Property, "unknown colour " + Property.Value.Text);
    return colour->Value;
}

int TFormReader::Charset(const TFormProperty& Property) const
{
    if (Property.Value.Kind == TFormValue::vaInteger)
        return Property.Value.Integer;
    const TNamedValue* charset = FindName(CharsetNames, Ident(Property));
    if (!charset)
        Error(Property, "unknown character set " + Property.Value.Text);
    return charset->Value;
}

TNotifyEvent TFormReader::NotifyEvent(const TFormProperty& Property) const
{
    const std::string& name = Ident(Property);
    for (const TPublishedMethod& method : class_.Methods)
        if (name == method.Name) {
            if (!method.NotifyEvent)
                Error(Property, name + " does not take (TObject* Sender)");
            return method.NotifyEvent(root_);
        }
    Error(Property, std::string("no published method ") + name + " in " + class_.ClassName);
}

TKeyEvent TFormReader::KeyEvent(const TFormProperty& Property) const
{
    const std::string& name = Ident(Property);
    for (const TPublishedMethod& method : class_.Methods)
        if (name == method.Name) {
            if (!method.KeyEvent)
                Error(Property, name + " does not take (TObject* Sender, WORD& Key, TShiftState)");
            return method.KeyEvent(root_);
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
    throw EReadError(std::string(class_.ClassName) + " layout, line " + std::to_string(Line) +
                     ": " + Problem);
}
