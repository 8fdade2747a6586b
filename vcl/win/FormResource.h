// The form resource: the layout of a form class (FormLayout.h), stored in the program as RCDATA
// named after the class, and its application to a new form, with the control classes that a
// layout can create by name. A Win32 unit.
#pragma once

#include "FormLayout.h"

#include <string>

class TControl;
class TWinControl;

// The text of the form resource of the class; EResNotFound "%s ﾘｿｰｽが見つかりません" with the
// class name when the program holds none.
std::string LoadFormResource(const std::string& ClassName);

// Applies the layout Text to Form, whose class Class describes: names the form, sets each stored
// property in the stored order, creates each child control by its class name (the form owns it
// and is its parent), puts it into the published field of its name, and binds the events to the
// published handlers. EReadError, naming the line, for a layout of another class, an unknown class,
// property, value or handler, a handler of the wrong kind, or a field of another class.
void ReadForm(TWinControl* Form, const TPublishedClass& Class, const std::string& Text);

// A control class that a layout can create by its name.
struct TRegisteredClass {
    const char* Name;
    TControl* (*Create)(TComponent* Owner);
    const TRegisteredClass* Next = nullptr; // the list that RegisterControlClass keeps
};

// Adds Class to the classes a layout can create. The unit that defines a control class calls it
// as the program starts, from the constructor of a static object, with a TRegisteredClass of
// static storage: the list is linked through the entries themselves, so that registering needs no
// memory and works before or after any other unit has started.
void RegisterControlClass(TRegisteredClass& Class);
