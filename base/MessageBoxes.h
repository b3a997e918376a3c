#pragma once
// Message boxes and questions of the core go through this interface; the GUI
// installs the Qt implementation, tests install one that answers by itself.
#include <string>

namespace zz {

enum class BoxKind {
    Information,
    Warning,
    Error,
    Question,
    WarningQuestion  // Yes and No with the warning icon, No the default
};

class IMessageBoxes {
public:
    virtual ~IMessageBoxes() = default;
    // Returns true for Yes (questions); the value is ignored for the others.
    virtual bool Show(BoxKind kind, const std::string& text, const std::string& caption) = 0;
};

// nullptr restores the headless default: boxes are written to stderr and
// questions are answered No.
void SetMessageBoxes(IMessageBoxes* boxes);
IMessageBoxes& MessageBoxes();

bool AskYesNo(const std::string& question, const std::string& caption = "Pytanie");
void ShowInformation(const std::string& text, const std::string& caption = "Informacja");
void ShowWarning(const std::string& text, const std::string& caption = "Ostrzeżenie");
void ShowError(const std::string& text, const std::string& caption = "Błąd");

}  // namespace zz
