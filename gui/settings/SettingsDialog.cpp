/*
 * Builds the modal settings dialog: a list of four page names on the left picks a page in a
 * stacked widget, with a drawn header picture above and three buttons below. The constructor
 * builds the widgets first and only then loads the database and SMTP pages from the configuration
 * values. Apply gathers those two pages into a copy of the values and saves only when both stored
 * without throwing, then writes the flags page when it is loaded. The applied_ flag carries the
 * outcome to Confirm. HandleKey maps Enter, Ctrl+Q, Alt+arrows, Escape, the arrows and PageDown
 * onto these same actions.
 */
#include "gui/settings/SettingsDialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTableView>
#include <QTreeWidget>

#include "base/MessageBoxes.h"
#include "config/Config.h"
#include "gui/settings/DatabasePage.h"
#include "gui/settings/FlagsPage.h"
#include "gui/settings/ModuleListPage.h"
#include "gui/settings/Pictures.h"
#include "gui/settings/SmtpPage.h"

namespace zz {
namespace {

constexpr int kItemHeight = 22;
constexpr int kListWidth = 150;
constexpr int kPageGap = 8;
constexpr int kHeaderWidth = 600;
constexpr int kHeaderHeight = 64;

const char* const kPageNames[] = {"Baza danych", "Moduły", "SMTP", "Inne"};

}  // namespace

int ShowSettingsDialog(QWidget* parent) {
    TFUstawienia dialog(parent);
    return dialog.exec();
}

TFUstawienia::TFUstawienia(QWidget* parent) : TFUstawienia(AppConfig(), parent) {}

TFUstawienia::TFUstawienia(TConfig& config, QWidget* parent)
    : KeyedDialog(parent), config_(config) {
    Build();
    const ConfigValues values = config_.Values();
    ust1_->Load(values);
    ust3_->Load(values);
}

TFUstawienia::~TFUstawienia() = default;

void TFUstawienia::Build() {
    setObjectName("TFUstawienia");
    setWindowTitle(QStringLiteral("Ustawienia"));
    // Width 150 + 8 + 600 + 24 = 782 leaves room for the list, the gap and the full header
    // picture; the height is 520.
    resize(kListWidth + kPageGap + kHeaderWidth + 24, 520);

    list_ = new QTreeWidget(this);
    list_->setObjectName("tvStrony");
    list_->setHeaderHidden(true);
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setFixedWidth(kListWidth);
    // The chosen page stays marked also while the list has no focus.
    QPalette palette = list_->palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight,
                     palette.color(QPalette::Active, QPalette::Highlight));
    palette.setColor(QPalette::Active, QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::white);
    list_->setPalette(palette);
    // Items are made in the same order as the pages are added to pages_ and as the Page enum, so
    // an item's top-level index is its page index (0 is "Baza danych"); ShowPage and the
    // currentItemChanged handler rely on this.
    for (const char* name : kPageNames) {
        auto* item = new QTreeWidgetItem(list_, QStringList(QString::fromUtf8(name)));
        // Each row is 146 by 22 pixels, slightly narrower than the fixed 150-pixel list.
        item->setSizeHint(0, QSize(kListWidth - 4, kItemHeight));
    }

    auto* header = new QLabel(this);
    header->setObjectName("imgNaglowek");
    header->setPixmap(SettingsHeaderPicture(kHeaderWidth, kHeaderHeight));
    header->setFixedSize(kHeaderWidth, kHeaderHeight);

    pages_ = new QStackedWidget(this);
    pages_->setAutoFillBackground(false);
    ust1_ = new TFUst1(pages_);
    ust2_ = new TFUst2(pages_);
    ust3_ = new TFUst3(pages_);
    ust4_ = new TFUst4(pages_);
    // The casts give the initializer list one element type, since the four pages are distinct
    // classes with SettingsPage as their common base.
    for (SettingsPage* page :
         {static_cast<SettingsPage*>(ust1_), static_cast<SettingsPage*>(ust2_),
          static_cast<SettingsPage*>(ust3_), static_cast<SettingsPage*>(ust4_)})
        pages_->addWidget(page);

    ok_ = new QPushButton(QStringLiteral("Zatwierdź"), this);
    ok_->setObjectName("btnZatwierdz");
    cancel_ = new QPushButton(QStringLiteral("Anuluj"), this);
    cancel_->setObjectName("btnAnuluj");
    cancel_->setToolTip(QStringLiteral("Anuluj zmiany"));
    apply_ = new QPushButton(QStringLiteral("Zastosuj"), this);
    apply_->setObjectName("btnZastosuj");
    // With no default or auto-default button, QDialog's default-button rule cannot take Enter;
    // ConfirmKey decides what Enter does.
    for (QPushButton* b : {ok_, cancel_, apply_}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    buttons->addWidget(apply_);

    auto* layout = new QGridLayout(this);
    layout->setHorizontalSpacing(kPageGap);
    // The list spans all three rows of column 0; stretching column 1 and row 1 gives any extra
    // size to the page area.
    layout->addWidget(list_, 0, 0, 3, 1);
    layout->addWidget(header, 0, 1, Qt::AlignRight | Qt::AlignTop);
    layout->addWidget(pages_, 1, 1);
    layout->addLayout(buttons, 2, 1);
    layout->setColumnStretch(1, 1);
    layout->setRowStretch(1, 1);

    // currentItemChanged passes null when the current item is cleared, which is ignored. ShowPage
    // blocks the list's signals while it marks the item, so this handler does not run a second
    // time.
    connect(list_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (item)
            ShowPage(list_->indexOfTopLevelItem(item));
    });
    connect(ok_, &QPushButton::clicked, this, &TFUstawienia::Confirm);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(apply_, &QPushButton::clicked, this, &TFUstawienia::Apply);
}

