// The layout of a form class as text (the text form of the form stream, which the form resource
// holds): the parser that turns it into objects and properties, the names a form class publishes
// to it, and the reader that a control's ReadProperty takes each value with. Portable: no
// <windows.h>. FormResource.h finds a class's layout in the program and applies it to a form.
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

// ---- The parsed layout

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

// The layout of the form class ClassName. EReadError, naming the line, when the text is not a
// layout or is the layout of another class.
TFormObject ParseFormLayout(const std::string& Text, const std::string& ClassName);

// The error of every fault found in the layout of ClassName: EReadError
// "<ClassName> layout, line <Line>: <Problem>".
[[noreturn]] void LayoutError(const std::string& ClassName, int Line, const std::string& Problem);

// ---- What a form class publishes to its layout

// By name: the class's own name (which names its form resource too), the fields that the layout's
// components are put into, and the event handlers. Root is the form the layout is applied to.
struct TPublishedField {
    const char* Name;
    // Puts Component into the field of Root; false when Component is not of the field's class.
    bool (*Bind)(TComponent* Root, TComponent* Component);
};

struct TPublishedMethod {
    const char* Name;
    // The method bound to Root as an event; exactly one of the two is set, by its signature.
    TNotifyEvent (*NotifyEvent)(TComponent* Root);
    TKeyEvent (*KeyEvent)(TComponent* Root);
};

struct TPublishedClass {
    const char* ClassName;
    std::vector<TPublishedField> Fields;
    std::vector<TPublishedMethod> Methods;
};

namespace PublishedDetail {
template <class Member>
struct TFieldOf;
template <class Form_, class Component_>
struct TFieldOf<Component_ * Form_::*> {
    using Form = Form_;
    using Component = Component_;
};
template <class Member>
struct TMethodOf;
template <class Form_>
struct TMethodOf<void (Form_::*)(TObject*)> {
    using Form = Form_;
    static constexpr bool Notify = true;
};
template <class Form_>
struct TMethodOf<void (Form_::*)(TObject*, std::uint16_t&, TShiftState)> {
    using Form = Form_;
    static constexpr bool Notify = false;
};
} // namespace PublishedDetail

// PublishedField<&TForm1::Image1>("Image1"): a component field of a form class.
template <auto Field>
TPublishedField PublishedField(const char* Name)
{
    using Traits = PublishedDetail::TFieldOf<decltype(Field)>;
    return {Name, [](TComponent* Root, TComponent* Component) {
                auto* typed = dynamic_cast<typename Traits::Component*>(Component);
                if (typed)
                    static_cast<typename Traits::Form*>(Root)->*Field = typed;
                return typed != nullptr;
            }};
}

// PublishedMethod<&TForm1::Image1Click>("Image1Click"): a TNotifyEvent or TKeyEvent handler.
template <auto Method>
TPublishedMethod PublishedMethod(const char* Name)
{
    using Traits = PublishedDetail::TMethodOf<decltype(Method)>;
    using Form = typename Traits::Form;
    TPublishedMethod published{Name, nullptr, nullptr};
    if constexpr (Traits::Notify) {
        published.NotifyEvent = [](TComponent* Root) -> TNotifyEvent {
            Form* form = static_cast<Form*>(Root);
            return [form](TObject* Sender) { (form->*Method)(Sender); };
        };
    } else {
        published.KeyEvent = [](TComponent* Root) -> TKeyEvent {
            Form* form = static_cast<Form*>(Root);
            return [form](TObject* Sender, std::uint16_t& Key, TShiftState Shift) {
                (form->*Method)(Sender, Key, Shift);
            };
        };
    }
    return published;
}

// ---- The reader

// What a control's ReadProperty reads a property's value with, while a layout is applied to Root,
// an object of the form class that Class describes. Every fault is an EReadError that names the
// line, and for a property the object and the property too.
class TFormReader {
public:
    TFormReader(TComponent* Root, const TPublishedClass& Class) : root_(Root), class_(Class) {}

    TComponent* Root() const { return root_; }
    const TPublishedClass& Class() const { return class_; }
    // The object whose properties are read from now on, which the messages name.
    void SetObject(const TFormObject& Object) { objectName_ = Object.Name; }

    // The value, which must be of the kind Kind.
    const TFormValue& Value(const TFormProperty& Property, TFormValue::TKind Kind) const;
    std::int32_t Integer(const TFormProperty& Property) const
    {
        return Value(Property, TFormValue::vaInteger).Integer;
    }
    const std::string& String(const TFormProperty& Property) const
    {
        return Value(Property, TFormValue::vaString).Text;
    }
    const std::string& Ident(const TFormProperty& Property) const
    {
        return Value(Property, TFormValue::vaIdent).Text;
    }
    const std::vector<std::string>& Set(const TFormProperty& Property) const
    {
        return Value(Property, TFormValue::vaSet).Items;
    }
    // clXxx or an integer.
    TColor Color(const TFormProperty& Property) const;
    // XXX_CHARSET or an integer.
    int Charset(const TFormProperty& Property) const;
    // The published method of the form class that the identifier names, bound to Root.
    TNotifyEvent NotifyEvent(const TFormProperty& Property) const;
    TKeyEvent KeyEvent(const TFormProperty& Property) const;

    [[noreturn]] void Error(const TFormProperty& Property, const std::string& Problem) const;
    [[noreturn]] void UnknownProperty(const TFormProperty& Property) const;
    [[noreturn]] void Error(int Line, const std::string& Problem) const;

private:
    template <class TEvent>
    TEvent Event(const TFormProperty& Property, TEvent (*TPublishedMethod::*Bind)(TComponent*),
                 const char* Signature) const;

    TComponent* root_;
    const TPublishedClass& class_;
    std::string objectName_;
};
