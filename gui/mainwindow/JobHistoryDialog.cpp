#include "gui/mainwindow/JobHistoryDialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

#include "engine/records/AttemptColumns.h"
#include "engine/records/DeliveryArchive.h"

namespace zz {

namespace {

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

TJobHistoryDialog::TJobHistoryDialog(int jobId, const std::vector<AttemptRecord>& records,
                                     QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("Historia wysyłki zadania nr %1").arg(jobId));
    setObjectName(QStringLiteral("JobHistoryDialog"));
    resize(900, 360);
    auto* layout = new QVBoxLayout(this);

    const auto& attemptColumns = AttemptColumns();
    const int columns = static_cast<int>(attemptColumns.size());
    table_ = new QTableWidget(static_cast<int>(records.size()), columns, this);
    table_->setObjectName(QStringLiteral("dgAttempts"));
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->verticalHeader()->hide();
    for (int column = 0; column < columns; ++column) {
        table_->setHorizontalHeaderItem(
            column, new QTableWidgetItem(QString::fromUtf8(attemptColumns[column].title)));
    }
    for (int row = 0; row < static_cast<int>(records.size()); ++row) {
        for (int column = 0; column < columns; ++column) {
            table_->setItem(row, column,
                            new QTableWidgetItem(Text(attemptColumns[column].text(records[row]))));
        }
    }
    table_->resizeColumnsToContents();
    layout->addWidget(table_);

    keptCopy_ = new QLabel(KeptCopyText(records), this);
    keptCopy_->setObjectName(QStringLiteral("lbKeptCopy"));
    keptCopy_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(keptCopy_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

QString TJobHistoryDialog::KeptCopyText(const std::vector<AttemptRecord>& records) {
    for (const AttemptRecord& r : records) {
        if (r.result != kAttemptSent || r.kind == AttemptKindText(AttemptKind::Resend)) {
            continue;
        }
        if (r.keptCopy.empty()) {
            return QStringLiteral("Brak zachowanej kopii wysłanych danych (archivedays=0)");
        }
        const QString name = QStringLiteral("Zachowana kopia: ") + Text(KeptCopyDir(r.keptCopy));
        return IsKept(r.keptCopy) ? name : name + QStringLiteral(" (już usunięta)");
    }
    return QStringLiteral("Brak zachowanej kopii wysłanych danych");
}

}  // namespace zz
