// The form resource: the layout of a form class (FormLayout.h), stored in the program as RCDATA
// named after the class, and its application to a new form. A Win32 unit.
#pragma once

#include "FormLayout.h"

#include <string>

class TWinControl;

// The text of the form resource of the class; EResNotFound "%s ﾘｿｰｽが見つかりません" with the
// class name when the program holds none.
std::string LoadFormResource(const std::string& ClassName);

// Applies the layout Text to Form, whose class Class describes: names the form, sets each stored
// property in the stored order, creates each child control by its class name, of the class
// library's controls (TImage; the form owns it and is its parent), puts it into the published field
// of its name, and binds the events to the published handlers. EReadError, naming the line, for a
// layout of another class, an unknown class, property, value or handler, a handler of the wrong
// kind, or a field of another class.
void ReadForm(TWinControl* Form, const TPublishedClass& Class, const std::string& Text);
