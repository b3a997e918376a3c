// The PHP script runner through the generator child and the real embedded
// PHP runtime: the variables a script sees, its warnings and errors, and the
// engine's configuration.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <thread>

#include "base/Error.h"
#include "base/EventLog.h"
#include "base/MainWindowLink.h"
#include "config/Config.h"
#include "documents/FieldKinds.h"
#include "generators/Generators.h"
#include "generators/child/GeneratorProcess.h"
#include "tests/generators/GeneratorTestSupport.h"
#include "tests/generators/TestDocuments.h"
#include "tests/support/common/CaptureLink.h"

namespace zz::test {
namespace {

// Writes every server variable as "name=value" lines, in their order.
const char* const kDumpScript = R"(<?php
$out = '';
foreach ($_SERVER as $name => $value) {
    $out .= $name . '=' . $value . "\n";
}
file_put_contents($_SERVER['GenerateInfo_Dir'] . 'vars.txt', $out);
)";

// failure holds the message of the Error thrown by the run and is empty on success; log collects
// the lines the child reported.
struct ScriptRun {
    std::optional<std::string> failure;
    CaptureLog log;
};

// Passes no timeout, unlike the RunLimits tests. Only Error is turned into a failure; any other
// exception reaches gtest.
ScriptRun RunScript(const ProgramFolder& folder, TGenerateInfo& info, const std::string& name) {
    ScriptRun run;
    try {
        RunInGeneratorChild(GeneratorKind::Script, info, name, folder.Environment(), run.log);
    } catch (const Error& error) {
        run.failure = error.what();
    }
    return run;
}

// order keeps the names in the order the script emitted them, so that Position can compare them;
// values gives lookup by name.
struct Dump {
    std::vector<std::string> order;
    std::map<std::string, std::string> values;
    bool Has(const std::string& name) const { return values.count(name) != 0; }
    // For a name that is absent this returns order.size(), which places it after every name that
    // is present.
    std::size_t Position(const std::string& name) const {
        return std::find(order.begin(), order.end(), name) - order.begin();
    }
};

// Each call uses a fresh folder and a new record of the given class, runs the dump script and
// parses the vars.txt it wrote.
Dump DumpVariables(char klasa) {
    ProgramFolder folder;
    folder.WriteScript("dump.php", kDumpScript);
    auto record = MakeRecord(klasa, folder.gen);
    const ScriptRun run = RunScript(folder, **record, "dump.php");
    EXPECT_EQ(run.failure, std::nullopt);
    Dump dump;
    const std::string text = ReadFile(folder.gen + "vars.txt");
    std::size_t start = 0;
    while (start < text.size()) {
        const auto end = text.find('\n', start);
        const std::string line = text.substr(start, end - start);
        // The line is split at the first '=', so a value that itself contains '=' stays whole.
        const auto eq = line.find('=');
        dump.order.push_back(line.substr(0, eq));
        dump.values[line.substr(0, eq)] = line.substr(eq + 1);
        start = end + 1;
    }
    // The folders of this run, for the tests that compare them.
    dump.values["@php"] = folder.php;
    // The '@' keys let expected values be built from this run's folders. Because order is not
    // changed, Position never sees them.
    dump.values["@gen"] = folder.gen;
    return dump;
}

// Values pass through untrimmed: ExDok_Oew_Dotyczy keeps its trailing spaces and DB_LOKAL keeps
// the spaces around it. ExDok_Roz_Length is 3, so the positions are numbered 0 to 2.
TEST(ScriptPlugin, ScriptSeesTheVariablesOfAClassDDocument) {
    const Dump dump = DumpVariables('D');
    const std::map<std::string, std::string> expected = {
        {"ZAVUZADA_PHP_PATH", dump.values.at("@php")},
        {"GenerateInfo_Dir", dump.values.at("@gen")},
        {"JobInfo_FrmNazwa", Cp("Firma Źródło")},
        {"JobInfo_FrmMiejsc", Cp("Łódź")},
        {"JobInfo_KonNazwa", Cp("Hurtownia Żółw")},
        {"JobInfo_FrmKonto", "PL61109010140000071219812874"},
        {"ExDok_DokKlasa", "D"},
        {"ExDok_BtoN", "1"},
        {"ExDok_Oew_Kon_Nazwa", Cp("Hurtownia Żółw")},
        {"ExDok_Oew_Kon_Termin", "14"},
        {"ExDok_Oew_Kon_Rabat", "5.5"},
        {"ExDok_Oew_Dokument", "FV123"},
        {"ExDok_Oew_Data", "2009.03.07"},
        {"ExDok_Oew_DataSpr", "1899.12.30"},
        {"ExDok_Oew_Winien", "100"},
        {"ExDok_Oew_Dotyczy", "FV123     "},
        {"ExDok_Oew_Uwagi", Cp("Dostawa do 12:00, ąę")},
        {"ExDok_Roz_Length", "3"},
        {"ExDok_Roz_0_CenaNetto", "12.5"},
        {"ExDok_Roz_1_CenaBrutto", "15.375"},
        {"ExDok_Roz_2_Ilosc", "4"},
        {"ExDok_Roz_0_Art_Indeks", "IND1"},
        {"ExDok_Roz_2_Art_Artykul", Cp("Śruba nr 3")},
        {"ExDok_Roz_0_Art_DataSpr", "2009.03.07"},
        {"ExDok_Roz_0_Art_DataZak", "1899.12.30"},
        {"ExDok_Dza_Data", "1899.12.30"},
        {"ExDok_Dza_KonEx_Termin", "0"},
        {"ExDok_Dzp_Length", "0"},
        {"ExDok_Ofe_Data", "1899.12.30"},
        {"ExDok_Ofe_Sposob", ""},
        {"ExDok_Ofe_Kon_Nazwa", ""},
        {"ExDok_Ofp_Length", "0"},
        {"ZEFO_FILEFORVANT", dump.values.at("@gen") + "FV123"},
        {"ZEFO_PATH", dump.values.at("@php")},
        {"PRG_MAGAZYN", "M1"},
        {"DB_LOKAL", " 127.0.0.1:/srv/bazy/vantor.fdb "},
        {"OPR_ID", "1"},
        {"OPR_OPERATOR", "ADMIN"},
        {"DOK_DATA", "2009.03.07"},
        {"DOK_TERMIN", "2009.03.21"},
        {"KON_NAZWA", Cp("Hurtownia Żółw")},
        {"KON_NIP", "123-456-78-90"},
    };
    for (const auto& [name, value] : expected) {
        // ASSERT stops at the first missing name, so that at() on the next line cannot throw.
        ASSERT_TRUE(dump.Has(name)) << name;
        EXPECT_EQ(dump.values.at(name), value) << name;
    }
    // With 3 Roz positions there is no index 3, and ExDok_Oew_Odbiorca is not exported for this
    // record.
    EXPECT_FALSE(dump.Has("ExDok_Roz_3_Id"));
    EXPECT_FALSE(dump.Has("ExDok_Oew_Odbiorca"));
    // The order in which the variables were added.
    const char* const order[] = {"ZAVUZADA_PHP_PATH",
                                 "GenerateInfo_Dir",
                                 "JobInfo_FrmLogo",
                                 "JobInfo_FrmKonto",
                                 "ExDok_DokKlasa",
                                 "ExDok_BtoN",
                                 "ExDok_Oew_Kon_Id",
                                 "ExDok_Oew_Kon_Koment",
                                 "ExDok_Oew_Dokument",
                                 "ExDok_Roz_Length",
                                 "ExDok_Roz_0_Art_Sel",
                                 "ExDok_Roz_0_Id",
                                 "ExDok_Roz_1_Art_Sel",
                                 "ExDok_Dza_Dokument",
                                 "ExDok_Dza_KonEx_Id",
                                 "ExDok_Dzp_Length",
                                 "ExDok_Ofe_Dokument",
                                 "ExDok_Ofe_Kon_Id",
                                 "ExDok_Ofp_Length",
                                 "ZEFO_FILEFROMVANT",
                                 "ZEFO_FILEFORVANT",
                                 "DB_LOKAL",
                                 "DOK_DOKUMENT",
                                 "KON_ID",
                                 "KON_NIP"};
    // Adjacent pairs are compared, so the 25 names give 24 checks. They fix only the relative
    // order of the listed names; names between them are not constrained.
    for (std::size_t i = 1; i < std::size(order); ++i) {
        EXPECT_LT(dump.Position(order[i - 1]), dump.Position(order[i])) << order[i];
    }
}

// In class N the offer has 2 positions and Roz is empty. ExDok_Ofe_Sel keeps its trailing space,
// "M1 ".
TEST(ScriptPlugin, OfferPositionsHaveNoArticleVariables) {
    const Dump dump = DumpVariables('N');
    EXPECT_EQ(dump.values.at("ExDok_DokKlasa"), "N");
    EXPECT_EQ(dump.values.at("ExDok_Ofp_Length"), "2");
    EXPECT_EQ(dump.values.at("ExDok_Ofp_0_Id"), "10");
    EXPECT_EQ(dump.values.at("ExDok_Ofp_1_Id"), "11");
    EXPECT_EQ(dump.values.at("ExDok_Ofp_1_CenaNetto"), "7.5");
    EXPECT_EQ(dump.values.at("ExDok_Ofe_Sposob"), "kurier");
    EXPECT_EQ(dump.values.at("ExDok_Ofe_Sel"), "M1 ");
    EXPECT_EQ(dump.values.at("ExDok_Oew_Data"), "1899.12.30");
    EXPECT_EQ(dump.values.at("ExDok_Roz_Length"), "0");
    EXPECT_EQ(dump.values.at("PRG_MAGAZYN"), "M1");
    EXPECT_EQ(dump.values.at("DOK_SPOSOB"), "kurier");
    EXPECT_EQ(dump.values.at("KON_ID"), "8");
    // rfind with position 0 is a prefix test: no emitted name may begin with the article prefix of
    // offer position 0.
    for (const auto& name : dump.order) {
        EXPECT_EQ(name.rfind("ExDok_Ofp_0_Art_", 0), std::string::npos) << name;
    }
}

TEST(ScriptPlugin, WarningsLogAndErrorsFail) {
    ProgramFolder folder;
    // Line 7 raises the warning; the script goes on and writes its file.
    folder.WriteScript("warn.php",
                       "<?php\n"
                       "// a warning that does not stop the script\n"
                       "\n"
                       "$dir = $_SERVER['GenerateInfo_Dir'];\n"
                       "error_log('zapis do dziennika');\n"
                       "\n"
                       "trigger_error(\"Uwaga: \\xbf\\xf3\\xb3w\", E_USER_WARNING);\n"
                       "file_put_contents($dir . 'po.txt', 'dalej');\n");
    folder.WriteScript("error.php",
                       "<?php\n"
                       "$dir = $_SERVER['GenerateInfo_Dir'];\n"
                       "trigger_error(\"B\\xb3\\xb9d skryptu\", E_USER_ERROR);\n"
                       "file_put_contents($dir . 'error.txt', 'nigdy');\n");
    folder.WriteScript("parse.php", "<?php\n$a = 1;\n$b = ;\n");
    // Output from echo and print_r must not turn into a file in the generator folder.
    folder.WriteScript("echo.php", "<?php\necho 'tylko tekst';\nprint_r($_SERVER);\n");

    auto record = MakeRecord('D', folder.gen);
    ScriptRun warn = RunScript(folder, **record, "warn.php");
    EXPECT_EQ(warn.failure, std::nullopt);
    // Exactly two lines: the log line and the warning, with nothing else from the engine.
    ASSERT_EQ(warn.log.lines.size(), 2u);
    EXPECT_EQ(warn.log.lines[0].kind, 'L');
    EXPECT_EQ(warn.log.lines[0].message, "PHP: zapis do dziennika");
    EXPECT_EQ(warn.log.lines[1].kind, 'R');
    EXPECT_EQ(warn.log.lines[1].source, "PHP WARNING");
    EXPECT_EQ(warn.log.lines[1].message, "Ln: 7: Uwaga: żółw");
    EXPECT_EQ(ReadFile(folder.gen + "po.txt"), "dalej");

    EXPECT_EQ(RunScript(folder, **record, "error.php").failure, "Ln: 3: Błąd skryptu");
    EXPECT_FALSE(std::filesystem::exists(folder.gen + "error.txt"));

    const auto parse = RunScript(folder, **record, "parse.php").failure;
    ASSERT_TRUE(parse.has_value());
    EXPECT_EQ(parse->rfind("Ln: 3: syntax error, unexpected", 0), 0u) << *parse;

    std::filesystem::remove_all(folder.gen);
    std::filesystem::create_directories(folder.gen);
    EXPECT_EQ(RunScript(folder, **record, "echo.php").failure, std::nullopt);
    EXPECT_TRUE(folder.GeneratedFiles().empty());

    // A missing script fails before anything runs, and the message names the plugins folder joined
    // with the given name.
    EXPECT_EQ(RunScript(folder, **record, "brak.php").failure,
              "File " + folder.plugins + "brak.php does not exists");
    // A name that climbs out of the plugins folder is refused with the same message, even though
    // echo.php exists at that path.
    EXPECT_EQ(RunScript(folder, **record, "../plugins/echo.php").failure,
              "File " + folder.plugins + "../plugins/echo.php does not exists");
}

TEST(ScriptPlugin, ExchangeVariablesFailBeforeTheScriptRuns) {
    ProgramFolder folder;
    folder.WriteScript("dump.php", kDumpScript);
    auto klasaL = MakeRecord('L', folder.gen);
    EXPECT_EQ(RunScript(folder, **klasaL, "dump.php").failure,
              "Nie można pobrać odbiorcy dla klasy L dokumentu");

    auto noSel = MakeRecord('D', folder.gen);
    // With an empty store symbol in Oew.Sel the document symbol cannot be built.
    SetText((*noSel)->ExDok.Oew.Sel, "");
    EXPECT_EQ(RunScript(folder, **noSel, "dump.php").failure,
              "Błąd pobierania symbolu magazynu w GetDokumentSymbol");
    EXPECT_TRUE(folder.GeneratedFiles().empty());
}

// The file uses CRLF line ends. Only the extension_dir line is rewritten, to the php folder and
// without spaces around '='. Every other line and every line end is kept byte for byte.
TEST(ScriptPlugin, PhpIniGetsExtensionDirAndKeepsTheRest) {
    ProgramFolder folder;
    WriteFile(folder.php + "php.ini",
              "; ustawienia\r\n[PHP]\r\nmemory_limit = 96M\r\nextension_dir = \"/stary/\"\r\n"
              "[Date]\r\ndate.timezone = Europe/Warsaw\r\n");
    folder.WriteScript("ini.php",
                       "<?php\nfile_put_contents($_SERVER['GenerateInfo_Dir'] . 'ini.txt',\n"
                       "  ini_get('memory_limit') . '|' . ini_get('extension_dir') . '|' .\n"
                       "  ini_get('date.timezone') . '|' . ini_get('html_errors'));\n");
    auto record = MakeRecord('E', folder.gen);
    EXPECT_EQ(RunScript(folder, **record, "ini.php").failure, std::nullopt);
    // The script joins four settings with '|'. html_errors reads as 0 although php.ini does not
    // set it.
    EXPECT_EQ(ReadFile(folder.gen + "ini.txt"), "96M|" + folder.php + "|Europe/Warsaw|0");
    EXPECT_EQ(ReadFile(folder.php + "php.ini"),
              "; ustawienia\r\n[PHP]\r\nmemory_limit = 96M\r\nextension_dir=\"" + folder.php +
                  "\"\r\n[Date]\r\ndate.timezone = Europe/Warsaw\r\n");

    // A missing file is created with the section.
    std::filesystem::remove(folder.php + "php.ini");
    // The second run, without php.ini, must still succeed and write a new file that has a [PHP]
    // section and the extension_dir line.
    EXPECT_EQ(RunScript(folder, **record, "ini.php").failure, std::nullopt);
    const std::string created = ReadFile(folder.php + "php.ini");
    EXPECT_NE(created.find("[PHP]"), std::string::npos);
    EXPECT_NE(created.find("extension_dir=\"" + folder.php + "\""), std::string::npos);
}

// An extension is enabled by one line in php/php.ini, its library lying in
// php/ (extension_dir); one that is missing leaves a log line naming it.
TEST(ScriptPlugin, ExtensionNamedInPhpIniLoadsAndAMissingOneIsLogged) {
    ProgramFolder folder;
    std::filesystem::copy_file(std::string(ZZ_PHP_EXTENSION_DIR) + "/mbstring.so",
                               folder.php + "mbstring.so");
    WriteFile(folder.php + "php.ini", "[PHP]\r\nextension=mbstring\r\n");
    folder.WriteScript("mb.php",
                       "<?php\nfile_put_contents($_SERVER['GenerateInfo_Dir'] . 'mb.txt',\n"
                       "  mb_convert_encoding(\"\\xbf\\xf3\\xb3w\", 'UTF-8', 'ISO-8859-2'));\n");
    auto record = MakeRecord('D', folder.gen);
    const ScriptRun mb = RunScript(folder, **record, "mb.php");
    EXPECT_EQ(mb.failure, std::nullopt);
    // No startup warning may appear when the extension loads.
    EXPECT_TRUE(mb.log.lines.empty()) << mb.log.lines[0].message;
    EXPECT_EQ(ReadFile(folder.gen + "mb.txt"), "żółw");

    // An extension that cannot be found does not fail the run; it leaves one 'L' line holding the
    // engine's startup warning.
    WriteFile(folder.php + "php.ini", "[PHP]\r\nextension=brak_rozszerzenia\r\n");
    folder.WriteScript("quiet.php", "<?php\n");
    const ScriptRun missing = RunScript(folder, **record, "quiet.php");
    EXPECT_EQ(missing.failure, std::nullopt);
    ASSERT_EQ(missing.log.lines.size(), 1u);
    EXPECT_EQ(missing.log.lines[0].kind, 'L');
    const std::string& line = missing.log.lines[0].message;
    EXPECT_EQ(line.rfind("PHP: PHP Warning:  PHP Startup: Unable to load dynamic library "
                         "'brak_rozszerzenia'",
                         0),
              0u)
        << line;
    // The path in the message shows that the lookup used the php folder and added the ".so"
    // suffix.
    EXPECT_NE(line.find(folder.php + "brak_rozszerzenia.so"), std::string::npos) << line;
}

// Warnings a script silences are not logged; errors still fail the job.
TEST(ScriptPlugin, SilencedWarningsAreNotLogged) {
    ProgramFolder folder;
    folder.WriteScript("silent.php",
                       "<?php\n"
                       "@trigger_error('wyciszone', E_USER_WARNING);\n"
                       "$a = @$nieznana;\n"
                       "error_reporting(E_ALL & ~E_USER_NOTICE);\n"
                       "trigger_error('pominiete', E_USER_NOTICE);\n"
                       "trigger_error('widoczne', E_USER_WARNING);\n"
                       "$b = $nieznana;\n"
                       "error_reporting(0);\n"
                       "trigger_error('koniec', E_USER_ERROR);\n");
    auto record = MakeRecord('D', folder.gen);
    const ScriptRun run = RunScript(folder, **record, "silent.php");
    EXPECT_EQ(run.failure, "Ln: 9: koniec");
    ASSERT_EQ(run.log.lines.size(), 2u);
    EXPECT_EQ(run.log.lines[0].message, "Ln: 6: widoczne");
    EXPECT_EQ(run.log.lines[1].message, "Ln: 7: Undefined variable $nieznana");
}

// The same sample script runs for classes D, E and N. The folder is emptied each time, so the
// check for one file sees only this class's output: OF4.txt for N and FV123.txt for the others.
TEST(ScriptPlugin, SampleScriptWritesItsDocument) {
    ProgramFolder folder;
    folder.InstallSampleScript("sample_script.php");
    for (const char klasa : {'D', 'E', 'N'}) {
        SCOPED_TRACE(klasa);
        std::filesystem::remove_all(folder.gen);
        std::filesystem::create_directories(folder.gen);
        auto record = MakeRecord(klasa, folder.gen);
        const ScriptRun run = RunScript(folder, **record, "sample_script.php");
        EXPECT_EQ(run.failure, std::nullopt);
        EXPECT_TRUE(run.log.lines.empty());
        const std::string file = klasa == 'N' ? "OF4.txt" : "FV123.txt";
        ASSERT_EQ(folder.GeneratedFiles(), std::vector<std::string>{file});
        const std::string text = ReadFile(folder.gen + file);
        EXPECT_NE(text.find(Cp("Hurtownia Żółw")), std::string::npos) << text;
        EXPECT_NE(text.find("2009.03.07"), std::string::npos) << text;
        // Class N takes its line from the offer positions, while D and E show an index and article
        // from Roz.
        EXPECT_NE(text.find(klasa == 'N' ? Cp("artykuł nr 101") : Cp("IND3 Śruba nr 3")),
                  std::string::npos)
            << text;
    }
}

// The server's entry point: the script's lines reach the event log in order,
// with their kinds, and a warning raises the error indication.
TEST(ScriptPlugin, ServerEntryPointWritesTheEventLog) {
    ProgramFolder folder;
    folder.WriteScript("log.php",
                       "<?php\nerror_log('najpierw');\ntrigger_error('potem', E_USER_NOTICE);\n"
                       "file_put_contents($_SERVER['GenerateInfo_Dir'] . 'x.txt', 'x');\n");
    ::setenv("ZAVUZADA_HOME", folder.root.c_str(), 1);
    // Config is read from ZAVUZADA_HOME, so the environment variable must be set before this call.
    AppConfig();  // loaded at the server's start, before any job
    CaptureLink link;
    EventLog::Instance().Attach(&link);
    EventLog::Instance().Clear();
    auto record = MakeRecord('N', folder.gen);
    // RunScriptPlugin builds the environment from the config itself, which is why no Environment()
    // is passed.
    EXPECT_NO_THROW(RunScriptPlugin(**record, "log.php"));
    ::unsetenv("ZAVUZADA_HOME");
    std::vector<std::pair<char, std::string>> lines;
    for (const auto& row : EventLog::Instance().Rows()) {
        // Each row carries a prefix before the script's text, so rows are matched and cut at
        // "PHP". This also drops rows that do not come from the script.
        const auto at = row.text.find("PHP");
        if (at != std::string::npos) {
            lines.emplace_back(row.kind, row.text.substr(at));
        }
    }
    EventLog::Instance().Detach();
    EXPECT_EQ(lines, (std::vector<std::pair<char, std::string>>{
                         {'L', "PHP: najpierw"}, {'R', "PHP WARNING Ln: 3: potem"}}));
    // Of the two lines only the warning ('R') raises the error indication, so the count is 1.
    EXPECT_EQ(link.errorIndications, 1);
}

// Without a time limit a script that never ends keeps its child (and the
// caller) waiting. The child never outlives the server, though, even in a
// process group of its own.
TEST(ScriptPlugin, EndlessScriptEndsWithTheServer) {
    ProgramFolder folder;
    const std::string pidFile = folder.root + "script.pid";
    folder.WriteScript(
        "loop.php", "<?php\nfile_put_contents('" + pidFile + "', getmypid());\nwhile (true) {}\n");
    auto record = MakeRecord('D', folder.gen);
    // The forked process acts as the server. It runs the endless script with no time limit and
    // then leaves through _exit, so the forked copy never returns into gtest.
    const pid_t server = ::fork();
    ASSERT_GE(server, 0);
    if (server == 0) {
        CaptureLog log;
        try {
            RunInGeneratorChild(GeneratorKind::Script, **record, "loop.php", folder.Environment(),
                                log);
        } catch (...) {
        }
        ::_exit(0);
    }
    // One 20-second deadline bounds both waits: the wait for the pid file and the wait for the
    // script to end.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (ReadFile(pidFile).empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const std::string scriptPid = ReadFile(pidFile);
    ASSERT_FALSE(scriptPid.empty());
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    int status = 0;
    // WNOHANG returns 0 while the process is still running, which shows that it is blocked on its
    // script.
    EXPECT_EQ(::waitpid(server, &status, WNOHANG), 0);  // still waiting for its script

    ::kill(server, SIGKILL);
    ::waitpid(server, &status, 0);
    // Gone, or a zombie waiting for whoever adopted it.
    const auto ended = [&] {
        // The state letter follows the last ')' and one space in /proc/<pid>/stat. rfind skips any
        // ')' inside the command name, and an empty read means the process is gone.
        const std::string stat = ReadFile("/proc/" + scriptPid + "/stat");
        const auto close = stat.rfind(')');
        return stat.empty() || (close != std::string::npos && stat.substr(close + 2, 1) == "Z");
    };
    while (!ended() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(ended());
    // The script is killed directly if it outlived the killed server, so that no busy loop is left
    // running after the test.
    if (!ended()) {
        ::kill(std::stoi(scriptPid), SIGKILL);  // leave nothing running behind the test
    }
}

}  // namespace
}  // namespace zz::test
