// zandrel.exe's entry point. Its arguments (the instance, the command line and the show command)
// play no part.
#include "Program.h"

#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { return RunProgram(); }
