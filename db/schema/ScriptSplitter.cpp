/*
 * Cuts a script into statements in a single pass over the text, with pos_ as the read position and
 * line_ as the line counter. Run first skips blanks and comments, so each statement's recorded
 * line is that of its first character. It then scans to the current terminator, stepping over
 * quoted texts and comments whole so that a terminator inside them ends nothing. A finished
 * statement of the form SET TERM is not returned: it replaces the terminator for the statements
 * that follow. Any unterminated statement, quote or comment, or a malformed SET TERM, throws
 * ScriptSyntaxError with its line, so no partial list is ever returned.
 */
#include "db/schema/ScriptSplitter.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace zz {
namespace {

bool IsBlank(char c) {
    // The cast makes bytes from 0x80 up, such as UTF-8 letters, count as non-blank.
    return static_cast<unsigned char>(c) <= ' ';
}

class Splitter {
public:
    explicit Splitter(std::string_view text) : text_(text) {}

    std::vector<ScriptStatement> Run() {
        std::vector<ScriptStatement> statements;
        // The terminator is local to Run, so every SplitScript call starts again with ";".
        std::string terminator = ";";
        for (;;) {
            SkipBlanksAndComments();
            if (pos_ >= text_.size()) {
                return statements;
            }
            const int startLine = line_;
            const std::size_t start = pos_;
            std::size_t end = std::string_view::npos;
            while (pos_ < text_.size()) {
                if (SkipQuotedOrComment()) {
                    continue;
                }
                // This is checked only after quotes and comments were skipped, and a multi-byte
                // terminator such as "^^" must match whole.
                if (text_.compare(pos_, terminator.size(), terminator) == 0) {
                    end = pos_;
                    pos_ += terminator.size();
                    break;
                }
                Advance();
            }
            // Text after the last terminator fails here. Trailing comments and blanks alone do
            // not, since SkipBlanksAndComments already consumed them.
            if (end == std::string_view::npos) {
                Fail("Niezakończona instrukcja", startLine);
            }
            std::string sql(text_.substr(start, end - start));
            // The start is already on a non-blank byte, so only the end needs trimming.
            while (!sql.empty() && IsBlank(sql.back())) {
                sql.pop_back();
            }
            // The directive ends with the terminator in force. For example, "SET TERM ^ ;" under
            // ";" leaves "SET TERM ^" and switches to "^". Later, "SET TERM ; ^" switches back.
            if (auto newTerminator = SetTermArgument(sql, startLine)) {
                terminator = *newTerminator;
                continue;
            }
            statements.push_back({std::move(sql), startLine});
        }
    }

private:
    [[noreturn]] void Fail(const std::string& what, int line) {
        throw ScriptSyntaxError(what + " (wiersz " + std::to_string(line) + ")");
    }

    void Advance() {
        if (text_[pos_] == '\n') {
            ++line_;
        }
        ++pos_;
    }

    bool At(std::string_view token) const { return text_.compare(pos_, token.size(), token) == 0; }

    // Steps over a quoted text or a comment starting at pos_; false if none does.
    bool SkipQuotedOrComment() {
        const int startLine = line_;
        const char c = text_[pos_];
        if (c == '\'' || c == '"') {
            // A doubled quote inside the text is read as two adjacent texts,
            // which splits the same way.
            Advance();
            while (pos_ < text_.size() && text_[pos_] != c) {
                Advance();
            }
            if (pos_ >= text_.size()) {
                Fail("Niezakończony tekst w cudzysłowie", startLine);
            }
            Advance();
            return true;
        }
        if (At("/*")) {
            pos_ += 2;
            while (pos_ < text_.size() && !At("*/")) {
                Advance();
            }
            if (pos_ >= text_.size()) {
                Fail("Niezakończony komentarz", startLine);
            }
            pos_ += 2;
            return true;
        }
        if (At("--")) {
            // The comment stops before its '\n', which a later Advance consumes and counts.
            while (pos_ < text_.size() && text_[pos_] != '\n') {
                Advance();
            }
            return true;
        }
        return false;
    }

    void SkipBlanksAndComments() {
        while (pos_ < text_.size()) {
            if (IsBlank(text_[pos_])) {
                Advance();
            } else if (At("/*") || At("--")) {
                // The call always returns true here, because At already found a comment start.
                SkipQuotedOrComment();
            } else {
                return;
            }
        }
    }

    // "SET TERM x" (the current terminator already cut off) gives x.
    std::optional<std::string> SetTermArgument(const std::string& sql, int line) {
        std::vector<std::string> words;
        std::size_t i = 0;
        // Collection stops at four words, which is enough to tell exactly three words from more.
        while (i < sql.size() && words.size() < 4) {
            while (i < sql.size() && IsBlank(sql[i])) {
                ++i;
            }
            const std::size_t begin = i;
            while (i < sql.size() && !IsBlank(sql[i])) {
                ++i;
            }
            if (i > begin) {
                words.emplace_back(sql.substr(begin, i - begin));
            }
        }
        auto upper = [](std::string word) {
            std::transform(word.begin(), word.end(), word.begin(),
                           [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
            return word;
        };
        // The match is case-insensitive. Anything else, for example "SET TRANSACTION", is an
        // ordinary statement.
        if (words.size() < 2 || upper(words[0]) != "SET" || upper(words[1]) != "TERM") {
            return std::nullopt;
        }
        // "SET TERM" alone, or "SET TERM ^ x", is rejected.
        if (words.size() != 3) {
            Fail("Niepoprawne polecenie SET TERM", line);
        }
        // The new terminator is kept as written and later compared byte for byte.
        return words[2];
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    int line_ = 1;
};

}  // namespace

std::vector<ScriptStatement> SplitScript(std::string_view script) {
    return Splitter(script).Run();
}

}  // namespace zz
