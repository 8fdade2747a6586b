// Arbitrary text as the layout of a form class: it parses or fails with EReadError, and every
// property of a layout that parses is read as each kind of value and as each kind of event, which
// gives the value or fails with EReadError. Every message is valid UTF-8, as the class library's
// messages are, with no NUL that would cut what() short.
#include "FormLayout.h"
#include "SysUtils.h"
#include "WideStrUtils.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

class TFuzzForm : public TComponent {
public:
    using TComponent::TComponent;
    void Image1Click(TObject*) {}
    void FormKeyDown(TObject*, std::uint16_t&, TShiftState) {}
};

const TPublishedClass FuzzClass = {
    "TForm1",
    {},
    {PublishedMethod<&TFuzzForm::Image1Click>("Image1Click"),
     PublishedMethod<&TFuzzForm::FormKeyDown>("FormKeyDown")},
};

void CheckMessage(const EReadError& Error)
{
    const std::string message = Error.Message();
    if (ValidUTF8(message) != message || message.find('\0') != std::string::npos)
        std::abort();
}

template <class Read>
void Try(Read read)
{
    try {
        read();
    } catch (const EReadError& e) {
        CheckMessage(e);
    }
}

void ReadEveryProperty(const TFormReader& Reader, const TFormObject& Object)
{
    for (const TFormProperty& p : Object.Properties) {
        Try([&] { Reader.Integer(p); });
        Try([&] { Reader.String(p); });
        Try([&] { Reader.Ident(p); });
        Try([&] { Reader.Set(p); });
        Try([&] { Reader.Color(p); });
        Try([&] { Reader.Charset(p); });
        Try([&] { Reader.NotifyEvent(p); });
        Try([&] { Reader.KeyEvent(p); });
    }
    for (const TFormObject& child : Object.Children)
        ReadEveryProperty(Reader, child);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    TFormObject root;
    try {
        root = ParseFormLayout(text, FuzzClass.ClassName);
    } catch (const EReadError& e) {
        CheckMessage(e);
        return 0;
    }
    static TFuzzForm form(nullptr);
    TFormReader reader(&form, FuzzClass);
    reader.SetObject(root);
    ReadEveryProperty(reader, root);
    return 0;
}
