/*
 * Builds and paints the rail of projects: the Today row, the project list with its optional
 * completed section, and the footer buttons. ProjectRail::refresh is the centre: it reads
 * settings, store and route, updates the buttons, rebuilds the footer when the compact setting
 * flips, and gives the model a fresh set of rows. ProjectRowDelegate paints and measures those
 * rows from their roles alone, apart from the highlight colour. Clicks, menus and drops change the
 * route, settings or store rather than the rows, and show at the next refresh. TodayRow also
 * refreshes itself as time passes.
 */
#include "project_rail.h"

#if __has_include("agenda.h")
#include "agenda.h"
// Lets the rail build without agenda.h; TodayRow::refresh then counts no open tasks.
#define VANTLO_HAS_AGENDA 1
#endif
#include "defaults.h"
#include "highlight_tint.h"
#include "look.h"
#include "project_icon.h"
#include "route.h"
#include "selection_highlight.h"
#include "store.h"
#include "symbols.h"
#include "today_icon.h"
#include "unchanged.h"
#include "workspace.h"

#include <QContextMenuEvent>
#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QSet>
#include <QTextLayout>
#include <QPainter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

// Lets the icon content travel in a QVariant: ProjectRail::refresh stores it under contentRole and
// the delegate takes it out again. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(ProjectIcon::Content)

