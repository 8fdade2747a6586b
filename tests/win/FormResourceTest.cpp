// The form layout reader: the program's own layout applied to a form with the program's published
// names, and what the reader refuses.
#include "ExtCtrls.h"
#include "FormResource_win.h"
#include "Forms.h"
#include "SysUtils.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// A stand-in for the program's TForm1: the same class name and published names, with handlers
// that only note what called them.
class TLayoutForm : public TForm {
public:
    TImage* Image1 = nullptr;
    TForm* NotAnImage = nullptr; // a field whose class no layout control has
    void Image1Click(TObject* Sender) { Calls += "Image1Click(" + NameOf(Sender) + ") "; }
    void FormPaint(TObject* Sender) { Calls += "FormPaint(" + NameOf(Sender) + ") "; }
    void FormKeyDown(TObject* Sender, WORD& Key, TShiftState)
    {
        Calls += "FormKeyDown(" + NameOf(Sender) + ", " + std::to_string(Key) + ") ";
    }

    explicit TLayoutForm(TComponent* Owner) : TForm(Owner) {}
    static const TPublishedClass Published;
    std::string Calls;

private:
    static std::string NameOf(TObject* Sender)
    {
        auto* component = dynamic_cast<TComponent*>(Sender);
        return component ? component->Name() : "?";
    }
};

const TPublishedClass TLayoutForm::Published = {
    "TForm1",
    {PublishedField<&TLayoutForm::Image1>("Image1"),
     PublishedField<&TLayoutForm::NotAnImage>("NotAnImage")},
    {PublishedMethod<&TLayoutForm::Image1Click>("Image1Click"),
     PublishedMethod<&TLayoutForm::FormPaint>("FormPaint"),
     PublishedMethod<&TLayoutForm::FormKeyDown>("FormKeyDown")},
};

TEST(FormLayout, TheProgramsLayoutSetsEveryStoredPropertyAndBindsItsNames)
{
    // The program's resources/Unit1.dfm, embedded in this test as it is in zandrel.exe.
    const std::string layout = LoadFormResource("PROGRAMLAYOUT");
    auto form = std::make_unique<TLayoutForm>(nullptr);
    ReadForm(form.get(), TLayoutForm::Published, layout);

    EXPECT_EQ(form->Name(), "Form1");
    EXPECT_EQ(form->Left(), 190);
    EXPECT_EQ(form->Top(), 109);
    EXPECT_EQ(form->ClientWidth(), 427);
    EXPECT_EQ(form->ClientHeight(), 273);
    EXPECT_EQ(form->Width(), 427); // no border: the window is its client area
    EXPECT_EQ(form->Height(), 273);
    EXPECT_EQ(form->Caption(), "Form1");
    EXPECT_EQ(form->Font()->Charset, SHIFTJIS_CHARSET);
    EXPECT_EQ(form->Font()->Color, TColor(0x80000000 | COLOR_WINDOWTEXT));
    EXPECT_EQ(form->Font()->Height, -12);
    EXPECT_EQ(form->Font()->Name, "ＭＳ Ｐゴシック");
    EXPECT_EQ(form->Font()->Style, 0u);
    EXPECT_EQ(form->PixelsPerInch(), 96);
    EXPECT_EQ(form->TextHeight(), 12);
    EXPECT_FALSE(form->Visible());
    EXPECT_FALSE(form->HandleAllocated()) << "reading the layout makes no window by itself";

    ASSERT_NE(form->Image1, nullptr);
    EXPECT_EQ(form->Image1->Name(), "Image1");
    EXPECT_EQ(form->Image1->Owner(), form.get());
    EXPECT_EQ(form->Image1->Parent(), form.get());
    EXPECT_EQ(form->ComponentCount(), 1);
    const TRect bounds = form->Image1->BoundsRect();
    EXPECT_EQ(bounds.Left, 64);
    EXPECT_EQ(bounds.Top, 104);
    EXPECT_EQ(bounds.Right, 64 + 105);
    EXPECT_EQ(bounds.Bottom, 104 + 105);
    EXPECT_EQ(form->Image1->Picture(), nullptr);

    // Each event calls the handler that the layout names, with its own sender.
    ASSERT_TRUE(form->OnCreate && form->OnClick && form->OnKeyDown && form->Image1->OnClick);
    form->OnCreate(form.get());
    form->OnClick(form.get());
    form->Image1->OnClick(form->Image1);
    WORD key = VK_ESCAPE;
    form->OnKeyDown(form.get(), key, TShiftState());
    EXPECT_EQ(form->Calls,
              "FormPaint(Form1) Image1Click(Form1) Image1Click(Image1) FormKeyDown(Form1, 27) ");
}

struct TBadLayout {
    const char* Name;
    const char* Body;     // the lines between "object Form1: TForm1" and its "end"
    const char* Expected; // part of the message, with the line of the fault
};

void PrintTo(const TBadLayout& c, std::ostream* os) { *os << c.Name; }

class FormLayoutError : public ::testing::TestWithParam<TBadLayout> {};

