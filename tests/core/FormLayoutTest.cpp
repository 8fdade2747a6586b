// The form layout's text: the objects and properties that the parser makes of it, and what it
// refuses. Applying a layout to a form is tested with the Win32 class library (tests/win).
#include "BadLayouts.h"
#include "RowName.h"
#include "FormLayout.h"
#include "SysUtils.h"

#include <gtest/gtest.h>

#include <string>

using layouts::TBadLayout;

namespace {

// One line a property, "Name = value @line", an object's children indented under it.
std::string Dump(const TFormObject& Object, const std::string& Indent = "")
{
    // Properties are printed before the children, whatever their order in the text, so an expected
    // dump cannot show how the two were interleaved.
    std::string text =
        Indent + Object.Name + ": " + Object.ClassName + " @" + std::to_string(Object.Line) + "\n";
    for (const TFormProperty& p : Object.Properties) {
        text += Indent + "  " + p.Name + " = ";
        const TFormValue& v = p.Value;
        switch (v.Kind) {
        case TFormValue::vaInteger: text += std::to_string(v.Integer); break;
        case TFormValue::vaString: text += "'" + v.Text + "'"; break;
        case TFormValue::vaIdent: text += v.Text; break;
        case TFormValue::vaSet:
            text += "[";
            // The first item is known by its address, so a repeated name still gets its comma. An
            // empty set never enters the loop, so front() is not called on it and "[]" results.
            for (const std::string& item : v.Items)
                text += (&item == &v.Items.front() ? "" : ", ") + item;
            text += "]";
            break;
        }
        text += " @" + std::to_string(p.Line) + "\n";
    }
    for (const TFormObject& child : Object.Children)
        text += Dump(child, Indent + "  ");
    return text;
}

TEST(FormLayoutText, GivesEveryObjectAndPropertyInTheStoredOrderWithItsLine)
{
    const TFormObject root = ParseFormLayout("object Form1: TForm1\n"
                                             "  Left = -12\n"
                                             "  Caption = 'ＭＳ Ｐゴシック'\n"
                                             "\n"
                                             "\tFont.Style = [fsBold,fsItalic ]\n"
                                             "  Font.Charset = []\n"
                                             "  OnClick = Image1Click\n"
                                             "  object Image1: TImage\n"
                                             "    Top = 2147483647\n"
                                             "  end\n"
                                             "  object Image2 : TImage Top=-2147483648 end\n"
                                             "end",
                                             "TForm1");
    EXPECT_EQ(Dump(root), "Form1: TForm1 @1\n"
                          "  Left = -12 @2\n"
                          "  Caption = 'ＭＳ Ｐゴシック' @3\n"
                          "  Font.Style = [fsBold, fsItalic] @5\n"
                          "  Font.Charset = [] @6\n"
                          "  OnClick = Image1Click @7\n"
                          "  Image1: TImage @8\n"
                          "    Top = 2147483647 @9\n"
                          "  Image2: TImage @11\n"
                          "    Top = -2147483648 @11\n");
}

TEST(FormLayoutText, StringsKeepDoubledQuotesAndAByteOrderMarkIsSkipped)
{
    // The escape \xBF stops at the "o" of object, which is no hexadecimal digit. A carriage return
    // with its line feed must count as one line, or Color would not be at 3.
    const TFormObject root = ParseFormLayout(
        "\xEF\xBB\xBFobject Form1: TForm1\r\n  Caption = 'it''s'\r\n  Color = 255\r\nend\r\n",
        "TForm1");
    EXPECT_EQ(Dump(root), "Form1: TForm1 @1\n"
                          "  Caption = 'it's' @2\n"
                          "  Color = 255 @3\n");
}

TEST(FormLayoutText, OfAnotherClassIsRefused)
{
    try {
        ParseFormLayout("object Form2: TForm2\nend\n", "TForm1");
        FAIL() << "the layout was accepted";
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message(), "TForm1 layout, line 1: it is the layout of TForm2");
    }
}

// Found with a layout of many thousand levels, which ran out of stack.
TEST(FormLayoutText, NestedBeyond64ObjectsIsRefusedAtTheLevelTooMany)
{
    // The outermost object alone is a TForm1, as the parser is asked for that class. Each object
    // opens on a line of its own, so the nth level stands on line n and the line in the message
    // gives the level refused.
    const auto nested = [](int Depth) {
        std::string text;
        for (int i = 0; i < Depth; ++i)
            text += i == 0 ? "object Form1: TForm1\n" : "object Image1: TImage\n";
        for (int i = 0; i < Depth; ++i)
            text += "end\n";
        return text;
    };
    const TFormObject root = ParseFormLayout(nested(64), "TForm1");
    int depth = 1;
    // The root counts as 1, and following the first child is enough because no object here has
    // more than one.
    for (const TFormObject* o = &root; !o->Children.empty(); o = &o->Children.front())
        ++depth;
    EXPECT_EQ(depth, 64);
    for (const int tooDeep : {65, 100000}) {
        SCOPED_TRACE(tooDeep);
        try {
            ParseFormLayout(nested(tooDeep), "TForm1");
            FAIL() << "the layout was accepted";
        } catch (const EReadError& e) {
            EXPECT_EQ(e.Message(), "TForm1 layout, line 65: objects nested more than 64 deep");
        }
    }
}

class FormLayoutTextError : public ::testing::TestWithParam<TBadLayout> {};

TEST_P(FormLayoutTextError, IsAReadErrorNamingTheLineAndTheFault)
{
    try {
        ParseFormLayout(layouts::Text(GetParam()), "TForm1");
        FAIL() << "the layout was accepted";
    } catch (const EReadError& e) {
        // Searching backwards from position 0 can match only at the start, so this checks a
        // prefix. The fault's own text may stand anywhere after it.
        EXPECT_EQ(e.Message().rfind("TForm1 layout, ", 0), 0u) << e.Message();
        EXPECT_NE(e.Message().find(GetParam().Expected), std::string::npos) << e.Message();
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, FormLayoutTextError, ::testing::ValuesIn(layouts::BadTexts),
                         RowName());

} // namespace