namespace {

constexpr double rowInset = 14; // the highlight reaches 4 px nearer the column's edges
// Read once when the program loads, so unlike the colours taken during painting it has no
// appearance to follow.
const QColor badgeRed = Filled::badge();

// Tab focus alone means a click on a button doesn't take the keyboard focus from where it was.
QToolButton *footerButton(const QString &name, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setIconSize(QSize(18, 18));
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

// The key, kept as a property on the button, joins the symbol, its light and dark colours and the
// present appearance. Appearance is part of it so that a switch between light and dark sets the
// icon again at the next call, even though symbol and colour are the same.
void setButtonSymbol(QToolButton *button, const QString &symbol, const DynamicColor &color)
{
    // A new icon asks for a new layout: set only a different one.
    const QString key = symbol + QLatin1Char(' ') + color.light().name(QColor::HexArgb) + QLatin1Char(' ')
        + color.dark().name(QColor::HexArgb) + QLatin1Char(' ') + QString::number(int(Look::appearance()));
    if (button->property("symbolKey").toString() == key)
        return;
    button->setProperty("symbolKey", key);
    button->setIcon(Symbols::icon(symbol, color));
    Symbols::mark(button, symbol);
}

// The mark at an icon's bottom-right corner: the symbol on a window-coloured disc.
void paintMark(QPainter *painter, const QRectF &icon, const QString &symbol, Appearance appearance)
{
    // The disc is 2 px wider than the symbol, which leaves a ring of 1 px round it, and its centre
    // lies 3 px right of and below the icon's corner. With a side of 10 the disc is 12 wide and
    // starts 3 px left of the icon's right edge.
    const double side = Symbols::side(10);
    const QRectF disc(icon.right() - side / 2 - 1 + 3, icon.bottom() - side / 2 - 1 + 3, side + 2, side + 2);
    painter->setPen(Qt::NoPen);
    painter->setBrush(Color::system(SystemColor::windowBackground, appearance));
    painter->drawEllipse(disc);
    Symbols::paint(painter, disc.adjusted(1, 1, -1, -1), symbol, Color::kelvorBlue(appearance));
}

} // namespace

// Today row

TodayRow::TodayRow(Workspace *workspace, QWidget *parent)
    : RowButton(parent)
    , m_workspace(workspace)
    , m_minute(new QTimer(this))
{
    setObjectName(QStringLiteral("todayRow"));
    setCursor(Qt::ArrowCursor);
    // Single shot, and armed again after each timeout: the wait is worked out from the clock every
    // time, so small delays don't add up. The count depends on the time, so it has to be taken
    // again even when nothing is edited.
    m_minute->setSingleShot(true);
    connect(m_minute, &QTimer::timeout, this, [this] {
        refresh();
        armMinute();
    });
    connect(workspace->store(), &Store::dayChanged, this, &TodayRow::refresh);
    armMinute();
    refresh();
}

void TodayRow::armMinute()
{
    // To the next boundary of the wall-clock minute.
    const double now = m_workspace->store()->now();
    // The offset turns the store's time into Unix seconds, so that whole minutes fall on multiples
    // of 60, and is taken off again. At 20 seconds past the minute the wait is 40000 ms; exactly
    // on the minute it is a full 60000.
    const double next = (std::floor((now + unixEpochOffset) / 60.0) + 1) * 60.0 - unixEpochOffset;
    // At least 1 ms, because a tiny remainder would be cut to 0 by the conversion and fire at
    // once, over and over.
    m_minute->start(int(std::clamp((next - now) * 1000.0, 1.0, 60000.0)));
}

// Counts the open tasks and updates the help text each time, but asks for a repaint only if the
// values collected in Painted differ. These are the values paintEvent reads besides the
// appearance; one that is missing here would leave an old picture on screen.
void TodayRow::refresh()
{
    Store *store = m_workspace->store();
#ifdef VANTLO_HAS_AGENDA
    const int count = Agenda(store->committed().projects, store->now(), store->timeZone()).openCount();
#else
    const int count = 0;
    Q_UNUSED(store);
#endif
    m_count = count;
    Look::setHelp(this, count > 0 ? QStringLiteral("Today, %1 open tasks due").arg(count) : QStringLiteral("Today"));
    // Repainted only when something it paints changed.
    const Painted painted{count, m_workspace->route()->page() == Route::Page::today,
                          m_workspace->defaults()->boolean(QStringLiteral("compactProjects")),
                          store->activeProjectID() == Store::todayID,
                          m_workspace->defaults()->text(QStringLiteral("selectionColor"))};
    if (m_painted != painted) {
        m_painted = painted;
        update();
    }
}

// Width for the icon alone, which is all the compact rail shows; the height is the icon's 28 with
// 5 above and below.
QSize TodayRow::sizeHint() const
{
    return {28, 38};
}

void TodayRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Appearance appearance = Look::appearance(this);
    const QRectF row = QRectF(rect());
    if (m_workspace->route()->page() == Route::Page::today) {
        SelectionHighlight::paint(&painter, row,
                                  HighlightTint::color(m_workspace->defaults()->text(QStringLiteral("selectionColor"))),
                                  appearance);
    }
    const bool compact = m_workspace->defaults()->boolean(QStringLiteral("compactProjects"));
    // In the compact rail the icon is centred by going back half its width of 28; otherwise it
    // starts at the left edge and leaves room for the label.
    const QRectF icon(compact ? row.center().x() - 14 : row.left(), row.top() + 5, 28, 28);
    TodayIcon::paint(&painter, icon, appearance);
    // Compact shows a dot in place of the number and stops here, so label, timer and count are
    // left out. The dot is 7 wide and reaches 2 px beyond the icon's top and right edges.
    if (compact) {
        if (m_count > 0) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(Color::system(SystemColor::red, appearance));
            painter.drawEllipse(QRectF(icon.right() - 5, icon.top() - 2, 7, 7));
        }
        return;
    }
    double x = icon.right() + 7;
    painter.setPen(Color::system(SystemColor::label, appearance));
    painter.setFont(Look::font(13, QFont::Medium));
    const QString label = QStringLiteral("Today");
    const QFontMetricsF metrics(painter.font());
    painter.drawText(QRectF(x, row.top(), metrics.horizontalAdvance(label) + 1, row.height()), Qt::AlignVCenter, label);
    // x moves on past the label, so the timer symbol follows the text whatever its width in the
    // font.
    x += metrics.horizontalAdvance(label) + 7;
    if (m_workspace->store()->activeProjectID() == Store::todayID) {
        const double side = Symbols::side(10);
        Symbols::paint(&painter, QRectF(x, row.center().y() - side / 2, side, side), QStringLiteral("timer"),
                       Color::kelvorBlue(appearance));
    }
    if (m_count >= 1) {
        QFont digits = Look::font(13);
        painter.setFont(digits);
        painter.setPen(Color::system(SystemColor::secondaryLabel, appearance));
        painter.drawText(row.adjusted(0, 0, -4, 0), Qt::AlignVCenter | Qt::AlignRight, QLocale().toString(m_count));
    }
}

