#pragma once
// A program folder of its own per test (plugins/, php/, a working folder),
// the built plugins to copy into it, and a log that keeps what it is told.
#include <functional>
#include <string>
#include <vector>

#include "generators/GeneratorEnvironment.h"
#include "generators/GeneratorLog.h"

namespace zz::test {

struct LoggedLine {
    char kind;  // 'L', 'S' or 'R'
    std::string source;
    std::string message;
};

class CaptureLog final : public IGeneratorLog {
public:
    void Add(const std::string& message, char kind) override {
        lines.push_back({kind, "", message});
    }
    void Error(const std::string& source, const std::string& message) override {
        lines.push_back({'R', source, message});
    }
    std::vector<LoggedLine> lines;
};

class ProgramFolder {
public:
    ProgramFolder();  // a fresh folder under the temporary folder
    ~ProgramFolder();
    ProgramFolder(const ProgramFolder&) = delete;
    ProgramFolder& operator=(const ProgramFolder&) = delete;

    std::string root;     // ends with '/'
    std::string plugins;  // root + "plugins/"
    std::string php;      // root + "php/"
    std::string gen;      // a working folder, root + "TMP/gen/"

    GeneratorEnvironment Environment() const;
    // Copies a test plugin (by its mode: "fail", "crash"...) or the sample
    // plugin ("sample") into plugins/ under the given name.
    void InstallPlugin(const std::string& mode, const std::string& name) const;
    void InstallSampleScript(const std::string& name) const;
    void WriteScript(const std::string& name, const std::string& text) const;
    std::vector<std::string> GeneratedFiles() const;  // names in gen, sorted
};

// Processes of the group that have not ended (zombies count as ended).
std::vector<int> LiveProcessesInGroup(int group);
bool IsLiveProcess(int pid);
// Children of parent, sorted; a child not reaped yet (a zombie) counts.
std::vector<int> ChildProcesses(int parent);
// Waits until the check holds, up to 20 s (a guard against hanging, not a
// measurement); returns the last result of the check.
bool WaitUntil(const std::function<bool()>& check);

// The peak resident set size of this process so far, in KiB.
long PeakRssKiB();

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& content);

}  // namespace zz::test
