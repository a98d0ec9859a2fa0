#include "recently_deleted_view.h"

#include "alert.h"
#include "keyed_rows_model.h"
#include "look.h"
#include "screenshots.h"
#include "store_fixture.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

class RecentlyDeletedTest : public StoreTest {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QStringLiteral("en_US"))); }
    void TearDown() override
    {
        // The view was given a plain pointer to the store, so it is destroyed first, while the
        // store still exists.
        view.reset();
        QLocale::setDefault(QLocale::c());
    }
    // Fills the store before building the view, so the view starts with the given projects. The
    // returned reference lasts until the next call or the teardown.
    RecentlyDeletedView &show(QList<Project> projects)
    {
        Store::Library library;
        library.projects = std::move(projects);
        open();
        // Ages depend on calendar days, so the zone must not come from the machine.
        store().setTimeZone(QTimeZone::utc());
        EXPECT_TRUE(StoreTestAccess::commit(store(), library));
        view = std::make_unique<RecentlyDeletedView>(&store(), defaults.get());
        view->resize(700, 600);
        view->show();
        // Lets the layout finish; the clicks need real row rectangles.
        QCoreApplication::processEvents();
        return *view;
    }
    // Looked up by id on every call, because each deletion puts a new row on top and shifts the
    // others down.
    QModelIndex row(QUuid entryID) const { return view->model()->index(view->model()->rowOf(entryID), 0); }
    QString detail(QUuid entryID) const { return row(entryID).data(DeletedRowDelegate::detailRole).toString(); }
    // Clicks a painted button of an entry's row.
    void click(QUuid entryID, bool restore)
    {
        QListView *list = view->listView();
        const QRectF rect = list->visualRect(row(entryID));
        // The buttons are painted and not widgets, so their places come from the delegate's own
        // geometry, worked out from the row's rectangle.
        const QRectF button = restore ? DeletedRowDelegate::restoreRect(rect) : DeletedRowDelegate::trashRect(rect);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, button.center().toPoint());
    }
    // Needs at least one entry in the trash; the latest deletion is at the front.
    QUuid newest() { return store().committed().trash.first().id; }

    std::unique_ptr<RecentlyDeletedView> view;
};

TEST_F(RecentlyDeletedTest, EmptyTrashAndTheKeptDays)
{
    RecentlyDeletedView &v = show({makeProject(QStringLiteral("Home"))});
    EXPECT_FALSE(v.deleteAllButton()->isEnabled());
    EXPECT_EQ(v.deleteAllButton()->text(), QStringLiteral("Delete All\u2026"));
    EXPECT_EQ(v.explanation()->text(),
              QStringLiteral("Nothing here. Deleted projects, lists, tasks and ideas are kept for 30 days."));
    EXPECT_EQ(v.model()->rowCount(), 0);
    saveScreenshots(&v, QStringLiteral("trash"), QStringLiteral("empty"));

    defaults->set(QStringLiteral("keepDeletedDays"), 90);
    store().deleteProject(store().committed().projects[0].id);
    EXPECT_TRUE(v.deleteAllButton()->isEnabled());
    // The sentence is read after both the setting and the trash have changed, so it shows the new
    // number of days in the wording for a trash with entries.
    EXPECT_EQ(v.explanation()->text(), QStringLiteral("Items are removed for good after 90 days."));
}

