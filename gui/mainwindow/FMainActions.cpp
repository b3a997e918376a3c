// The job pages: refreshing the views, page changes, the re-queue and
// delete actions of pages 2 and 3, the resend of page 2 and the delivery
// history of any job.
#include <QAction>
#include <QEventLoop>
#include <QTabWidget>
#include <QTimer>
#include <exception>
#include <optional>
#include <thread>

#include "base/Error.h"
#include "base/EventLog.h"
#include "base/MessageBoxes.h"
#include "db/DbAdapter.h"
#include "db/FbConnection.h"
#include "db/Query.h"
#include "engine/ExportWorker.h"
#include "engine/JobState.h"
#include "engine/JobTable.h"
#include "engine/ResendJob.h"
#include "engine/records/AttemptLog.h"
#include "gui/mainwindow/FMain.h"
#include "gui/mainwindow/JobGrid.h"
#include "gui/mainwindow/JobHistoryDialog.h"

namespace zz {

namespace {

constexpr JobState kPageStates[TFMain::kJobPages] = {ejsIdle, ejsDone, ejsSent, ejsError};

bool HasJobActions(int page) {
    return page == 2 || page == 3;
}

}  // namespace

void TFMain::UpdateViews() {
    try {
        if (!adapter_)
            return;  // no connection before the first activation
        if (!adapter_->IsConnected()) {
            for (auto& query : viewQueries_)
                query.reset();
            adapter_->Disconnect();
            adapter_->Connect();
        }
        if (adapter_->IsConnected()) {
            try {
                for (int page = 0; page < kJobPages; ++page)
                    RefreshView(page);
            } catch (...) {
                // The attachment may be gone (server restarted, connection
                // killed) while it still counts as open: the next refresh
                // connects anew.
                for (auto& query : viewQueries_)
                    query.reset();
                adapter_->Disconnect();
                throw;
            }
        } else {
            for (int page = 0; page < kJobPages; ++page) {
                viewQueries_[static_cast<std::size_t>(page)].reset();
                grids_[static_cast<std::size_t>(page)]->CloseView();
            }
        }
    } catch (const std::exception& e) {
        LogError("UpdateViews", e.what());
    }
}

void TFMain::RefreshView(int page) {
    TJobGrid* grid = grids_[static_cast<std::size_t>(page)];
    const int count = grid->JobModel()->RefreshCount();
    std::vector<TJobRow> rows = ReadViewPage(page, 0, count);
    const bool more = static_cast<int>(rows.size()) == count;
    grid->Refresh(std::move(rows), more);
}

std::vector<TJobRow> TFMain::ReadViewPage(int page, std::int64_t afterJobId, int count) {
    if (!adapter_ || !adapter_->IsConnected())
        return {};
    auto& query = viewQueries_[static_cast<std::size_t>(page)];
    if (!query)
        query = std::make_unique<TQuery>(*adapter_);
    OpenJobViewPage(*query, kPageStates[page], afterJobId, count);
    std::vector<TJobRow> rows = ReadJobRows(*query);
    query->Close();
    return rows;
}

void TFMain::ScheduleUpdateViews() {
    // A burst of write-backs (one per job step) makes one refresh; a steady
    // stream still refreshes once per interval.
    if (!refreshTimer_->isActive())
        refreshTimer_->start();
}

void TFMain::PageChanged() {
    actQueue_->setShortcut(QKeySequence());
    actDel_->setShortcut(QKeySequence());
    if (HasJobActions(pages_->currentIndex())) {
        actQueue_->setShortcut(QKeySequence(Qt::Key_Backspace));
        actDel_->setShortcut(QKeySequence(Qt::Key_Delete));
    }
}

void TFMain::PrevPage() {
    if (pages_->currentIndex() > 0)
        pages_->setCurrentIndex(pages_->currentIndex() - 1);
    PageChanged();
}

void TFMain::NextPage() {
    if (pages_->currentIndex() < pages_->count() - 1)
        pages_->setCurrentIndex(pages_->currentIndex() + 1);
    PageChanged();
}

void TFMain::QueueSelected() {
    ChangeSelectedJobs(JobChange::Queue);
}

void TFMain::DeleteSelected() {
    ChangeSelectedJobs(JobChange::Delete);
}

void TFMain::ChangeSelectedJobs(JobChange change) {
    const int page = pages_->currentIndex();
    if (!HasJobActions(page))
        return;
    TJobGrid* grid = grids_[static_cast<std::size_t>(page)];
    TJobTableModel* model = grid->JobModel();
    if (model->rowCount() == 0)
        return;
    const char* question = change == JobChange::Queue
                               ? "Czy chcesz ponownie zakolejkować to zadanie/zadania?"
                               : "Czy chcesz usunąc to zadanie/zadania?";
    if (!AskYesNo(question))
        return;

    const int currentRow = grid->CurrentRow();
    const std::int64_t rememberedJob = currentRow >= 0 ? model->Row(currentRow).jobId : 0;
    grid->setUpdatesEnabled(false);

    std::vector<std::int64_t> jobIds;
    const std::vector<int> selected = grid->SelectedRowNumbers();
    if (!selected.empty()) {
        for (int row : selected)
            jobIds.push_back(model->Row(row).jobId);
        grid->clearSelection();
    } else if (currentRow >= 0) {
        jobIds.push_back(rememberedJob);
    }

    // Each job is committed on its own, so the jobs handled before a failure
    // stay handled; the views are read again and the worker woken once at
    // the end rather than per job.
    bool changed = false;
    try {
        for (std::int64_t jobId : jobIds) {
            if (model->FindJob(jobId) < 0)
                throw Error("Nie znaleziono JOBID");
            ApplyJobChange(change, jobId);
            // Quietly, keeping the transaction: the views read on in it.
            adapter_->Connection().CommitRetaining();
            changed = true;
        }
    } catch (const std::exception& e) {
        ShowError(e.what());
    }
    if (changed) {
        UpdateViews();
        TExportWorker::WakeUp();
    }

    const int row = model->FindJob(rememberedJob);
    if (row >= 0)
        grid->GoToRow(row);
    grid->setUpdatesEnabled(true);
}

void TFMain::ApplyJobChange(JobChange change, std::int64_t jobId) {
    TQuery query(*adapter_);
    // The row may have gone since the views were read (another user).
    if (!JobExists(query, jobId))
        throw Error("Nie znaleziono JOBID");
    if (change == JobChange::Queue)
        RequeueJob(query, jobId);
    else
        DeleteJob(query, jobId);
}

}  // namespace zz

