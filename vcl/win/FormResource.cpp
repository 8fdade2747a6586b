// The form resource: the layout text found in the program's resources, applied to a form.
#include "FormResource.h"

#include "Consts.h"
#include "Controls.h"
#include "ExtCtrls.h"
#include "SysUtils.h"

#include <windows.h>

namespace {

// A new control of the class named, owned by Owner; null for a class that no layout can create.
TControl* CreateControl(const std::string& ClassName, TComponent* Owner)
{
    if (ClassName == "TImage")
        return new TImage(Owner);
    return nullptr;
}

// Reads the object's properties into Control, then creates its controls and reads theirs.
void ReadObject(TFormReader& Reader, TControl* Control, const TFormObject& Object)
{
    Control->SetName(Object.Name);
    Reader.SetObject(Object);
    for (const TFormProperty& property : Object.Properties)
        Control->ReadProperty(Reader, property);

    TComponent* root = Reader.Root();
    for (const TFormObject& child : Object.Children) {
        auto* parent = dynamic_cast<TWinControl*>(Control);
        if (!parent)
            Reader.Error(child.Line, "a " + Object.ClassName + " cannot hold controls");
        if (child.Name == root->Name() || root->FindComponent(child.Name))
            Reader.Error(child.Line, "a second component named " + child.Name);
        // The form owns every control of its layout, and destroys it if the reading fails.
        TControl* control = CreateControl(child.ClassName, root);
        if (!control)
            Reader.Error(child.Line, "unknown class " + child.ClassName);
        control->SetParent(parent);
        for (const TPublishedField& field : Reader.Class().Fields)
            if (child.Name == field.Name && !field.Bind(root, control))
                Reader.Error(child.Line,
                             "the field " + child.Name + " is not a " + child.ClassName);
        ReadObject(Reader, control, child);
    }
}

} // namespace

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

void ReadForm(TWinControl* Form, const TPublishedClass& Class, const std::string& Text)
{
    const TFormObject root = ParseFormLayout(Text, Class.ClassName);
    TFormReader reader(Form, Class);
    ReadObject(reader, Form, root);
}
