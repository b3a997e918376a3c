// The bounds of a generator run through the real child and PHP runtime: the
// time limit, the end at the first result, the size of what the child may
// send, and the number and length of its log lines.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <iostream>

#include "base/Error.h"
#include "base/EventLog.h"
#include "base/MainWindowLink.h"
#include "generators/child/GeneratorProcess.h"
#include "tests/generators/GeneratorTestSupport.h"
#include "tests/generators/TestDocuments.h"

namespace zz::test {
namespace {

using std::chrono::seconds;

struct ChildRun {
    std::optional<std::string> failure;
    double seconds = 0;
    CaptureLog log;
};

ChildRun RunChild(const ProgramFolder& folder, GeneratorKind kind, const std::string& name,
                  seconds timeout, IGeneratorLog* log = nullptr) {
    ChildRun run;
    auto record = MakeRecord('D', folder.gen);
    const auto start = std::chrono::steady_clock::now();
    try {
        RunInGeneratorChild(kind, **record, name, folder.Environment(),
                            log != nullptr ? *log : run.log, timeout);
    } catch (const Error& error) {
        run.failure = error.what();
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return run;
}

// The first number of a file the generator wrote ("<pid> ..."), 0 if none.
int FirstNumber(const std::string& path) {
    const std::string text = ReadFile(path);
    return text.empty() ? 0 : std::stoi(text);
}

TEST(RunLimits, RunOverTheTimeLimitIsKilledWithItsGroupAndTheNextRunWorks) {
    struct Case {
        GeneratorKind kind;
        const char* name;
        const char* next;  // a generator that succeeds
        const char* message;
    };
    const Case cases[] = {
        {GeneratorKind::Native, "block.so", "noop.so",
         "Proces generatora wtyczki NAME=[block.so] przekroczył limit czasu 2 s i został "
         "zakończony"},
        {GeneratorKind::Script, "loop.php", "quiet.php",
         "Proces generatora skryptu NAME=[loop.php] przekroczył limit czasu 2 s i został "
         "zakończony"},
    };
    ProgramFolder folder;
    folder.InstallPlugin("block", "block.so");
    folder.InstallPlugin("noop", "noop.so");
    folder.WriteScript("loop.php",
                       "<?php\nfile_put_contents($_SERVER['GenerateInfo_Dir'] . 'ids.txt', "
                       "getmypid());\nwhile (true) {}\n");
    folder.WriteScript("quiet.php", "<?php\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(folder.gen + "ids.txt");
        const ChildRun run = RunChild(folder, c.kind, c.name, seconds(2));
        std::cout << c.name << ": failed after " << run.seconds << " s with the limit at 2 s\n";
        EXPECT_EQ(run.failure, c.message);
        // The child led a group of its own, apart from the caller's.
        const int child = FirstNumber(folder.gen + "ids.txt");
        ASSERT_GT(child, 0);
        if (c.kind == GeneratorKind::Native) {
            EXPECT_EQ(ReadFile(folder.gen + "ids.txt"),
                      std::to_string(child) + " " + std::to_string(child));
            EXPECT_NE(child, ::getpgrp());
        }
        EXPECT_TRUE(WaitUntil([&] { return LiveProcessesInGroup(child).empty(); }));
        EXPECT_EQ(RunChild(folder, c.kind, c.next, seconds(2)).failure, std::nullopt);
    }
}

// A helper that keeps the channel open does not hold the job, and a forked
// copy of the child cannot answer in place of the child.
TEST(RunLimits, FirstResultOfTheChildEndsTheRun) {
    ProgramFolder folder;
    folder.InstallPlugin("fork_helper", "helper.so");
    folder.InstallPlugin("fork_result", "copy.so");

    // The limit only keeps a fault from hanging the test: the helper sleeps
    // ten minutes.
    const ChildRun helper = RunChild(folder, GeneratorKind::Native, "helper.so", seconds(60));
    std::cout << "helper.so: returned after " << helper.seconds << " s\n";
    EXPECT_EQ(helper.failure, std::nullopt);
    EXPECT_EQ(ReadFile(folder.gen + "out.txt"), "wynik");
    const int helperPid = FirstNumber(folder.gen + "helper.txt");
    ASSERT_GT(helperPid, 0);
    EXPECT_TRUE(WaitUntil([&] { return !IsLiveProcess(helperPid); }));

    std::filesystem::remove(folder.gen + "out.txt");
    const ChildRun copy = RunChild(folder, GeneratorKind::Native, "copy.so", seconds(60));
    EXPECT_EQ(copy.failure, std::nullopt);
    EXPECT_EQ(ReadFile(folder.gen + "out.txt"), "wynik");
}

TEST(RunLimits, OversizedFrameIsRefusedWithoutItsMemory) {
    ProgramFolder folder;
    folder.InstallPlugin("huge_frame", "huge.so");
    const long before = PeakRssKiB();
    const ChildRun run = RunChild(folder, GeneratorKind::Native, "huge.so", seconds(60));
    const long after = PeakRssKiB();
    std::cout << "peak RSS before " << before << " KiB, after " << after
              << " KiB; a frame of 520093696 bytes announced\n";
    ASSERT_TRUE(run.failure.has_value());
    const std::string start =
        "Proces generatora wtyczki NAME=[huge.so] został zakończony: Ramka procesu generatora "
        "ma 520093696 bajtów, więcej niż dopuszczalne ";
    EXPECT_EQ(run.failure->rfind(start, 0), 0u) << *run.failure;
    EXPECT_LT(after - before, 64 * 1024);
}

class WideLink final : public IMainWindowLink {
public:
    void StatusText(const std::string&) override {}
    void ErrorIndication() override {}
    void LogRowAdded() override {}
    void JobsChanged() override {}
    int LogViewWidth() const override { return 100000; }  // one row per line
};

// Far more warnings than the in-memory log holds: the rows written before
// the job stay, the job adds its first lines and one about the rest.
TEST(RunLimits, FloodOfWarningsKeepsTheEarlierLogRows) {
    ProgramFolder folder;
    folder.WriteScript("flood.php",
                       "<?php\n"
                       "trigger_error(str_repeat('x', 100000), E_USER_WARNING);\n"
                       "for ($i = 0; $i < 70000; $i++) {\n"
                       "    trigger_error(\"ostrzezenie $i\", E_USER_WARNING);\n"
                       "}\n"
                       "file_put_contents($_SERVER['GenerateInfo_Dir'] . 'ok.txt', 'ok');\n");
    WideLink link;
    EventLog::Instance().Attach(&link);
    EventLog::Instance().Clear();
    AddLog("wiersz sprzed zadania", 'L');
    const ChildRun run =
        RunChild(folder, GeneratorKind::Script, "flood.php", seconds(120), &EventLogSink());
    const std::vector<LogRow> rows = EventLog::Instance().Rows();
    EventLog::Instance().Detach();
    EventLog::Instance().Clear();

    EXPECT_EQ(run.failure, std::nullopt);
    EXPECT_EQ(ReadFile(folder.gen + "ok.txt"), "ok");
    ASSERT_EQ(rows.size(), 1u + 1000u + 1u);
    const auto text = [](const LogRow& row) { return row.text.substr(row.text.find(": ") + 2); };
    EXPECT_EQ(text(rows[0]), "wiersz sprzed zadania");
    EXPECT_EQ(text(rows[1]), "PHP WARNING Ln: 2: " + std::string(2000 - 7, 'x') + " [obcięto]");
    EXPECT_EQ(text(rows[2]), "PHP WARNING Ln: 4: ostrzezenie 0");
    EXPECT_EQ(text(rows[1000]), "PHP WARNING Ln: 4: ostrzezenie 998");
    EXPECT_EQ(text(rows[1001]),
              "Pominięto 69001 dalszych wierszy dziennika skryptu NAME=[flood.php] (limit 1000 "
              "wierszy na zadanie)");
}

}  // namespace
}  // namespace zz::test
