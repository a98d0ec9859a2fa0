/*
 * Lists the store's backups, keeps one of them selected by id, and restores or reveals that one.
 * reload() is the path from the store: it fills m_backups, settles m_selectedID and calls
 * showList(), which rebuilds the tree from those two members and ends in updateActions(). A click
 * in the tree goes the other way, writing m_selectedID and updating the buttons. Restoring runs
 * from confirmRestore() through the alert's button to restore(), which sets the result line and
 * reloads. Since the selection is held as an id and not as a tree item, it outlives each rebuild
 * of the tree.
 */
#include "backup_settings.h"

#include "alert.h"
#include "date_text.h"
#include "look.h"
#include "symbols.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTabBar>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The list in a rounded outline, with the empty text over it.
class ListFrame final : public QWidget {
public:
    explicit ListFrame(QWidget *parent)
        : QWidget(parent)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const Appearance appearance = Look::appearance(this);
        // The one-pixel pen is centred on its path, so the path is inset by half a pixel to keep
        // the whole stroke inside the widget: at 200 by 100 it runs from 0.5 to 199.5 and from 0.5
        // to 99.5.
        p.setPen(QPen(Color::system(SystemColor::label).opacity(0.1).resolved(appearance), 1));
        p.setBrush(Color::system(SystemColor::controlBackground).resolved(appearance));
        p.drawPath(Look::continuousRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 9));
    }
};

} // namespace

