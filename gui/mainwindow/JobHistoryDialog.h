#pragma once
// A job's delivery history: its delivery records newest first (when, which
// way, where to, what came of it and what the partner's server answered,
// Message-ID, sizes, SHA-256) and the name of the copy a resend would send,
// or why there is none.
#include <QDialog>
#include <vector>

#include "engine/records/AttemptTable.h"

class QLabel;
class QTableWidget;

namespace zz {

class TJobHistoryDialog : public QDialog {
    Q_OBJECT
public:
    // records: newest first, as ReadJobAttempts gives them.
    TJobHistoryDialog(int jobId, const std::vector<AttemptRecord>& records,
                      QWidget* parent = nullptr);

    QTableWidget* Table() const { return table_; }
    QLabel* KeptCopyLabel() const { return keptCopy_; }

    // "Zachowana kopia: ARCHIVE/<name>" of the newest sent delivery, marked
    // when it was pruned; or that there is none.
    static QString KeptCopyText(const std::vector<AttemptRecord>& records);

private:
    QTableWidget* table_;
    QLabel* keptCopy_;
};

}  // namespace zz