namespace zz {

std::int64_t TFMain::CurrentJobId() const {
    const int page = pages_->currentIndex();
    if (page < 0 || page >= kJobPages)
        return 0;
    const TJobGrid* grid = grids_[static_cast<std::size_t>(page)];
    const int row = grid->CurrentRow();
    return row >= 0 ? grid->JobModel()->Row(row).jobId : 0;
}

void TFMain::ResendSelected() {
    if (pages_->currentIndex() != kSentPage)
        return;
    const std::int64_t jobId = CurrentJobId();
    if (jobId == 0)
        return;
    if (!AskYesNo("Czy chcesz wysłać ponownie zachowaną kopię tego zadania (bez generowania)?"))
        return;
    // The partner's server may take its time: the window keeps serving the
    // worker's calls and repainting meanwhile.
    std::optional<AttemptRecord> record;
    std::string refusal;
    QEventLoop loop;
    std::thread resend([&] {
        try {
            record = ResendJob(static_cast<int>(jobId));
        } catch (const std::exception& e) {
            refusal = e.what();
        }
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    resend.join();
    const std::string id = std::to_string(jobId);
    if (!record) {
        ShowError(refusal);
    } else if (record->result == kAttemptSent) {
        ShowInformation("Zachowana kopia zadania nr " + id +
                        " została wysłana ponownie: " + record->reply);
    } else {
        ShowError("Ponowna wysyłka zadania nr " + id + " nie powiodła się: " + record->errMsg);
    }
}

void TFMain::ShowJobHistory() {
    const std::int64_t jobId = CurrentJobId();
    if (jobId == 0)
        return;
    try {
        auto* dialog = new TJobHistoryDialog(static_cast<int>(jobId),
                                             ReadJobAttempts(static_cast<int>(jobId)), this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->show();
    } catch (const std::exception& e) {
        ShowError(e.what());
    }
}

}  // namespace zz