// activated_ is set on the first show, so only that show resets the page to "Baza danych".
void TFUstawienia::showEvent(QShowEvent* event) {
    KeyedDialog::showEvent(event);
    // The first activation opens on "Baza danych"; coming back from a box or
    // the module editor keeps the page in use.
    if (activated_)
        return;
    activated_ = true;
    list_->expandAll();
    list_->setFocus(Qt::OtherFocusReason);
    ShowPage(pgBaza);  // the shown page then takes the focus
}

int TFUstawienia::CurrentPage() const {
    return pages_->currentIndex();
}

// An index outside 0..count-1 is ignored; for example, 4 with four pages does nothing. The blocker
// is scoped so that it ends before the page switches.
void TFUstawienia::ShowPage(int index) {
    if (index < 0 || index >= pages_->count())
        return;
    {
        const QSignalBlocker block(list_);
        list_->setCurrentItem(list_->topLevelItem(index));
    }
    pages_->setCurrentIndex(index);
    // The cast holds because Build adds only SettingsPage objects to pages_. Shown runs on every
    // switch, including switching back to the same page.
    static_cast<SettingsPage*>(pages_->widget(index))->Shown();
}

// applied_ is cleared first, so any early return leaves it false for Confirm. Store fills a copy,
// and config_ is untouched while either page can still throw.
void TFUstawienia::Apply() {
    applied_ = false;
    // Every field is checked before the running program sees any of them.
    ConfigValues values = config_.Values();
    try {
        ust1_->Store(values);
        ust3_->Store(values);
    } catch (const std::exception& e) {
        ShowError(e.what());
        return;
    }
    config_.SetValues(values);
    config_.SaveConfig("config.ini");
    // Flags are written only after config.ini is saved, so a flags error leaves the file written
    // but applied_ false.
    if (ust4_->Loaded()) {
        try {
            ust4_->WriteFlags();
        } catch (const std::exception& e) {
            ShowError(e.what());
            return;
        }
    }
    applied_ = true;
}

// Closes only after a fully successful Apply. accept() runs before the information box, so the box
// appears once the dialog is closed.
void TFUstawienia::Confirm() {
    Apply();
    if (!applied_)
        return;
    accept();
    ShowInformation("Uruchom ponownie aplikację aby wczytać nowy config.", "Plik konfiguracyjny");
}

// On Cancel or Apply, Enter clicks that button. On any other widget except OK it calls
// MoveFocus(true). Only on OK does it confirm.
void TFUstawienia::ConfirmKey(QWidget* focus) {
    if (focus == cancel_ || focus == apply_) {
        static_cast<QPushButton*>(focus)->click();
        return;
    }
    if (focus != ok_) {
        MoveFocus(true);
        return;
    }
    Confirm();
}

bool TFUstawienia::HandleKey(QWidget* focus, QKeyEvent& key) {
    // Dropping KeypadModifier makes keypad keys compare like the main keys; for example, keypad
    // Down alone equals Qt::NoModifier.
    const auto mods = key.modifiers() & ~Qt::KeypadModifier;
    // Enter is tested before any modifier check, so it goes to ConfirmKey whatever modifiers are
    // held.
    if (IsEnterKey(key)) {
        ConfirmKey(focus);
        return true;
    }
    if (mods == Qt::ControlModifier && key.key() == Qt::Key_Q) {
        Apply();
        return true;
    }
    // On the first page, Alt+Up targets -1, which is out of range, so nothing moves; the key is
    // still consumed.
    if (mods == Qt::AltModifier && (key.key() == Qt::Key_Up || key.key() == Qt::Key_Down)) {
        const int step = key.key() == Qt::Key_Up ? -1 : 1;
        const int target = CurrentPage() + step;
        if (target >= 0 && target < pages_->count())
            ShowPage(target);
        return true;
    }
    // Any other key with a modifier goes back to the caller unhandled.
    if (mods != Qt::NoModifier)
        return false;
    switch (key.key()) {
        case Qt::Key_Escape:
            reject();
            return true;
        case Qt::Key_Down:
        case Qt::Key_Up:
            // A data grid keeps its arrows for moving between rows.
            if (qobject_cast<QTableView*>(focus))
                return false;
            MoveFocus(key.key() == Qt::Key_Down);
            return true;
        // Moving focus to OK means a following Enter confirms.
        case Qt::Key_PageDown:
            ok_->setFocus(Qt::OtherFocusReason);
            return true;
        default:
            return false;
    }
}

}  // namespace zz
