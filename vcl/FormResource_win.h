// The form resource: the layout of a form class as text, stored in the program as RCDATA named
// after the class, and the reader that applies it to a new form. A Win32 unit.
//
// The text, one property a line:
//   object Form1: TForm1
//     Left = 190                  an integer
//     Caption = 'Form1'           a string (UTF-8; '' stands for one quote)
//     BorderStyle = bsNone        an identifier: an enumerator, a colour, an event handler
//     Font.Style = []             a set of identifiers
//     object Image1: TImage       a control of the form, created by its class name
//       Left = 64
//     end
//   end
#pragma once

#include "Classes.h"
#include "Graphics.h"

#include <cstdint>
#include <string>
#include <vector>

class TControl;
class TForm;
struct TPublishedClass;

struct TFormValue {
    enum TKind { vaInteger, vaString, vaIdent, vaSet };
    TKind Kind = vaInteger;
    std::int32_t Integer = 0;
    std::string Text;               // vaString, vaIdent
    std::vector<std::string> Items; // vaSet
};

struct TFormProperty {
    std::string Name; // "Left", "Font.Name"
    TFormValue Value;
    int Line = 0;
};

struct TFormObject {
    std::string Name;
    std::string ClassName;
    std::vector<TFormProperty> Properties; // in the stored order
    std::vector<TFormObject> Children;
    int Line = 0;
};

// EReadError, naming the line, when the text is not a layout.
TFormObject ParseFormLayout(const std::string& Text);

// The text of the form resource of the class; EResNotFound "%s ﾘｿｰｽが見つかりません" with the
// class name when the program holds none.
std::string LoadFormResource(const std::string& ClassName);

// Applies the layout Text to Form, whose class Class describes: names the form, sets each stored
// property in the stored order, creates each child control by its class name (the form owns it
// and is its parent), puts it into the published field of its name, and binds the events to the
// published handlers. EReadError, naming the line, for a layout of another class, an unknown class,
// property, value or handler, a handler of the wrong kind, or a field of another class.
void ReadForm(TForm* Form, const TPublishedClass& Class, const std::string& Text);

// What a control's ReadProperty reads a property's value with.
class TFormReader {
public:
    TFormReader(TForm* Root, const TPublishedClass& Class) : root_(Root), class_(Class) {}

    std::int32_t Integer(const TFormProperty& Property) const;
    const std::string& String(const TFormProperty& Property) const;
    const std::string& Ident(const TFormProperty& Property) const;
    const std::vector<std::string>& Set(const TFormProperty& Property) const;
    // clXxx or an integer.
    TColor Color(const TFormProperty& Property) const;
    // XXX_CHARSET or an integer.
    int Charset(const TFormProperty& Property) const;
    // The published handler of the root form that the identifier names, bound to the form.
    TNotifyEvent NotifyEvent(const TFormProperty& Property) const;
    TKeyEvent KeyEvent(const TFormProperty& Property) const;

    [[noreturn]] void Error(const TFormProperty& Property, const std::string& Problem) const;
    [[noreturn]] void UnknownProperty(const TFormProperty& Property) const;

    void ReadObject(TControl* Control, const TFormObject& Object);

private:
    [[noreturn]] void Error(int Line, const std::string& Problem) const;

    TForm* root_;
    const TPublishedClass& class_;
    std::string objectName_; // of the object being read, for the messages
};
