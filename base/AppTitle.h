#pragma once
// The main window caption with the program version; written into the footer
// of generated text files. Empty until the window sets it, cleared at exit.
#include <string>

namespace zz {

std::string AppTitle();
void SetAppTitle(const std::string& title);
void ClearAppTitle();

// The program's version as four numbers joined by points ("1.0.0.3"),
// compiled in from the project version.
std::string GetFileVersionString();

// "Serwer ZavuzaDa - Vantor Export wer. a.b.c.d": the caption the window
// shows and the title the headless server sets for its footers.
std::string ProgramCaption();

}  // namespace zz
