// zandrel: covers the primary display with the desktop wallpaper until a click or a key.
#include "Program.h"

#include "Forms.h"
#include "SysUtils.h"
#include "Unit1.h"

int RunProgram()
{
    try {
        Application->Initialize();
        Application->SetTitle("zandrel");
        Application->CreateForm<TForm1>(Form1);
        Application->Run();
    } catch (Exception& exception) {
        Application->ShowException(&exception);
    }
    return 0;
}