// The action only changes the setting; the row goes when ProjectRail::refresh reads showToday. The
// menu is on the heap and deletes itself on closing, because popup returns while it is still open.
void TodayRow::contextMenuEvent(QContextMenuEvent *event)
{
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setObjectName(QStringLiteral("todayMenu"));
    QAction *hide = menu->addAction(QStringLiteral("Hide Today"));
    connect(hide, &QAction::triggered, this,
            [this] { m_workspace->defaults()->set(QStringLiteral("showToday"), false); });
    menu->popup(event->globalPos());
}

// Project rows

ProjectRowDelegate::ProjectRowDelegate(Workspace *workspace, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_workspace(workspace)
{
}

// Used both to paint the settings symbol and to test clicks on it, so the two can't drift apart.
// It takes the whole row and applies the inset itself: pass option.rect, not a rectangle already
// inset. For a row 240 wide starting at 0, the square runs from 208 to 226.
QRectF ProjectRowDelegate::settingsRect(const QRectF &row)
{
    const QRectF content = row.adjusted(rowInset, 0, -rowInset, 0);
    return {content.right() - 18, content.center().y() - 9, 18, 18};
}

// Heights differ by kind: 26 for the section header, 43 for a full row, and 41 for a compact one,
// or 56 when a fraction is written below the icon. The test for the fraction has to match the one
// in paint, or the text would run into the next row or leave a gap.
QSize ProjectRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const int width = option.rect.width();
    if (index.data(headerRole).toBool())
        return {width, 8 + 18};
    if (index.data(compactRole).toBool()) {
        const bool fraction = index.data(badgeRole).toString() == QLatin1String("progress")
            && !index.data(completedRole).toBool();
        return {width, 5 + 28 + 3 + (fraction ? 2 + 13 : 0) + 5};
    }
    return {width, 5 + 30 + 3 + 5};
}

