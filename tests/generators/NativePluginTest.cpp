// The native plugin runner through the generator child: the sample plugin,
// the plugin's own failures, libraries that fail or kill their process, and
// the record coming back.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "base/Encoding.h"
#include "base/Error.h"
#include "documents/FieldKinds.h"
#include "generators/Generators.h"
#include "generators/child/GeneratorProcess.h"
#include "generators/native/NativePlugin.h"
#include "tests/generators/GeneratorTestSupport.h"
#include "tests/generators/TestDocuments.h"
#include "tests/support/common/ExpectError.h"

namespace zz::test {
namespace {

// Runs the plugin in the child; returns the failure's message, or nullopt.
std::optional<std::string> RunNative(const ProgramFolder& folder, TGenerateInfo& info,
                                     const std::string& name, CaptureLog* log = nullptr) {
    // Used as the log when the caller passes none, so every run has somewhere to write.
    CaptureLog ignored;
    try {
        RunInGeneratorChild(GeneratorKind::Native, info, name, folder.Environment(),
                            log != nullptr ? *log : ignored);
        return std::nullopt;
    } catch (const Error& error) {
        return std::string(error.what());
    }
}

// Each class of document gets a fresh record from MakeRecord and must yield one named file holding
// the expected pieces.
TEST(NativePlugin, SamplePluginWritesEveryClass) {
    struct Case {
        char klasa;
        const char* file;
        std::vector<std::string> expected;  // UTF-8, compared as Windows-1250
    };
    const Case cases[] = {
        {'D', "FV123.txt", {"FV123 (klasa D)", "Hurtownia Żółw", "2009.03.07", "IND1", "IND3"}},
        {'E', "FV123.txt", {"FV123 (klasa E)", "ul. Łąkowa 5", "Śruba nr 2", "12.50"}},
        {'L', "ZD9.txt", {"ZD9 (klasa L)", "Młyn Zbożowy", "IND2", "Opis źdźbła 1"}},
        {'N', "OF4.txt", {"OF4 (klasa N)", "kurier", "Hurtownia Żółw", "IND1", "IND2"}},
    };
    ProgramFolder folder;
    folder.InstallPlugin("sample", "sample_plugin.so");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.klasa);
        // Emptying gen between cases lets GeneratedFiles show only this case's file.
        std::filesystem::remove_all(folder.gen);
        std::filesystem::create_directories(folder.gen);
        auto record = MakeRecord(c.klasa, folder.gen);
        EXPECT_EQ(RunNative(folder, **record, "sample_plugin.so"), std::nullopt);
        ASSERT_EQ(folder.GeneratedFiles(), std::vector<std::string>{c.file});
        const std::string text = ReadFile(folder.gen + c.file);
        for (const auto& piece : c.expected) {
            EXPECT_NE(text.find(Cp(piece)), std::string::npos) << piece;
        }
    }
}

TEST(NativePlugin, PluginErrorFailsWithItsOwnMessage) {
    ProgramFolder folder;
    folder.InstallPlugin("fail", "fail.so");
    folder.InstallPlugin("fail_empty", "fail_empty.dll.so");
    auto record = MakeRecord('D', folder.gen);
    // The plugin's own message becomes the failure word for word, and the record's PluginError
    // reads 1 afterwards.
    EXPECT_EQ(RunNative(folder, **record, "fail.so"), "Błąd wtyczki: brak pliku żółw.txt");
    EXPECT_EQ((*record)->PluginError, 1);

    auto other = MakeRecord('D', folder.gen);
    // An empty message still counts as a failure: the result is an empty string, not nullopt.
    EXPECT_EQ(RunNative(folder, **other, "fail_empty.dll.so"), "");
}

