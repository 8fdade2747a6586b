// The form layout reader: the program's own layout applied to a form with the program's published
// names, and what a form refuses. What the parser refuses is tested natively (tests/core).
#include "BadLayouts.h"
#include "RowName.h"
#include "ExtCtrls.h"
#include "FormResource.h"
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

using layouts::TBadLayout;

class FormLayoutError : public ::testing::TestWithParam<TBadLayout> {};

TEST_P(FormLayoutError, IsAReadErrorNamingTheLineAndTheFault)
{
    auto form = std::make_unique<TLayoutForm>(nullptr);
    try {
        ReadForm(form.get(), TLayoutForm::Published, layouts::Text(GetParam()));
        FAIL() << "the layout was accepted";
    } catch (const EReadError& e) {
        EXPECT_NE(e.Message().find(GetParam().Expected), std::string::npos) << e.Message();
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, FormLayoutError, ::testing::ValuesIn(layouts::BadReadings),
                         RowName());

// The reader knows the names without <windows.h>: they must be the system's numbers.
TEST(FormLayout, ColourAndCharacterSetNamesAreTheSystemsNumbers)
{
    const auto read = [](const std::string& Property) {
        auto form = std::make_unique<TLayoutForm>(nullptr);
        ReadForm(form.get(), TLayoutForm::Published,
                 "object Form1: TForm1\n  " + Property + "\nend\n");
        return form;
    };
    const struct {
        const char* Name;
        int Index;
    } colours[] = {{"clBackground", COLOR_BACKGROUND},
                   {"clWindow", COLOR_WINDOW},
                   {"clWindowText", COLOR_WINDOWTEXT},
                   {"clBtnFace", COLOR_BTNFACE}};
    for (const auto& c : colours) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(read(std::string("Color = ") + c.Name)->Color(), TColor(0x80000000 | c.Index));
    }
#define NAMED(Constant)                                                                            \
    {                                                                                              \
#Constant, Constant                                                                        \
    }
    const struct {
        const char* Name;
        int Charset;
    } charsets[] = {NAMED(ANSI_CHARSET),        NAMED(DEFAULT_CHARSET), NAMED(SYMBOL_CHARSET),
                    NAMED(SHIFTJIS_CHARSET),    NAMED(HANGEUL_CHARSET), NAMED(GB2312_CHARSET),
                    NAMED(CHINESEBIG5_CHARSET), NAMED(OEM_CHARSET)};
#undef NAMED
    for (const auto& c : charsets) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(read(std::string("Font.Charset = ") + c.Name)->Font()->Charset, c.Charset);
    }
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