// Draws one of three forms: section header, compact row or full row. As in the lists column, the
// selected row comes from selectedRole and not from the view's state.
void ProjectRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const Appearance appearance = Look::appearance(option.widget);
    const QRectF row = QRectF(option.rect).adjusted(rowInset, 0, -rowInset, 0);
    // The header row carries little besides its name, so it is handled before the other roles are
    // read. Leaving early needs a restore of its own to match the save.
    if (index.data(headerRole).toBool()) {
        painter->setFont(Look::font(11, QFont::Medium));
        painter->setPen(Color::system(SystemColor::secondaryLabel, appearance));
        painter->drawText(row.adjusted(0, 8, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, index.data(nameRole).toString());
        painter->restore();
        return;
    }
    const bool completed = index.data(completedRole).toBool();
    const bool compact = index.data(compactRole).toBool();
    // Applies to all that follows, the highlight included, until restore.
    if (completed)
        painter->setOpacity(0.75);
    if (index.data(selectedRole).toBool()) {
        SelectionHighlight::paint(
            painter, SelectionHighlight::highlightRect(row).adjusted(2, 1, -2, -1),
            HighlightTint::color(m_workspace->defaults()->text(QStringLiteral("selectionColor"))), appearance);
    }
    const QRectF content = row.adjusted(0, 5, 0, -5);
    const QRectF icon(compact ? content.center().x() - 14 : content.left(), content.top(), 28, 28);
    ProjectIcon::paint(painter, icon, index.data(contentRole).value<ProjectIcon::Content>(), appearance);
    // A completed project shows the check mark even if its timer is running, since there is room
    // for one mark.
    if (completed)
        paintMark(painter, icon, QStringLiteral("checkmark.circle.fill"), appearance);
    else if (index.data(timerRole).toBool())
        paintMark(painter, icon, QStringLiteral("timer"), appearance);

    const qint64 remaining = index.data(remainingRole).toLongLong();
    const QString badge = index.data(badgeRole).toString();
    // Nothing is shown at 0, and 100 or more becomes "99+". The capsule ends 7 px right of the
    // icon whatever its width, so a longer number grows to the left. The least width of 16 equals
    // the height, which gives a single digit a round badge; text 30 px wide gives a capsule of 38.
    if (compact && !completed && badge == QLatin1String("remaining") && remaining > 0) {
        QFont font = Look::font(10, QFont::Bold);
        const QString text = remaining < 100 ? QString::number(remaining) : QStringLiteral("99+");
        const double width = std::max(16.0, QFontMetricsF(font).horizontalAdvance(text) + 8);
        const QRectF capsule(icon.right() - width + 7, icon.top() - 6, width, 16);
        painter->setPen(Qt::NoPen);
        painter->setBrush(badgeRed);
        painter->drawPath(Look::continuousRoundedRect(capsule, 8));
        painter->setFont(font);
        painter->setPen(Qt::white);
        painter->drawText(capsule, Qt::AlignCenter, text);
    }
    if (compact && !completed && badge == QLatin1String("progress")) {
        const qint64 done = index.data(doneRole).toLongLong();
        const QString text = QStringLiteral("%1/%2").arg(done).arg(done + remaining);
        QFont font = Look::font(10, QFont::DemiBold);
        const double fits = QFontMetricsF(font).horizontalAdvance(text);
        // Shrinks the font by the ratio of row to text, to no less than 7 px. Text 50 wide in a
        // row of 40 gives 0.8 and so 8 px; at half the needed width the factor stops at 0.7, and
        // the text is still wider than the row.
        if (fits > row.width())
            font.setPixelSize(std::max(7, int(std::floor(10 * std::max(0.7, row.width() / fits)))));
        painter->setFont(font);
        painter->setPen(Color::system(SystemColor::secondaryLabel, appearance));
        painter->drawText(QRectF(row.left(), icon.bottom() + 2 + 3, row.width(), 13), Qt::AlignCenter, text);
    }
    if (!compact) {
        // The name gets the space between the icon and the settings symbol, less 7 on either side.
        // It is 4 px higher than the content so that two lines have room.
        const QRectF settings = settingsRect(option.rect);
        const QRectF name(icon.right() + 7, content.top() - 2, settings.left() - 7 - icon.right() - 7,
                          content.height() + 4);
        painter->setFont(Look::font(13, QFont::Medium));
        painter->setPen(Color::system(SystemColor::label, appearance));
        const QString text = Look::shownPart(index.data(nameRole).toString());
        const QFontMetricsF metrics(painter->font());
        QString shown = text;
        if (metrics.horizontalAdvance(text) > name.width()) {
            // Two lines at most: wrap once, elide the rest.
            QTextLayout layout(text, painter->font());
            layout.beginLayout();
            QTextLine first = layout.createLine();
            first.setLineWidth(name.width());
            const int cut = first.textLength();
            layout.endLayout();
            shown = text.left(cut).trimmed() + QLatin1Char('\n')
                + metrics.elidedText(text.mid(cut).trimmed(), Qt::ElideRight, name.width());
        }
        painter->drawText(name, Qt::AlignVCenter | Qt::AlignLeft, shown);
        Symbols::paint(painter, settings, QStringLiteral("ellipsis.circle"),
                       Color::system(SystemColor::secondaryLabel, appearance));
    }
    painter->restore();
}