TEST_F(RecentlyDeletedTest, OriginsSymbolsAndAges)
{
    TodoList untitled = makeList(QString(), {makeItem(QStringLiteral("Milk"))});
    TodoList errands = makeList(QStringLiteral("Errands"));
    Project home = makeProject(QStringLiteral("Home"), {untitled, errands});
    home.ideas = {makeItem(QStringLiteral("Paint the fence"))};
    Project one = makeProject(QStringLiteral("One"), {makeList(QStringLiteral("Only"))});
    Project three = makeProject(QStringLiteral("Three"), {makeList("a"), makeList("b"), makeList("c")});
    Project none = makeProject(QStringLiteral("None"));
    RecentlyDeletedView &v = show({home, one, three, none});
    QAbstractItemModelTester tester(v.model(), QAbstractItemModelTester::FailureReportingMode::Warning);
    QSignalSpy resets(v.model(), &QAbstractItemModel::modelReset);

    struct Case {
        std::function<void()> remove;
        QString title, origin, symbol;
    };
    const QList<Case> cases = {
        {[&] { store().deleteItem(untitled.items[0].id); }, "Milk", "Task from Home, Untitled List", "circle"},
        {[&] { store().deleteIdea(home.ideas[0].id); }, "Paint the fence", "Idea from Home", "lightbulb"},
        {[&] { store().deleteList(errands.id); }, "Errands", "List from Home", "checklist"},
        {[&] { store().deleteProject(one.id); }, "One", "Project with 1 list", "folder"},
        {[&] { store().deleteProject(three.id); }, "Three", "Project with 3 lists", "folder"},
        {[&] { store().deleteProject(none.id); }, "None", "Project with 0 lists", "folder"},
    };
    QList<QUuid> ids;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        c.remove();
        const QUuid id = newest();
        ids.prepend(id);
        ASSERT_EQ(v.model()->rowOf(id), 0); // newest first
        EXPECT_EQ(row(id).data(Qt::DisplayRole).toString(), c.title);
        EXPECT_EQ(detail(id), c.origin + QStringLiteral(" \u00B7 now"));
        EXPECT_EQ(row(id).data(DeletedRowDelegate::symbolRole).toString(), c.symbol);
        now += 1;
    }
    EXPECT_EQ(resets.size(), 0);

    // The ages are redone on the next store change and on showing.
    now += 120;
    v.hide();
    v.show();
    EXPECT_EQ(detail(ids.last()), QStringLiteral("Task from Home, Untitled List \u00B7 2 minutes ago"));
    now += 26 * 3600;
    store().deleteProject(home.id);
    EXPECT_EQ(detail(ids.last()), QStringLiteral("Task from Home, Untitled List \u00B7 yesterday"));
    // And at a new day, with no store change.
    now += 2 * 86400;
    Q_EMIT store().dayChanged();
    EXPECT_EQ(detail(ids.last()), QStringLiteral("Task from Home, Untitled List \u00B7 3 days ago"));
    EXPECT_EQ(resets.size(), 0);
    saveScreenshots(&v, QStringLiteral("trash"), QStringLiteral("entries"));
    saveScreenshots(&v, QStringLiteral("trash"), QStringLiteral("entries"), 2);
}

TEST_F(RecentlyDeletedTest, AgesByTheLargestCalendarUnit)
{
    const QTimeZone utc = QTimeZone::utc();
    // Instants count seconds from the start of 2001 in UTC.
    const Instant t = 700000000; // 2023-03-08 20:26:40
    struct Case {
        Instant deleted;
        const char *text;
    };
    // The largest unit that fits at least once is used and rounded down: 15 days are 2 weeks, 40
    // days one month. One day, month or year back is worded as "yesterday" or "last" instead of
    // with a number.
    for (const Case &c : {Case{t, "now"}, Case{t - 45, "45 seconds ago"}, Case{t - 120, "2 minutes ago"},
                          Case{t - 3 * 3600, "3 hours ago"}, Case{t - 86400, "yesterday"},
                          Case{t - 3 * 86400, "3 days ago"}, Case{t - 15 * 86400, "2 weeks ago"},
                          Case{t - 40 * 86400, "last month"}, Case{t - 400 * 86400, "last year"}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(RecentlyDeletedView::age(c.deleted, t, utc), QString::fromUtf8(c.text));
    }
}

TEST_F(RecentlyDeletedTest, ARestoreWaitsForItsProject)
{
    TodoList garden = makeList(QStringLiteral("Garden"));
    Project home = makeProject(QStringLiteral("Home"), {garden, makeList(QStringLiteral("Kitchen"))});
    RecentlyDeletedView &v = show({home, makeProject(QStringLiteral("Work"))});
    store().deleteList(garden.id);
    const QUuid list = newest();
    store().deleteProject(home.id);
    const QUuid project = newest();
    EXPECT_FALSE(row(list).data(DeletedRowDelegate::restorableRole).toBool());
    EXPECT_EQ(row(list).data(DeletedRowDelegate::restoreHelpRole).toString(),
              QStringLiteral("Restore the project Home first"));
    saveScreenshots(&v, QStringLiteral("trash"), QStringLiteral("restore-waits"));
    // The disabled Restore is drawn from the palette's Disabled group: its text is not the enabled one's.
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        QApplication::setPalette(Look::palette(appearance));
        QCoreApplication::processEvents();
        QListView *rows = v.listView();
        const QImage shot = rows->viewport()->grab().toImage();
        auto textOf = [&](QUuid id) {
            const QRect button = DeletedRowDelegate::restoreRect(rows->visualRect(row(id))).toRect();
            // The darkest (light) or lightest (dark) pixel of the label: its text colour.
            int extreme = appearance == Appearance::light ? 255 * 3 : 0;
            for (int y = button.top() + 4; y < button.bottom() - 4; ++y) {
                for (int x = button.left() + 8; x < button.right() - 8; ++x) {
                    const QColor c = shot.pixelColor(x, y);
                    const int sum = c.red() + c.green() + c.blue();
                    extreme = appearance == Appearance::light ? std::min(extreme, sum) : std::max(extreme, sum);
                }
            }
            return extreme;
        };
        const int enabled = textOf(project);
        const int disabled = textOf(list);
        if (appearance == Appearance::light)
            EXPECT_GT(disabled, enabled + 60);
        else
            EXPECT_LT(disabled, enabled - 60);
    }
    QApplication::setPalette(Look::palette(Appearance::light));
    click(list, true);
    EXPECT_EQ(store().committed().trash.size(), 2);

    EXPECT_EQ(row(project).data(DeletedRowDelegate::restoreHelpRole).toString(),
              QStringLiteral("Put it back where it was"));
    click(project, true);
    ASSERT_EQ(store().committed().trash.size(), 1);
    EXPECT_EQ(v.model()->rowCount(), 1);
    EXPECT_TRUE(row(list).data(DeletedRowDelegate::restorableRole).toBool());
    click(list, true);
    EXPECT_TRUE(store().committed().trash.isEmpty());
    EXPECT_EQ(store().committed().projects[0].lists.size(), 2);
    EXPECT_EQ(store().undoLabel(), QStringLiteral("Restore List"));
}

