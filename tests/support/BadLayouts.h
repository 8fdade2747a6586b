// Layouts that the form reader refuses, for the tests and as seeds of the layout fuzzer. Each is
// the layout of TForm1 with Body between "object Form1: TForm1\n  Left = 1\n" and the closing
// "end\n"; Expected is part of the message, with the line of the fault.
#pragma once

#include <ostream>
#include <string>

namespace layouts {

struct TBadLayout {
    const char* Name;
    const char* Body;
    const char* Expected;
};

// GoogleTest names a failing row by it.
inline void PrintTo(const TBadLayout& Layout, std::ostream* os) { *os << Layout.Name; }

inline std::string Text(const TBadLayout& Layout)
{
    return std::string("object Form1: TForm1\n  Left = 1\n") + Layout.Body + "end\n";
}

// Not a layout at all: the parser refuses them, whatever class they are read for.
inline const TBadLayout BadTexts[] = {
    {"IntegerBeyond32Bits", "  Top = 2147483648\n", "line 3: integer out of range"},
    // 2^64 + 1, which would be 1 if the digits were counted in 64 bits.
    {"IntegerBeyond64Bits", "  Top = 18446744073709551617\n", "line 3: integer out of range"},
    {"StringNotClosed", "  Caption = 'Form1\n", "line 3: string not closed"},
    {"MissingEquals", "  Top 109\n", "line 3: expected '=' after Top"},
    {"SetNotClosed", "  Font.Style = [fsBold\n", "line 4: expected ',' or ']'"},
    {"StrayCharacter", "  Top = 1;\n", "line 3: unexpected character ';'"},
    // Shown whole, or as the byte's value where the byte is no character one could show.
    {"StrayCharacterOutsideASCII", "  Top = 1 é\n", "line 3: unexpected character 'é'"},
    {"StrayByteOfNoCharacter", "  Top = 1\xFF\n", "line 3: unexpected byte 0xFF"},
    {"StrayControlCharacter", "  Top = 1\x01\n", "line 3: unexpected byte 0x01"},
    {"EndMissing", "  object Image1: TImage\n", "'end' missing for Form1"},
};

// Layouts that a form does not take: refused as they are applied to a form of class TForm1 that
// publishes the fields Image1 (a TImage) and NotAnImage (a TForm), and the handlers Image1Click
// and FormPaint (TNotifyEvent) and FormKeyDown (TKeyEvent).
inline const TBadLayout BadReadings[] = {
    {"UnknownClass", "  object Panel1: TPanel\n  end\n", "line 3: unknown class TPanel"},
    {"UnknownFormProperty", "  Bogus = 1\n", "line 3: Form1.Bogus: unknown property"},
    {"UnknownImageProperty", "  object Image1: TImage\n    Stretch = True\n  end\n",
     "line 4: Image1.Stretch: unknown property"},
    {"PropertyOfTheFormOnTheImage", "  object Image1: TImage\n    OnCreate = FormPaint\n  end\n",
     "line 4: Image1.OnCreate: unknown property"},
    {"UnknownHandler", "  OnClick = FormClick\n",
     "line 3: Form1.OnClick: no published method FormClick"},
    {"KeyHandlerForAClick", "  OnClick = FormKeyDown\n",
     "line 3: Form1.OnClick: FormKeyDown does not take (TObject* Sender)"},
    {"ClickHandlerForAKey", "  OnKeyDown = Image1Click\n",
     "line 3: Form1.OnKeyDown: Image1Click does not take"},
    {"FieldOfAnotherClass", "  object NotAnImage: TImage\n  end\n",
     "line 3: the field NotAnImage is not a TImage"},
    {"SecondComponentOfAName", "  object Image1: TImage\n  end\n  object Image1: TImage\n  end\n",
     "line 5: a second component named Image1"},
    {"ControlInAnImage", "  object Image1: TImage\n    object Image2: TImage\n    end\n  end\n",
     "line 4: a TImage cannot hold controls"},
    {"UnsupportedBorder", "  BorderStyle = bsSizeable\n",
     "line 3: Form1.BorderStyle: only bsNone is supported"},
    {"UnknownColour", "  Font.Color = clMauve\n", "line 3: Form1.Font.Color: unknown colour"},
    {"UnknownFontStyle", "  Font.Style = [fsBold, fsShadow]\n",
     "line 3: Form1.Font.Style: unknown font style fsShadow"},
    {"StringForAnInteger", "  Top = '109'\n",
     "line 3: Form1.Top: expected an integer, not a string"},
};

} // namespace layouts