bool ProjectRowDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                     const QModelIndex &index)
{
    // Compact and header rows have no settings symbol, so a click in that place must not open the
    // editor there. Acting on the release and returning true marks the click as handled, and the
    // base class doesn't see it.
    if (event->type() == QEvent::MouseButtonRelease && !index.data(compactRole).toBool()
        && !index.data(headerRole).toBool()) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton && settingsRect(option.rect).contains(mouse->position())) {
            m_workspace->edit(index.data(KeyedRowsModel::idRole).toUuid());
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

// The rail

QUuid ProjectRail::headerID()
{
    // The section header is no project but still needs an id in the model. A fixed one lets the
    // model know it as the same row from one refresh to the next; it must never equal a project's
    // id.
    static const QUuid id = QUuid::fromString(QStringLiteral("{C0A1E7ED-0000-4000-8000-00000000000C}"));
    return id;
}

ProjectRail::ProjectRail(Workspace *workspace, QWidget *parent)
    : QWidget(parent)
    , m_workspace(workspace)
    , m_today(new TodayRow(workspace, this))
    , m_header(new QWidget(this))
    , m_completed(footerButton(QStringLiteral("completedButton"), this))
    , m_list(new QListView(this))
    , m_model(new KeyedRowsModel(this))
    , m_footer(new QWidget(this))
    , m_newProject(footerButton(QStringLiteral("newProjectButton"), this))
    , m_deleted(footerButton(QStringLiteral("deletedButton"), this))
    , m_settings(footerButton(QStringLiteral("settingsButton"), this))
{
    setObjectName(QStringLiteral("projectRail"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *todayBox = new QHBoxLayout;
    todayBox->setContentsMargins(16, 10, 16, 0);
    todayBox->addWidget(m_today);
    column->addLayout(todayBox);
    connect(m_today, &TodayRow::clicked, this, [this] { m_workspace->route()->setPage(Route::Page::today); });

    auto *headerRow = new QHBoxLayout(m_header);
    headerRow->setContentsMargins(14, 14, 14, 14);
    auto *title = new QLabel(QStringLiteral("Projects"), m_header);
    title->setFont(Look::font(13, QFont::DemiBold));
    headerRow->addWidget(title);
    headerRow->addStretch(1);
    column->addWidget(m_header);
    // Only flips the setting; refresh reads it back for the icon, the help text and the rows. The
    // button has no place in a layout yet either: refresh puts it in the header or, when compact,
    // in the footer.
    connect(m_completed, &QToolButton::clicked, this, [this] {
        Defaults *defaults = m_workspace->defaults();
        defaults->set(QStringLiteral("showCompleted"), !defaults->boolean(QStringLiteral("showCompleted")));
    });

    m_list->setObjectName(QStringLiteral("projectList"));
    setUpRowList(m_list, m_model);
    m_list->setItemDelegate(new ProjectRowDelegate(workspace, m_list));
    // Header, compact and full rows differ in height, so the view has to ask the delegate for each
    // row.
    m_list->setUniformItemSizes(false);
    m_list->setMouseTracking(true);
    column->addWidget(m_list, 1);
    m_model->setDropHandler(QStringLiteral("application/x-vantlo-project-ids"),
                            [this](const QList<QUuid> &ids, int row) { dropped(ids, row); });
    onRowPicked(m_list, [this](const QModelIndex &index) { rowClicked(index); });
    connect(m_list, &QListView::customContextMenuRequested, this, &ProjectRail::showMenu);

    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    Look::setForeground(line, Color::system(SystemColor::separator));
    column->addWidget(line);
    column->addWidget(m_footer);

    Look::setHelp(m_newProject, QStringLiteral("New project"));
    m_newProject->setText(QStringLiteral("New Project"));
    setButtonSymbol(m_newProject, QStringLiteral("plus.circle"), Color::system(SystemColor::label));
    m_newProject->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N));
    connect(m_newProject, &QToolButton::clicked, this, [this] { m_workspace->edit(std::nullopt); });
    // This button gets no symbol here, and neither does m_completed: theirs depend on the page and
    // on a setting, so refresh sets them.
    Look::setHelp(m_deleted, QStringLiteral("Recently Deleted"));
    connect(m_deleted, &QToolButton::clicked, this, [this] { m_workspace->route()->setPage(Route::Page::deleted); });
    Look::setHelp(m_settings, QStringLiteral("Settings"));
    setButtonSymbol(m_settings, QStringLiteral("gearshape"), Color::system(SystemColor::label));
    connect(m_settings, &QToolButton::clicked, this, &ProjectRail::settingsRequested);

    // Set to the opposite of the setting on purpose: refresh builds the footer only when the two
    // differ, and without this the first call would leave its buttons without a layout.
    m_compactLayout = !workspace->defaults()->boolean(QStringLiteral("compactProjects"));
    refresh();
}

// Brings the whole rail up to date and can be called at any time. Buttons and layout come first,
// then the rows; the selection comes last because it looks up a row in the model that was just
// synced.
void ProjectRail::refresh()
{
    Defaults *defaults = m_workspace->defaults();
    Store *store = m_workspace->store();
    Route *route = m_workspace->route();
    const bool compact = defaults->boolean(QStringLiteral("compactProjects"));
    const bool showCompleted = defaults->boolean(QStringLiteral("showCompleted"));
    const bool recent = defaults->boolean(QStringLiteral("recentProjects"));
    const QString badge = defaults->text(QStringLiteral("railBadge"));

    m_today->setVisible(defaults->boolean(QStringLiteral("showToday")));
    m_today->refresh();
    m_header->setVisible(!compact);

    setButtonSymbol(m_completed, showCompleted ? QStringLiteral("archivebox.fill") : QStringLiteral("archivebox"),
                    showCompleted ? Color::kelvorBlue() : Color::system(SystemColor::secondaryLabel));
    Look::setHelp(m_completed, showCompleted ? QStringLiteral("Hide completed projects") : QStringLiteral("Show completed projects"));
    const bool deletedPage = route->page() == Route::Page::deleted;
    setButtonSymbol(m_deleted, deletedPage ? QStringLiteral("trash.fill") : QStringLiteral("trash"),
                    deletedPage ? Color::kelvorBlue() : Color::system(SystemColor::label));

    // Rebuilt only when the setting flips, since it takes the layout apart and moves buttons.
    if (compact != m_compactLayout) {
        m_compactLayout = compact;
        // A widget keeps the layout it has and refuses a second one, so the old one must go first.
        // Deleting a layout leaves its buttons alive, as they belong to their parent widgets. On
        // the first call there is none, and deleting null does nothing.
        delete m_footer->layout();
        QBoxLayout *footer = compact ? static_cast<QBoxLayout *>(new QVBoxLayout(m_footer))
                                     : static_cast<QBoxLayout *>(new QHBoxLayout(m_footer));
        footer->setContentsMargins(14, 14, 14, 14);
        footer->setSpacing(compact ? 18 : 6);
        m_newProject->setToolButtonStyle(compact ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
        if (compact) {
            footer->addWidget(m_newProject, 0, Qt::AlignHCenter);
            // The header is hidden in compact form, so this button moves to the footer with the
            // others; adding it to the new layout also gives it the new parent.
            footer->addWidget(m_completed, 0, Qt::AlignHCenter);
            footer->addWidget(m_deleted, 0, Qt::AlignHCenter);
            footer->addWidget(m_settings, 0, Qt::AlignHCenter);
        } else {
            footer->addWidget(m_newProject);
            footer->addStretch(1);
            footer->addWidget(m_deleted);
            footer->addWidget(m_settings);
            // The cast relies on the constructor having given m_header a QHBoxLayout. Added after
            // the title and the stretch, the button ends up at the right.
            static_cast<QHBoxLayout *>(m_header->layout())->addWidget(m_completed);
        }
    }

    const std::optional<QUuid> activeTimer = store->activeProjectID();
    // Empty on the Today and deleted pages, so no project row is highlighted there even if the
    // workspace still has a project.
    const std::optional<Project> shown = route->page() == Route::Page::project ? m_workspace->project() : std::nullopt;
    m_built.beginPass();
    auto rowOf = [&](const Project &project) {
        // All that the builder below reads apart from the project has to be in this context, or a
        // kept row would go on showing the old state. Dragging is for projects that aren't
        // completed, and only while recentProjects is off. No timer means an empty optional, which
        // equals no project's id.
        const RowContext context{activeTimer == project.id, shown && shown->id == project.id, compact,
                                 !project.isCompleted && !recent, badge};
        // A project unchanged since its row was built keeps that row.
        return m_built.row(project.id, project, context, [&] {
            KeyedRowsModel::Row row;
            row.id = project.id;
            const int remaining = project.remainingCount();
            row.data.insert(ProjectRowDelegate::nameRole, project.name);
            row.data.insert(ProjectRowDelegate::contentRole, QVariant::fromValue(ProjectIcon::content(project)));
            row.data.insert(ProjectRowDelegate::completedRole, project.isCompleted);
            row.data.insert(ProjectRowDelegate::remainingRole, remaining);
            row.data.insert(ProjectRowDelegate::doneRole, project.doneCount());
            row.data.insert(ProjectRowDelegate::timerRole, activeTimer == project.id);
            row.data.insert(ProjectRowDelegate::selectedRole, shown && shown->id == project.id);
            row.data.insert(ProjectRowDelegate::compactRole, compact);
            row.data.insert(ProjectRowDelegate::badgeRole, badge);
            // Such as "Garden, 3 tasks left". The compact rail draws no name, so there the tooltip
            // gives name and count; the accessible text has both in either form.
            const QString counted = project.name + QStringLiteral(", ") + QString::number(remaining)
                + QStringLiteral(" tasks left");
            row.data.insert(Qt::ToolTipRole, Look::plainToolTip(compact ? counted : project.name));
            row.data.insert(Qt::AccessibleTextRole, counted);
            row.flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
            if (context.draggable)
                row.flags |= Qt::ItemIsDragEnabled;
            return row;
        });
    };
    const QList<Project> active = m_workspace->active();
    QList<KeyedRowsModel::Row> rows;
    rows.reserve(active.size() + 1);
    for (const Project &project : active)
        rows.append(rowOf(project));
    // Completed projects follow the active ones, an order that dropped relies on. The header row
    // is enabled but not selectable, and it says so when there are no completed projects. The
    // compact rail has no room for it and shows the icons alone.
    if (showCompleted) {
        const QList<Project> completed = m_workspace->completed();
        if (!compact) {
            KeyedRowsModel::Row header;
            header.id = headerID();
            header.data.insert(ProjectRowDelegate::headerRole, true);
            header.data.insert(ProjectRowDelegate::nameRole, completed.isEmpty() ? QStringLiteral("No completed projects")
                                                                                 : QStringLiteral("Completed"));
            header.flags = Qt::ItemIsEnabled;
            rows.append(header);
        }
        for (const Project &project : completed)
            rows.append(rowOf(project));
    }
    m_built.endPass();
    // Covers the sync and the selection change, so that rowClicked doesn't take either for a
    // click.
    m_syncing = true;
    m_model->sync(rows);
    syncSelection();
    m_syncing = false;
}

// Makes the shown project's row current, or none on another page or when the project has no row,
// as with a completed one while those are hidden. Call it with m_syncing set and after the model
// is synced.
void ProjectRail::syncSelection()
{
    const std::optional<Project> shown =
        m_workspace->route()->page() == Route::Page::project ? m_workspace->project() : std::nullopt;
    const int row = shown ? m_model->rowOf(shown->id) : -1;
    if (row < 0) {
        m_list->selectionModel()->clear();
        return;
    }
    const QModelIndex index = m_model->index(row);
    if (m_list->currentIndex() != index)
        m_list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
}

// Skips moves made by refresh, the section header, and the project already on screen. The page is
// part of that last test: from Today, a click on the workspace's present project still goes to the
// route and opens it.
void ProjectRail::rowClicked(const QModelIndex &index)
{
    if (m_syncing || !index.isValid() || index.data(ProjectRowDelegate::headerRole).toBool())
        return;
    const QUuid id = index.data(KeyedRowsModel::idRole).toUuid();
    Route *route = m_workspace->route();
    const std::optional<Project> shown = m_workspace->project();
    if (route->page() == Route::Page::project && shown && shown->id == id)
        return;
    route->select(id);
}

void ProjectRail::showMenu(const QPoint &position)
{
    if (QMenu *menu = menuFor(m_list->indexAt(position)))
        menu->popup(m_list->viewport()->mapToGlobal(position));
}

// Null for empty space, the section header, and a project no longer in the store. The caller shows
// the menu, which then deletes itself on closing.
QMenu *ProjectRail::menuFor(const QModelIndex &index)
{
    if (!index.isValid() || index.data(ProjectRowDelegate::headerRole).toBool())
        return nullptr;
    const QUuid id = index.data(KeyedRowsModel::idRole).toUuid();
    const Project *project = findByID(m_workspace->store()->committed().projects, id);
    if (!project)
        return nullptr;
    // project points into the store's own data, which may change while the menu is open, so the
    // actions keep a copy.
    const Project target = *project;
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setObjectName(QStringLiteral("projectMenu"));
    connect(menu->addAction(QStringLiteral("Project Settings\u2026")), &QAction::triggered, this,
            [this, id] { m_workspace->edit(id); });
    // The label and the flipped flag come from the same copy, so the action does what it says.
    // configureProject takes all the fields at once; the others are passed on as they were when
    // the menu was built.
    connect(menu->addAction(target.isCompleted ? QStringLiteral("Reopen Project") : QStringLiteral("Complete Project")),
            &QAction::triggered, this, [this, target] {
                m_workspace->store()->configureProject(target.id, target.name, target.emoji, !target.isCompleted,
                                                       target.background);
            });
    menu->addSeparator();
    QAction *remove = menu->addAction(QStringLiteral("Delete Project\u2026"));
    remove->setObjectName(QStringLiteral("deleteProject"));
    // Nothing is deleted here: the request goes to the workspace, with true marking a project
    // where the lists column passes false.
    connect(remove, &QAction::triggered, this, [this, target] {
        m_workspace->setRemoval(Workspace::Removal{target.id, target.name, true});
    });
    return menu;
}

// Offsets count among the active projects, the ones refresh puts first. The id of a completed
// project isn't found there and is skipped, and a repeated id counts once.
void ProjectRail::dropped(const QList<QUuid> &ids, int row)
{
    const QList<Project> active = m_workspace->active();
    QList<QUuid> shownIDs;
    for (const Project &project : active)
        shownIDs.append(project.id);
    QSet<qsizetype> offsets;
    for (const QUuid &id : ids) {
        const qsizetype offset = shownIDs.indexOf(id);
        if (offset >= 0)
            offsets.insert(offset);
    }
    // Done before the checks, so a drop that moves nothing still gets it. The setting is read
    // again because it may have changed since the rows were made draggable.
    m_workspace->stabilizeSelection();
    if (offsets.isEmpty() || m_workspace->defaults()->boolean(QStringLiteral("recentProjects")))
        return;
    // Rows below the active projects, such as the section header or a completed project, count as
    // the end: with 3 active projects, a drop at row 5 becomes 3. The ids go along in shown order
    // because the offsets have a meaning only against that list.
    const qsizetype destination = std::clamp<qsizetype>(row, 0, shownIDs.size());
    m_workspace->store()->moveProjects(shownIDs, offsets, destination);
}