TEST_P(FormLayoutError, IsAReadErrorNamingTheLineAndTheFault)
{
    const std::string text = std::string("object Form1: TForm1\n  Left = 1\n") +
                             GetParam().Body + "end\n";
    auto form = std::make_unique<TLayoutForm>(nullptr);
    try {
        ReadForm(form.get(), TLayoutForm::Published, text);
        FAIL() << "the layout was accepted";
    } catch (const EReadError& e) {
        EXPECT_NE(e.Message().find(GetParam().Expected), std::string::npos) << e.Message();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, FormLayoutError,
    ::testing::Values(
        TBadLayout{"UnknownClass", "  object Panel1: TPanel\n  end\n",
                   "line 3: unknown class TPanel"},
        TBadLayout{"UnknownFormProperty", "  Bogus = 1\n", "line 3: Form1.Bogus: unknown property"},
        TBadLayout{"UnknownImageProperty",
                   "  object Image1: TImage\n    Stretch = True\n  end\n",
                   "line 4: Image1.Stretch: unknown property"},
        TBadLayout{"PropertyOfTheFormOnTheImage",
                   "  object Image1: TImage\n    OnCreate = FormPaint\n  end\n",
                   "line 4: Image1.OnCreate: unknown property"},
        TBadLayout{"UnknownHandler", "  OnClick = FormClick\n",
                   "line 3: Form1.OnClick: no published method FormClick"},
        TBadLayout{"KeyHandlerForAClick", "  OnClick = FormKeyDown\n",
                   "line 3: Form1.OnClick: FormKeyDown does not take (TObject* Sender)"},
        TBadLayout{"ClickHandlerForAKey", "  OnKeyDown = Image1Click\n",
                   "line 3: Form1.OnKeyDown: Image1Click does not take"},
        TBadLayout{"FieldOfAnotherClass", "  object NotAnImage: TImage\n  end\n",
                   "line 3: the field NotAnImage is not a TImage"},
        TBadLayout{"SecondComponentOfAName",
                   "  object Image1: TImage\n  end\n  object Image1: TImage\n  end\n",
                   "line 5: a second component named Image1"},
        TBadLayout{"ControlInAnImage",
                   "  object Image1: TImage\n    object Image2: TImage\n    end\n  end\n",
                   "line 4: a TImage cannot hold controls"},
        TBadLayout{"UnsupportedBorder", "  BorderStyle = bsSizeable\n",
                   "line 3: Form1.BorderStyle: only bsNone is supported"},
        TBadLayout{"UnknownColour", "  Font.Color = clMauve\n", "line 3: Form1.Font.Color: unknown colour"},
        TBadLayout{"UnknownFontStyle", "  Font.Style = [fsBold, fsShadow]\n",
                   "line 3: Form1.Font.Style: unknown font style fsShadow"},
        TBadLayout{"StringForAnInteger", "  Top = '109'\n",
                   "line 3: Form1.Top: expected an integer, not a string"},
        TBadLayout{"IntegerBeyond32Bits", "  Top = 2147483648\n", "line 3: integer out of range"},
        TBadLayout{"StringNotClosed", "  Caption = 'Form1\n", "line 3: string not closed"},
        TBadLayout{"MissingEquals", "  Top 109\n", "line 3: expected '=' after Top"},
        TBadLayout{"SetNotClosed", "  Font.Style = [fsBold\n", "line 4: expected ',' or ']'"},
        TBadLayout{"StrayCharacter", "  Top = 1;\n", "line 3: unexpected character ';'"},
        TBadLayout{"EndMissing", "  object Image1: TImage\n", "'end' missing for Form1"}),
    [](const ::testing::TestParamInfo<TBadLayout>& info) { return std::string(info.param.Name); });

TEST(FormLayout, OfAnotherClassIsRefused)
{
    auto form = std::make_unique<TLayoutForm>(nullptr);
    try {
        ReadForm(form.get(), TLayoutForm::Published, "object Form2: TForm2\nend\n");
        FAIL() << "the layout was accepted";
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message(), "TForm1 layout, line 1: it is the layout of TForm2");
    }
}

TEST(FormLayout, StringsKeepDoubledQuotesAndAByteOrderMarkIsSkipped)
{
    auto form = std::make_unique<TLayoutForm>(nullptr);
    ReadForm(form.get(), TLayoutForm::Published,
             "\xEF\xBB\xBFobject Form1: TForm1\r\n  Caption = 'it''s'\r\n  Color = 255\r\nend\r\n");
    EXPECT_EQ(form->Caption(), "it's");
    EXPECT_EQ(form->Color(), 255);
}

TEST(FormLayout, AMissingResourceIsEResNotFoundWithTheClassName)
{
    try {
        LoadFormResource("TNoSuchForm");
        FAIL() << "a resource was found";
    } catch (const EResNotFound& e) {
        EXPECT_EQ(e.Message(), "TNoSuchForm ﾘｿｰｽが見つかりません");
    }
}

} // namespace
