// The program's run, as its entry point makes it: a library function, so that the tests' variants
// of zandrel.exe run the very same program under an entry point of their own.
#pragma once

// Titles the application "zandrel", creates Form1 (whose creation runs the whole set-up), and
// runs the message loop until the form is closed. An exception that leaves these steps is shown in
// the error box. Gives the exit code, 0 in every case.
int RunProgram();
