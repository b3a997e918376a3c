/*
 * Shows a job's delivery records in a read-only table, one row per record in the given order. Each
 * column pairs a title with a function that formats an AttemptRecord. The count and order of
 * columns come from kColumns alone. A label under the table states which kept copy belongs to the
 * newest sent delivery, and a Close button rejects the dialog.
 */
#include "gui/mainwindow/JobHistoryDialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>
#include <functional>

#include "engine/records/DeliveryArchive.h"

namespace zz {

namespace {

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

// An absent size shows as an empty cell rather than zero.
QString Size(const std::optional<std::int64_t>& bytes) {
    return bytes ? QString::number(*bytes) : QString();
}

struct HistoryColumn {
    const char* title;
    std::function<QString(const AttemptRecord&)> text;
};

// Adding an entry here adds a column without further changes, since the column count is taken from
// the array's size.
const HistoryColumn kColumns[] = {
    {"Próba", [](const AttemptRecord& r) { return QString::number(r.attempt); }},
    {"Rodzaj", [](const AttemptRecord& r) { return Text(r.kind); }},
    {"Początek", [](const AttemptRecord& r) { return Text(r.started); }},
    {"Koniec", [](const AttemptRecord& r) { return Text(r.finished); }},
    {"Wynik", [](const AttemptRecord& r) { return Text(r.result); }},
    {"Odbiorca", [](const AttemptRecord& r) { return Text(r.destination); }},
    {"Odpowiedź serwera", [](const AttemptRecord& r) { return Text(r.reply); }},
    {"Błąd", [](const AttemptRecord& r) { return Text(r.errMsg); }},
    {"Message-ID", [](const AttemptRecord& r) { return Text(r.messageId); }},
    {"Rozmiar [B]", [](const AttemptRecord& r) { return QString::number(r.bytes); }},
    {"Rozmiar na serwerze [B]", [](const AttemptRecord& r) { return Size(r.remoteSize); }},
    {"SHA-256", [](const AttemptRecord& r) { return Text(r.sha256); }},
    {"Kopia", [](const AttemptRecord& r) { return Text(r.keptCopy); }},
};

}  // namespace

TJobHistoryDialog::TJobHistoryDialog(int jobId, const std::vector<AttemptRecord>& records,
                                     QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("Historia wysyłki zadania nr %1").arg(jobId));
    setObjectName(QStringLiteral("JobHistoryDialog"));
    resize(900, 360);
    auto* layout = new QVBoxLayout(this);

    constexpr int columns = static_cast<int>(std::size(kColumns));
    // The table is sized to the records before it is filled, so each setItem call lands in an
    // existing cell.
    table_ = new QTableWidget(static_cast<int>(records.size()), columns, this);
    table_->setObjectName(QStringLiteral("dgAttempts"));
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->verticalHeader()->hide();
    for (int column = 0; column < columns; ++column) {
        table_->setHorizontalHeaderItem(
            column, new QTableWidgetItem(QString::fromUtf8(kColumns[column].title)));
    }
    for (int row = 0; row < static_cast<int>(records.size()); ++row) {
        for (int column = 0; column < columns; ++column) {
            // The table takes ownership of each item.
            table_->setItem(row, column, new QTableWidgetItem(kColumns[column].text(records[row])));
        }
    }
    // Columns are sized after filling, so the widest text decides each width.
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

// Scans the records in the given order, newest first, and skips any that were not sent or are
// resends. The first remaining record decides the text. An empty keptCopy gives the archivedays=0
// text, a pruned copy gets "(już usunięta)" appended, and no matching record gives the plain "none
// kept" text.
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