TEST(NativePlugin, LibrariesThatCannotRunFailTheJobOnly) {
    ProgramFolder folder;
    folder.InstallPlugin("no_entry", "no_entry.so");
    folder.InstallPlugin("crash", "crash.so");
    folder.InstallPlugin("exit", "exit.so");
    folder.InstallPlugin("undefined", "undefined.so");
    folder.InstallPlugin("throw_own", "throw_own.so");
    folder.InstallPlugin("throw_std", "throw_std.so");
    folder.InstallPlugin("noop", "good.so");
    // outside.so really exists, one level above plugins/, so the case below fails by the path rule
    // and not for want of a file.
    std::filesystem::create_directories(folder.root + "elsewhere");
    folder.InstallPlugin("noop", "../elsewhere/outside.so");
    // The job's message is the load error word for word; the loader's own
    // words come on a row of their own.
    struct Case {
        std::string name;
        std::string message;  // the job's whole message
        std::string reason;   // part of the loader's row; "" for no row
    };
    // A case's reason is part of the 'R' row from LoadDLL that starts with rowStart. The two path
    // cases and every case after undefined.so expect no such row.
    const Case cases[] = {
        {"missing.so", "Błąd ładowania biblioteki NAME=[missing.so]",
         folder.plugins + "missing.so: cannot open shared object file: No such file or directory"},
        {"gen_dll_missing", "Błąd ładowania biblioteki NAME=[gen_dll_missing]",
         "No such file or directory"},
        // The name comes from the database; it never loads outside plugins/.
        {"../elsewhere/outside.so", "Błąd ładowania biblioteki NAME=[../elsewhere/outside.so]", ""},
        {"/bin/true.so", "Błąd ładowania biblioteki NAME=[/bin/true.so]", ""},
        {"undefined.so", "Błąd ładowania biblioteki NAME=[undefined.so]",
         "undefined symbol: zz_test_missing_symbol"},
        {"no_entry.so", "Biblioteka NAME=[no_entry.so] nie udostępnia funkcji GenerateDoc", ""},
        {"throw_own.so", "Wtyczka NAME=[throw_own.so] zgłosiła wyjątek faktura::PluginFault", ""},
        {"throw_std.so",
         "Wtyczka NAME=[throw_std.so] zgłosiła wyjątek faktura::PluginFailure: brak danych "
         "kontrahenta",
         ""},
        {"crash.so",
         "Proces generatora wtyczki NAME=[crash.so] został przerwany sygnałem 11 (Segmentation "
         "fault)",
         ""},
        {"exit.so",
         "Proces generatora wtyczki NAME=[exit.so] zakończył się kodem wyjścia 3 bez zwrócenia "
         "wyniku",
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto record = MakeRecord('D', folder.gen);
        CaptureLog log;
        const auto failure = RunNative(folder, **record, c.name, &log);
        EXPECT_EQ(failure, c.message);
        const std::string rowStart = "Biblioteka NAME=[" + c.name + "] nie została załadowana: ";
        // rfind at position 0 tests whether the message starts with rowStart.
        const auto row = std::find_if(log.lines.begin(), log.lines.end(), [&](const auto& line) {
            return line.kind == 'R' && line.source == "LoadDLL" &&
                   line.message.rfind(rowStart, 0) == 0;
        });
        if (c.reason.empty()) {
            // An empty reason means the loader must have logged no row at all for this name.
            EXPECT_EQ(row, log.lines.end());
        } else {
            ASSERT_NE(row, log.lines.end());
            EXPECT_NE(row->message.find(c.reason), std::string::npos) << row->message;
        }
    }
    // The server goes on: the next job runs normally.
    auto record = MakeRecord('D', folder.gen);
    // After the crashes and exits above, a plain plugin still runs, so a failed child does not
    // affect later runs.
    EXPECT_EQ(RunNative(folder, **record, "good.so"), std::nullopt);
}

TEST(NativePlugin, ChangesToFixedFieldsComeBackStringsAndArraysStay) {
    ProgramFolder folder;
    folder.InstallPlugin("change", "change.so");
    auto record = MakeRecord('D', folder.gen);
    TGenerateInfo& info = **record;
    TExRoz* positions = info.ExDok.Roz;
    // A copy of the second position, taken before the run, to compare against byte for byte
    // afterwards.
    const TExRoz second = positions[1];

    EXPECT_EQ(RunNative(folder, info, "change.so"), std::nullopt);
    EXPECT_EQ(TextOf(info.JobInfo.Email), "nowy@example.com");
    EXPECT_EQ(info.SendKind, ZZ_SEND_FTP);
    // The array pointer is unchanged after the run, its length stays 3, the first quantity reads
    // 99 and the second position is untouched.
    EXPECT_EQ(info.ExDok.Roz, positions);  // the program's own array
    EXPECT_EQ(ZzArrayLength(info.ExDok.Roz), 3);
    EXPECT_EQ(positions[0].Ilosc, 99.0);
    EXPECT_EQ(std::memcmp(&positions[1], &second, sizeof second), 0);
    // The counterparty name keeps its value after the run.
    EXPECT_EQ(TextOf(info.ExDok.Oew.Odbiorca.Nazwa), Cp("Hurtownia Żółw"));
}

TEST(NativePlugin, ChildSeesStringsAndArraysWithTheirPrefixes) {
    ProgramFolder folder;
    folder.InstallPlugin("probe", "probe.so");
    auto record = MakeRecord('L', folder.gen);
    (*record)->ExDok.Ofe.Sposob = record->storage.NewString("kurier");
    // A descriptor of the server that a child could inherit.
    const int open = ::open("/proc/self/exe", O_RDONLY);
    ASSERT_GE(open, 0);
    const auto result = RunNative(folder, **record, "probe.so");
    ::close(open);
    ASSERT_EQ(result, std::nullopt);
    const std::string probe = ReadFile(folder.gen + "probe.txt");
    // Standard descriptors, the channel and the plugin's own listing only.
    EXPECT_NE(probe.find("fds=0 1 2 3 4 \n"), std::string::npos) << probe;
    EXPECT_NE(probe.find("JobId=42\n"), std::string::npos) << probe;
    EXPECT_NE(probe.find("Dzp.count=2 Dzp.ref=1\n"), std::string::npos) << probe;
    // "Opis źdźbła 1" is 13 characters, each one byte in Windows-1250, so len=13.
    EXPECT_NE(probe.find("Dzp[1].Opis=" + Cp("Opis źdźbła 1") + " len=13 ref=1 term=0\n"),
              std::string::npos)
        << probe;
    // Fixed-width fields arrive padded: the document to 10 characters and Sel to 3.
    EXPECT_NE(probe.find("Dzp[0].Dokument=[ZD9       ] Sel=[M1 ] VAT=23 Klasa=L Ilosc=200\n"),
              std::string::npos)
        << probe;
    EXPECT_NE(probe.find("Ofe.Sposob=kurier\n"), std::string::npos) << probe;
    // This class L record has no Roz or Ofp array, and the child sees both as null.
    EXPECT_NE(probe.find("Roz=null Ofp=null\n"), std::string::npos) << probe;
}

// The first run fails. Copying the sample over the same file then changes what the second run
// does, so the library is not held from one run to the next.
TEST(NativePlugin, LibraryFileCanBeReplacedAfterARun) {
    ProgramFolder folder;
    folder.InstallPlugin("fail", "plugin.so");
    auto record = MakeRecord('N', folder.gen);
    EXPECT_NE(RunNative(folder, **record, "plugin.so"), std::nullopt);
    folder.InstallPlugin("sample", "plugin.so");
    auto again = MakeRecord('N', folder.gen);
    EXPECT_EQ(RunNative(folder, **again, "plugin.so"), std::nullopt);
    EXPECT_EQ(folder.GeneratedFiles(), std::vector<std::string>{"OF4.txt"});
}

// The runner inside the child: one library per call, released afterwards.
TEST(NativePlugin, InProcessRunnerReleasesTheLibrary) {
    ProgramFolder folder;
    folder.InstallPlugin("fail", "fail.so");
    TNativePlugin plugin(folder.plugins);
    auto record = MakeRecord('D', folder.gen);
    // The failing plugin throws and the library is released anyway: Loaded is false and
    // /proc/self/maps no longer lists the file.
    EXPECT_THROW(plugin.RunDllPlugin(**record, "fail.so"), Error);
    EXPECT_FALSE(plugin.Loaded());
    EXPECT_EQ(ReadFile("/proc/self/maps").find(folder.plugins + "fail.so"), std::string::npos);

    plugin.LoadDLL("fail.so");
    // A second LoadDLL without UnloadDLL in between is refused.
    EXPECT_ZZ_ERROR(plugin.LoadDLL("fail.so"), "Należy użyć UnloadDLL przed LoadDLL");
    plugin.UnloadDLL();
    EXPECT_FALSE(plugin.Loaded());
}

// A caller outside a job picks the folder the generator writes into.
TEST(NativePlugin, CallerChoosesTheTargetFolder) {
    ProgramFolder folder;
    folder.InstallPlugin("sample", "faktura.so");
    folder.InstallSampleScript("faktura.php");
    const std::string target = folder.root + "podglad/";
    std::filesystem::create_directories(target);
    for (const std::string name : {"faktura.so", "faktura.php"}) {
        SCOPED_TRACE(name);
        std::filesystem::remove_all(target + "FV123.txt");
        auto record = MakeRecord('D', folder.gen);
        CaptureLog log;
        // The kind comes from the name, so the same target is tried with the native plugin and
        // with the script.
        const GeneratorRun run{*GeneratorKindOf(name), name, target, folder.Environment(),
                               std::chrono::seconds(60)};
        EXPECT_NO_THROW(RunGenerator(**record, run, log));
        // The record's Dir becomes the target in Windows-1250, and the file lands there rather
        // than in gen.
        EXPECT_EQ(TextOf((*record)->Dir), ToCp1250(target));
        EXPECT_TRUE(std::filesystem::exists(target + "FV123.txt"));
        EXPECT_TRUE(folder.GeneratedFiles().empty());
    }
    auto record = MakeRecord('D', folder.gen);
    CaptureLog log;
    // A folder without the trailing slash, and one whose name alone is 255 characters, are both
    // refused with the folder in the message.
    for (const std::string& bad :
         {folder.root + "bez_ukosnika", "/" + std::string(255, 'a') + "/"}) {
        try {
            RunGenerator(**record, {GeneratorKind::Native, "faktura.so", bad, folder.Environment()},
                         log);
            // Reached only if the bad folder was accepted.
            ADD_FAILURE() << bad;
        } catch (const Error& error) {
            EXPECT_EQ(error.what(), "Niepoprawny folder docelowy generatora: " + bad);
        }
    }
    // A name that is neither a plugin nor a script has no kind.
    EXPECT_EQ(GeneratorKindOf("faktura.txt"), std::nullopt);
}

TEST(NativePlugin, PluginKindFollowsTheName) {
    EXPECT_TRUE(IsNativePluginName("faktura.dll"));
    // A name containing dll counts as native even with a .php ending, which is also why
    // faktura.dll.php is not a script.
    EXPECT_TRUE(IsNativePluginName("dll_faktura.php"));  // "dll" wins
    EXPECT_TRUE(IsNativePluginName("libfaktura.so"));
    // Matching is case-sensitive, and .so must end the name.
    EXPECT_FALSE(IsNativePluginName("FAKTURA.DLL"));
    EXPECT_FALSE(IsNativePluginName("faktura.so.1"));
    EXPECT_TRUE(IsScriptPluginName("faktura.php"));
    EXPECT_FALSE(IsScriptPluginName("faktura.dll.php"));
    EXPECT_FALSE(IsScriptPluginName("faktura.PHP"));
}

// The server's entry point takes the folders from the program folder.
TEST(NativePlugin, ServerEntryPointUsesTheProgramFolder) {
    ProgramFolder folder;
    folder.InstallPlugin("sample", "faktura.dll");
    ::setenv("ZAVUZADA_HOME", folder.root.c_str(), 1);
    auto record = MakeRecord('E', folder.gen);
    EXPECT_NO_THROW(RunDllPlugin(**record, "faktura.dll"));
    EXPECT_EQ(folder.GeneratedFiles(), std::vector<std::string>{"FV123.txt"});
    ::unsetenv("ZAVUZADA_HOME");
}

}  // namespace
}  // namespace zz::test