// Builds the widgets and connections without reading the store; the first showEvent() does that.
// The closing showList() therefore runs on an empty m_backups, which shows the empty text and
// disables both action buttons. Note the two similar names: m_reveal_ is the callback, m_reveal
// the button that runs it.
BackupSettings::BackupSettings(Store &store, Reveal reveal, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_reveal_(std::move(reveal))
{
    setObjectName(QStringLiteral("backupSettings"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);

    auto *header = new QHBoxLayout;
    auto *title = new QLabel(QStringLiteral("Local backups"), this);
    title->setFont(Look::font(13, QFont::DemiBold));
    m_refresh = new QPushButton(this);
    m_refresh->setObjectName(QStringLiteral("refreshBackups"));
    m_refresh->setFlat(true);
    m_refresh->setIcon(Symbols::icon(QStringLiteral("arrow.clockwise")));
    Symbols::mark(m_refresh, QStringLiteral("arrow.clockwise"));
    m_refresh->setToolTip(QStringLiteral("Refresh backups"));
    m_refresh->setAccessibleName(QStringLiteral("Refresh backups"));
    header->addWidget(title);
    header->addStretch(1);
    header->addWidget(m_refresh);
    column->addLayout(header);

    auto *intro = new QLabel(QStringLiteral("Vantlo keeps the latest 20 automatic backups on this computer. Select a "
                                            "backup to restore your projects or view the file in the file manager."),
                             this);
    intro->setWordWrap(true);
    Look::setForeground(intro, Color::system(SystemColor::secondaryLabel));
    column->addWidget(intro);

    auto *frame = new ListFrame(this);
    auto *frameLayout = new QVBoxLayout(frame);
    // The margin keeps the list's rows clear of the outline that ListFrame paints around them.
    frameLayout->setContentsMargins(4, 4, 4, 4);
    m_list = new QTreeWidget(frame);
    m_list->setObjectName(QStringLiteral("backupList"));
    m_list->setColumnCount(2);
    m_list->setHeaderHidden(true);
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setIconSize(QSize(14, 14));
    // Both the viewport and the tree stop filling their background, so that the rounded fill
    // painted by ListFrame shows through instead of a square one.
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setAutoFillBackground(false);
    // The last section would otherwise take the spare width. With this off, the date column
    // stretches and the project count stays as wide as its text.
    m_list->header()->setStretchLastSection(false);
    m_list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_list->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    frameLayout->addWidget(m_list);
    m_empty = new QLabel(QStringLiteral("No backups available"), frame);
    m_empty->setObjectName(QStringLiteral("noBackups"));
    m_empty->setAlignment(Qt::AlignCenter);
    Look::setForeground(m_empty, Color::system(SystemColor::secondaryLabel));
    // The list and this label share the frame's layout; showList() makes exactly one of them
    // visible.
    frameLayout->addWidget(m_empty);
    column->addWidget(frame, 1);

    m_resultLabel = new QLabel(this);
    m_resultLabel->setObjectName(QStringLiteral("restoreResult"));
    // Plain text keeps QLabel from detecting and rendering markup in the message.
    m_resultLabel->setTextFormat(Qt::PlainText);
    m_resultLabel->setWordWrap(true);
    m_resultLabel->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_resultLabel->hide();
    column->addWidget(m_resultLabel);

    auto *actions = new QHBoxLayout;
    m_reveal = new QPushButton(QStringLiteral("Show in File Manager"), this);
    m_reveal->setObjectName(QStringLiteral("showInFileManager"));
    m_restore = new QPushButton(QStringLiteral("Restore\u2026"), this);
    m_restore->setObjectName(QStringLiteral("restore"));
    actions->addWidget(m_reveal);
    actions->addStretch(1);
    actions->addWidget(m_restore);
    column->addLayout(actions);

    connect(m_refresh, &QPushButton::clicked, this, [this] {
        // reload() leaves the result line alone, so a message from an earlier restore has to be
        // cleared here.
        setResult(std::nullopt);
        reload();
    });
    connect(m_list, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        // The slot takes the new current item, which is null when the tree has none; the selection
        // then becomes empty. Row 0's user data holds the id that showList() stored there.
        m_selectedID = item ? std::optional(item->data(0, Qt::UserRole).toString()) : std::nullopt;
        updateActions();
    });
    connect(m_reveal, &QPushButton::clicked, this, [this] {
        // Calling an empty std::function throws, so the callback is tested along with the
        // selection.
        if (const Store::Backup *backup = selected(); backup && m_reveal_)
            m_reveal_(backup->id);
    });
    connect(m_restore, &QPushButton::clicked, this, &BackupSettings::confirmRestore);
    showList();
}

// Looks the id up in m_backups on each call. The returned pointer goes into that list and is valid
// until reload() replaces it, so copy the backup if it is needed for longer. Returns null when
// nothing is selected or the id is not in the list.
const Store::Backup *BackupSettings::selected() const
{
    if (!m_selectedID)
        return nullptr;
    for (const Store::Backup &backup : m_backups) {
        if (backup.id == *m_selectedID)
            return &backup;
    }
    return nullptr;
}

void BackupSettings::reload()
{
    QList<Store::Backup> backups = m_store.backups();
    // The sort is stable, so backups with the same date keep the order in which the store gave
    // them.
    std::stable_sort(backups.begin(), backups.end(),
                     [](const Store::Backup &a, const Store::Backup &b) { return a.date > b.date; });
    m_backups = std::move(backups);
    // A selection survives if its id is still listed. Otherwise the newest backup takes over: with
    // B selected and a new list of C, A, the selection moves to C. An empty list leaves no
    // selection.
    const bool kept = m_selectedID && std::any_of(m_backups.cbegin(), m_backups.cend(), [this](const Store::Backup &b) {
                          return b.id == *m_selectedID;
                      });
    if (!kept)
        m_selectedID = m_backups.isEmpty() ? std::nullopt : std::optional(m_backups.first().id);
    showList();
}

QString BackupSettings::countText(const Store::Backup &backup)
{
    // Only a count of one takes the singular, so zero reads "0 projects".
    if (backup.projectCount == 1)
        return QStringLiteral("1 project");
    return QStringLiteral("%1 projects").arg(backup.projectCount);
}

// The rows, the confirmation and the result line all take their date from here, so a backup reads
// the same in each place.
QString BackupSettings::dateText(const Store::Backup &backup, const QTimeZone &zone)
{
    return DateText::format(backup.date, QStringLiteral("yMMMdjms"), zone);
}

void BackupSettings::confirmRestore()
{
    const Store::Backup *chosen = selected();
    if (!chosen)
        return;
    // The alert does not block, so the list may be reloaded while it is open. This copy, captured
    // by value below, keeps the restore tied to the backup named in the alert, even if the
    // selection changes meanwhile.
    const Store::Backup backup = *chosen;
    // Drops a confirmation that is still open, so there is at most one. Deleting a null QPointer
    // does nothing, and the pointer clears itself once WA_DeleteOnClose has destroyed the alert.
    delete m_confirm;
    auto *box = new Alert(QStringLiteral("Restore this backup?"),
                          QStringLiteral("This replaces all current projects with ") + countText(backup) +
                              QStringLiteral(" from ") + dateText(backup) +
                              QStringLiteral(". Vantlo backs up your current projects first. Restored timers will be "
                                             "paused."),
                          window());
    m_confirm = box;
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName(QStringLiteral("restoreAlert"));
    QPushButton *restore = box->addButton(QStringLiteral("Restore"), Alert::Role::destructive);
    restore->setObjectName(QStringLiteral("confirmRestore"));
    QPushButton *cancel = box->addButton(QStringLiteral("Cancel"), Alert::Role::cancel);
    cancel->setObjectName(QStringLiteral("cancelRestore"));
    // Cancel is the default button, so that the destructive choice is not.
    box->setDefaultButton(cancel);
    connect(restore, &QPushButton::clicked, this, [this, backup] { this->restore(backup); });
    box->open();
}

void BackupSettings::showEvent(QShowEvent *event)
{
    // Backups may have been added or removed while the page was hidden, so each showing reads the
    // store again.
    reload();
    QWidget::showEvent(event);
}

void BackupSettings::changeEvent(QEvent *event)
{
    // The secondary texts are resolved for the appearance.
    if (event->type() == QEvent::PaletteChange)
        showList();
    QWidget::changeEvent(event);
}

// The argument is the copy held by the button's connection, not an element of m_backups, so it
// stays valid through the reload. The list is read again after success and failure alike, and the
// result line set before it is kept.
void BackupSettings::restore(const Store::Backup &backup)
{
    if (m_store.restoreBackup(backup))
        setResult(QStringLiteral("Restored ") + countText(backup) + QStringLiteral(" from ") + dateText(backup) +
                  QStringLiteral("."));
    else
        setResult(QStringLiteral("Restore failed. Refresh the list or choose another backup."));
    reload();
}

void BackupSettings::showList()
{
    // Clearing and refilling the tree would emit currentItemChanged, whose slot overwrites
    // m_selectedID. Blocking the tree's signals keeps the id intact until the matching row is
    // found below.
    const QSignalBlocker quiet(m_list);
    m_list->clear();
    const QIcon clock = Symbols::icon(QStringLiteral("clock.arrow.circlepath"),
                                      Color::system(SystemColor::secondaryLabel));
    QFont digits = m_list->font();
    // The brush holds a colour already resolved for the current appearance and does not follow
    // later changes, which is why changeEvent() builds the rows again.
    const QBrush secondary(Look::resolve(Color::system(SystemColor::secondaryLabel), this));
    QTreeWidgetItem *current = nullptr;
    QList<QTreeWidgetItem *> items;
    items.reserve(m_backups.size());
    for (const Store::Backup &backup : std::as_const(m_backups)) {
        auto *item = new QTreeWidgetItem({dateText(backup), countText(backup)});
        item->setData(0, Qt::UserRole, backup.id);
        item->setIcon(0, clock);
        item->setFont(0, digits);
        item->setForeground(1, secondary);
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        items.append(item);
        if (m_selectedID && backup.id == *m_selectedID)
            current = item;
    }
    m_list->addTopLevelItems(items);
    // The item can become current only once it belongs to the tree, so this follows
    // addTopLevelItems().
    if (current)
        m_list->setCurrentItem(current);
    m_list->setVisible(!m_backups.isEmpty());
    m_empty->setVisible(m_backups.isEmpty());
    // With signals blocked, the slot that normally updates the buttons has not run.
    updateActions();
}

// No value hides the label. A present value shows it, and result() returns the same text.
void BackupSettings::setResult(std::optional<QString> text)
{
    m_result = std::move(text);
    m_resultLabel->setText(m_result.value_or(QString()));
    m_resultLabel->setVisible(m_result.has_value());
}

void BackupSettings::updateActions()
{
    // Tests for a backup found in the list, not merely for a stored id, so an id without a
    // matching backup leaves both buttons disabled.
    const bool any = selected() != nullptr;
    m_reveal->setEnabled(any);
    m_restore->setEnabled(any);
}
