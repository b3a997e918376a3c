// Generators on documents loaded from a real host database: the samples on
// every class, and the exchange file a script is pointed at.
#include <gtest/gtest.h>
#include <shapefil.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>

#include "base/Encoding.h"
#include "base/Error.h"
#include "documents/ExDok.h"
#include "documents/ExchangeDbf.h"
#include "documents/FieldKinds.h"
#include "documents/LoadDokument.h"
#include "generators/Generators.h"
#include "tests/generators/GeneratorTestSupport.h"
#include "tests/support/db/HostDatabase.h"

namespace zz::test {
namespace {

// One host database and one program folder serve the whole suite. ZAVUZADA_HOME points at the
// folder's root while the suite runs and is unset after both are freed.
class LoadedDocument : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        db_ = new HostDatabase("gen");
        folder_ = new ProgramFolder();
        ::setenv("ZAVUZADA_HOME", folder_->root.c_str(), 1);
        db_->PointConfigHere();
    }
    static void TearDownTestSuite() {
        delete folder_;
        delete db_;
        ::unsetenv("ZAVUZADA_HOME");
    }

    // A job's generation record for the document, loaded as a job's load
    // does it: its exchange file is the job's own.
    struct Job {
        ExDok dok;
        std::unique_ptr<TGenerateInfo> info = std::make_unique<TGenerateInfo>();
        std::string gen;
    };
    // Loads the document with the exchange file named for jobId. Then builds the generation record
    // around it with that job id and a folder of its own, TMP/job<id>/, given to the record in
    // Windows-1250.
    static std::unique_ptr<Job> Load(const std::string& symbol, int jobId) {
        auto job = std::make_unique<Job>();
        EXPECT_TRUE(LoadDokument(job->dok, ToCp1250(symbol), GetDbfFileName(jobId))) << symbol;
        // The record is zeroed before its fields are set, so every field not set here starts at
        // zero.
        std::memset(job->info.get(), 0, sizeof(TGenerateInfo));
        job->info->ExDok = job->dok.Rec();
        job->info->JobId = jobId;
        job->gen = folder_->root + "TMP/job" + std::to_string(jobId) + "/";
        std::filesystem::create_directories(job->gen);
        SetText(job->info->Dir, ToCp1250(job->gen));
        return job;
    }
    // Names come unsorted; the callers compare only folders holding a single file.
    static std::vector<std::string> Files(const std::string& folder) {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

    static HostDatabase* db_;
    static ProgramFolder* folder_;
};

HostDatabase* LoadedDocument::db_ = nullptr;
ProgramFolder* LoadedDocument::folder_ = nullptr;

TEST_F(LoadedDocument, SamplesWriteEveryClass) {
    folder_->InstallPlugin("sample", "sample_plugin.so");
    folder_->InstallSampleScript("sample_script.php");
    struct Case {
        const char* symbol;
        bool script;  // class L documents never reach a script
        const char* file;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"WZ 1/2026", true, "WZ_1_2026.txt", {"ŻURAWIK", "Mąka pszenna typ 450 1kg"}},
        {"FV 7/2026", true, "FV_7_2026.txt", {"ŚLĄSK", "Śledź w oleju 300g"}},
        {"ZD 3/2026", false, "ZD_3_2026.txt", {"MŁYN", "Mąka pszenna typ 450 1kg"}},
        {"OF 4/2026", true, "OF_4_2026.txt", {"ŚLĄSK"}},
    };
    // Each run takes the next id, so every run has its own folder and exchange file: WZ gets 101
    // and 102, FV gets 103 and 104, ZD gets only 105, and OF gets 106 and 107.
    int jobId = 100;
    for (const auto& c : cases) {
        for (const bool script : {false, true}) {
            if (script && !c.script) {
                continue;
            }
            SCOPED_TRACE(std::string(c.symbol) + (script ? " script" : " plugin"));
            auto job = Load(c.symbol, ++jobId);
            if (script) {
                EXPECT_NO_THROW(RunScriptPlugin(*job->info, "sample_script.php"));
            } else {
                EXPECT_NO_THROW(RunDllPlugin(*job->info, "sample_plugin.so"));
            }
            // Exactly one file, the one named in the case, must be written in the run's folder.
            ASSERT_EQ(Files(job->gen), std::vector<std::string>{c.file});
            const std::string text = ReadFile(job->gen + c.file);
            for (const auto& piece : c.expected) {
                // The output is searched for the Windows-1250 form of each expected piece.
                EXPECT_NE(text.find(ToCp1250(piece)), std::string::npos) << piece << "\n" << text;
            }
        }
    }
}

// Both documents are loaded before either script runs, as in a worker cycle:
// each script is still pointed at the exchange file of its own document.
TEST_F(LoadedDocument, ScriptGetsTheExchangeFileOfItsOwnDocument) {
    // The script writes the exchange file path it was given, from ZEFO_FILEFROMVANT, into zefo.txt
    // in its job's folder.
    folder_->WriteScript("zefo.php",
                         "<?php\nfile_put_contents($_SERVER['GenerateInfo_Dir'] . 'zefo.txt',\n"
                         "  $_SERVER['ZEFO_FILEFROMVANT']);\n");
    auto first = Load("WZ 1/2026", 1);
    auto second = Load("FV 7/2026", 2);
    // A std::map runs job 1 before job 2, so the second load has already happened when the first
    // script runs.
    const std::map<int, std::pair<Job*, std::string>> jobs = {{1, {first.get(), "WZ 1/2026"}},
                                                              {2, {second.get(), "FV 7/2026"}}};
    for (const auto& [jobId, job] : jobs) {
        SCOPED_TRACE(jobId);
        ASSERT_NO_THROW(RunScriptPlugin(*job.first->info, "zefo.php"));
        const std::string dbf = ReadFile(job.first->gen + "zefo.txt");
        // The path must be this job's own, not the one loaded last.
        EXPECT_EQ(dbf, GetDbfFileName(jobId));
        DBFHandle handle = DBFOpen(dbf.c_str(), "rb");
        ASSERT_NE(handle, nullptr) << dbf;
        const int field = DBFGetFieldIndex(handle, "DOKUMENT");
        ASSERT_GE(field, 0);
        ASSERT_GT(DBFGetRecordCount(handle), 0);
        // Every row must belong to this job's document, which shows the second load did not
        // overwrite the first job's file.
        for (int row = 0; row < DBFGetRecordCount(handle); ++row) {
            EXPECT_EQ(Trim(DBFReadStringAttribute(handle, row, field)), job.second);
        }
        DBFClose(handle);
    }
}

}  // namespace
}  // namespace zz::test
