/*
 * Gives each test a throwaway program folder under the system temporary folder, named by process
 * id and a per-process counter, with plugins/, php/ and TMP/gen/ created fresh and everything
 * removed on destruction. Plugins are copied in from build-time folders, while scripts are written
 * as text. A second group of helpers reads /proc to list processes by group or parent and to tell
 * live processes from zombies; tests poll these through WaitUntil. Peak memory and plain
 * whole-file read and write helpers complete the set.
 */
#include "tests/generators/GeneratorTestSupport.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace zz::test {

ProgramFolder::ProgramFolder() {
    // Counts folders across the process, so two folders made in one test run get different names.
    static std::atomic<int> counter{0};
    root = (fs::temp_directory_path() /
            ("zz-gen-" + std::to_string(::getpid()) + "-" + std::to_string(counter++)))
               .string() +
           "/";
    // A folder left by an earlier process that had the same id is cleared first.
    fs::remove_all(root);
    plugins = root + "plugins/";
    php = root + "php/";
    gen = root + "TMP/gen/";
    for (const auto& folder : {plugins, php, gen}) {
        fs::create_directories(folder);
    }
}

ProgramFolder::~ProgramFolder() {
    std::error_code ignored;
    // The error_code form keeps the destructor from throwing when removal fails.
    fs::remove_all(root, ignored);
}

GeneratorEnvironment ProgramFolder::Environment() const {
    GeneratorEnvironment env;
    env.pluginsDir = plugins;
    env.phpDir = php;
    env.exchangeDbfPath = root + "TMP/zefo.dbf";
    env.databaseIp = " 127.0.0.1";
    env.databaseLoc = "/srv/bazy/vantor.fdb ";
    return env;
}

void ProgramFolder::InstallPlugin(const std::string& mode, const std::string& name) const {
    // Any mode other than "sample" names a built test plugin, so "crash" copies crash.so.
    const std::string from = mode == "sample"
                                 ? std::string(ZZ_SAMPLES_DIR) + "/sample_plugin.so"
                                 : std::string(ZZ_TEST_PLUGINS_DIR) + "/" + mode + ".so";
    fs::copy_file(from, plugins + name, fs::copy_options::overwrite_existing);
}

void ProgramFolder::InstallSampleScript(const std::string& name) const {
    fs::copy_file(std::string(ZZ_SAMPLES_DIR) + "/sample_script.php", plugins + name,
                  fs::copy_options::overwrite_existing);
}

void ProgramFolder::WriteScript(const std::string& name, const std::string& text) const {
    WriteFile(plugins + name, text);
}

std::vector<std::string> ProgramFolder::GeneratedFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(gen)) {
        names.push_back(entry.path().filename().string());
    }
    // directory_iterator gives no set order, so the names are sorted for comparison.
    std::sort(names.begin(), names.end());
    return names;
}

namespace {

// State and process group from /proc/<pid>/stat; false when the process is
// gone.
bool ReadStat(const std::string& pid, char& state, int& group, int* parent = nullptr) {
    const std::string stat = ReadFile("/proc/" + pid + "/stat");
    // The command name in parentheses may itself hold spaces or ')', so the last ')' ends it;
    // after ") " come the state, the parent id and the process group. An unreadable file reads as
    // empty and gives false.
    const auto close = stat.rfind(')');
    if (close == std::string::npos) {
        return false;
    }
    std::istringstream rest(stat.substr(close + 2));
    int itsParent = 0;
    rest >> state >> itsParent >> group;
    if (parent != nullptr) {
        *parent = itsParent;
    }
    return static_cast<bool>(rest);
}

// Processes for which keep holds, by id.
std::vector<int> ProcessesWhere(const std::function<bool(char, int, int)>& keep) {
    std::vector<int> found;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        // Only numeric entries are processes; entries such as self are skipped.
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        char state = 0;
        int group = 0;
        int parent = 0;
        // A process that ends between listing and reading fails ReadStat and is left out.
        if (ReadStat(name, state, group, &parent) && keep(state, group, parent)) {
            found.push_back(std::stoi(name));
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

}  // namespace

std::vector<int> LiveProcessesInGroup(int group) {
    return ProcessesWhere(
        [&](char state, int itsGroup, int) { return itsGroup == group && state != 'Z'; });
}

std::vector<int> ChildProcesses(int parent) {
    return ProcessesWhere([&](char, int, int itsParent) { return itsParent == parent; });
}

bool IsLiveProcess(int pid) {
    char state = 0;
    int group = 0;
    return ReadStat(std::to_string(pid), state, group) && state != 'Z';
}

bool WaitUntil(const std::function<bool()>& check) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The result is the check's last one: false is returned only once the deadline has passed with
    // the check still failing.
    while (!check()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

long PeakRssKiB() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

void WriteFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

}  // namespace zz::test
