#pragma once
// The job's generation record: the TGenerateInfo that generators and senders
// receive, with the document's strings and arrays it points to.
#include <string>

#include "documents/ExDok.h"
#include "sdk/zavuzada_plugin.h"

namespace zz {

class TDbAdapter;  // db/DbAdapter.h

class GenerationRecord {
public:
    GenerationRecord();
    GenerationRecord(const GenerationRecord&) = delete;
    GenerationRecord& operator=(const GenerationRecord&) = delete;

    void Clear();  // all zero

    // Both read within the unit of work of db, which is connected.
    bool LoadJobInfo(TDbAdapter& db, int jobId);
    // Loads the document and writes this job's own exchange DBF file.
    bool LoadDokument(TDbAdapter& db, const std::string& symbol, int jobId);
    // Copies the loaded (or empty) document into the record.
    void TakeDokument();

    void SetDir(const std::string& dir);
    void SetJobId(int jobId);
    void SetSendKind(std::uint8_t kind);
    std::uint8_t GetSendKind() const { return info_.SendKind; }

    const std::string& Dir() const { return dir_; }
    const std::string& ExchangeDbf() const { return exchangeDbf_; }
    TGenerateInfo& Info() { return info_; }
    const TGenerateInfo& Info() const { return info_; }

private:
    TGenerateInfo info_;
    ExDok dok_;  // owns what info_.ExDok points to
    std::string dir_;
    std::string exchangeDbf_;
};

}  // namespace zz
