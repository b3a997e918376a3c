/*
 * Turns the message boxes of a windowless program into log rows, folding line breaks and counting
 * error boxes for the exit code.
 */
#include "programs/zavuzada-server/LogBoxes.h"

#include "base/EventLog.h"

namespace zz {

namespace {

// Carriage returns are dropped and line feeds become spaces, so "a\r\nb" and "a\nb" both give "a
// b".
std::string OneLine(std::string text) {
    std::string line;
    for (char c : text) {
        if (c == '\r') {
            continue;
        }
        line += c == '\n' ? ' ' : c;
    }
    return line;
}

}  // namespace

bool LogBoxes::Show(BoxKind kind, const std::string& text, const std::string& caption) {
    switch (kind) {
        case BoxKind::Error:
            ++errors_;
            LogError(caption, OneLine(text));
            return true;
        case BoxKind::Question:
        // Each question gets false, meaning No, and its row ends in "(Nie)" so the log shows what
        // was answered.
        case BoxKind::WarningQuestion:
            AddLog(caption + ": " + OneLine(text) + " (Nie)", 'L');
            return false;
        default:
            AddLog(caption + ": " + OneLine(text), 'L');
            return true;
    }
}

}  // namespace zz