TEST_F(RecentlyDeletedTest, PermanentDeletionAsksWithTheTitleCutAt80AndClearsTheHistory)
{
    QString flags;
    for (int i = 0; i < 81; ++i)
        flags += QStringLiteral("\U0001F1E9\U0001F1EA");
    TodoItem flagged = makeItem(flags);
    TodoItem other = makeItem(QStringLiteral("Other"));
    Project home = makeProject(QStringLiteral("Home"), {makeList(QStringLiteral("L"), {flagged, other})});
    RecentlyDeletedView &v = show({home});
    store().deleteItem(other.id);
    store().deleteItem(flagged.id);
    const QUuid entry = newest();
    ASSERT_TRUE(store().undoLabel());

    click(entry, false);
    Alert *alert = v.alert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(v.removing(), entry);
    EXPECT_EQ(alert->title(), QStringLiteral("Delete \u201C") + flags.left(80 * 4) + QStringLiteral("\u201D permanently?"));
    EXPECT_EQ(alert->windowTitle(), alert->title());
    EXPECT_EQ(alert->message(), QStringLiteral("You can\u2019t undo this. It also clears your undo history."));
    saveScreenshots(alert, QStringLiteral("trash"), QStringLiteral("delete-alert"));
    QTest::mouseClick(alert->findChild<QPushButton *>(QStringLiteral("deleteButton")), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(store().committed().trash.size(), 1);
    EXPECT_FALSE(store().undoLabel());
    EXPECT_FALSE(v.removing());

    // Emptying the trash: Cancel keeps everything, Delete All clears it and the history.
    store().addProject(QStringLiteral("Fresh"));
    ASSERT_TRUE(store().undoLabel());
    QTest::mouseClick(v.deleteAllButton(), Qt::LeftButton);
    ASSERT_TRUE(v.alert());
    EXPECT_EQ(v.alert()->title(), QStringLiteral("Delete everything in Recently Deleted?"));
    saveScreenshots(v.alert(), QStringLiteral("trash"), QStringLiteral("delete-all-alert"));
    QTest::keyClick(v.alert(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_EQ(store().committed().trash.size(), 1);
    QTest::mouseClick(v.deleteAllButton(), Qt::LeftButton);
    QTest::mouseClick(v.alert()->findChild<QPushButton *>(QStringLiteral("deleteButton")), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_TRUE(store().committed().trash.isEmpty());
    EXPECT_FALSE(store().undoLabel());
    store().undo();
    EXPECT_TRUE(store().committed().trash.isEmpty());
    EXPECT_FALSE(v.deleteAllButton()->isEnabled());
}

// Cutting counts what a reader sees as one character, not QChars, so that no emoji or accented
// letter is split.
TEST(RecentlyDeletedText, LeadingGraphemes)
{
    QString emoji;
    for (int i = 0; i < 81; ++i)
        emoji += QStringLiteral("\U0001F600");
    // Each emoji here is a surrogate pair, so 80 characters are 160 QChars.
    EXPECT_EQ(RecentlyDeletedView::leading(emoji, 80), emoji.left(160));
    // The letter e and its combining accent form one character, so a limit of 1 keeps both QChars.
    EXPECT_EQ(RecentlyDeletedView::leading(QStringLiteral("e\u0301t\u00E9"), 1), QStringLiteral("e\u0301"));
    // A text below the limit comes back whole.
    EXPECT_EQ(RecentlyDeletedView::leading(QStringLiteral("short"), 80), QStringLiteral("short"));
}
