/*
 * Builds the record that a job hands to generators and senders: a TGenerateInfo, plus the
 * document, folder and exchange DBF name behind it. Clear zeroes everything, the loaders fill it
 * from the database, and TakeDokument points info_.ExDok at the loaded document only when it is
 * called after LoadDokument.
 */
#include "engine/GenerationRecord.h"

#include <cstring>

#include "base/Encoding.h"
#include "documents/ExchangeDbf.h"
#include "documents/JobInfo.h"
#include "documents/LoadDokument.h"

namespace zz {

GenerationRecord::GenerationRecord() {
    Clear();
}

void GenerationRecord::Clear() {
    std::memset(&info_, 0, sizeof info_);
    dok_.Clear();
    dir_.clear();
    exchangeDbf_.clear();
}

bool GenerationRecord::LoadJobInfo(TDbAdapter& db, int jobId) {
    return zz::LoadJobInfo(db, info_.JobInfo, jobId);
}

bool GenerationRecord::LoadDokument(TDbAdapter& db, const std::string& symbol, int jobId) {
    // The name is stored before the load, so it stays recorded even when the load fails.
    exchangeDbf_ = GetDbfFileName(jobId);
    return zz::LoadDokument(db, dok_, symbol, exchangeDbf_);
}

void GenerationRecord::TakeDokument() {
    // A shallow copy: the strings and arrays stay owned by dok_.
    info_.ExDok = dok_.Rec();
}

void GenerationRecord::SetDir(const std::string& dir) {
    dir_ = dir;
    SetText(info_.Dir, ToCp1250(dir));
}

void GenerationRecord::SetJobId(int jobId) {
    info_.JobId = jobId;
}

void GenerationRecord::SetSendKind(std::uint8_t kind) {
    info_.SendKind = kind;
}

}  // namespace zz
