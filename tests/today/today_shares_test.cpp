/*
 * Checks the small table that splits the Today timer's running time among projects. Completing a
 * task assigns the time since the previous completion to that task's project, and the tests move
 * now between toggles to make shares of known size. The widget listens to the store for rows and
 * visibility, while its ticker refreshes the times. Rows are expected to be reused across changes,
 * and long names to give way to the time beside them.
 */
#include "today_shares.h"

#include "elided_label.h"
#include "long_names.h"
#include "project_icon.h"
#include "tick_text.h"
#include "today_fixture.h"

#include <QCoreApplication>
#include <QLabel>
#include <QTimer>

namespace {

// Opens a store with three projects and shows the widget over it. The name "R&D" would expose a
// label that treats the ampersand as a shortcut mark, and "Idle" has no task that could earn it a
// share.
class TodaySharesTest : public TodayTest {
protected:
    void SetUp() override
    {
        now = at(2026, 5, 13, 10);
        a = makeProject("R&D", {makeList("Lab", {makeItem("measure")})});
        b = makeProject("Garden", {makeList("Beds", {makeItem("weed"), makeItem("water")})});
        c = makeProject("Idle");
        Store::Library library;
        library.projects = {a, b, c};
        openWith(library);
        shares = std::make_unique<TodayShares>(store());
        shares->resize(360, 120);
        // The widget decides its own visibility: without a Today session it stays hidden even
        // after this call.
        shares->show();
    }

    QStringList rows() const
    {
        QStringList result;
        // Follows the displayed order, so comparing the result checks both the sequence and the
        // texts, such as "Garden 10 min".
        for (const QUuid &id : shares->order()) {
            const TodayShares::Row *row = shares->row(id);
            result.append(row->name->text() + " " + row->time->text());
        }
        return result;
    }

    Project a, b, c;
    std::unique_ptr<TodayShares> shares;
};

TEST_F(TodaySharesTest, HintThenOneRowPerProjectWithTime)
{
    EXPECT_FALSE(shares->isVisible()); // no Today session
    EXPECT_FALSE(shares->ticker()->isActive());

    store().startTimer(Store::todayID);
    EXPECT_TRUE(shares->isVisible());
    EXPECT_TRUE(shares->hint()->isVisible());
    EXPECT_EQ(shares->hint()->text(), "Complete a task to assign this time to its project.");
    EXPECT_TRUE(shares->ticker()->isActive());

    now += 600;
    // Assigns the 600 seconds since the start to Garden, which replaces the hint with its first
    // row.
    store().toggleItem(b.lists[0].items[0].id);
    EXPECT_FALSE(shares->hint()->isVisible());
    EXPECT_EQ(rows(), QStringList{"Garden 10 min"});
    const TodayShares::Row *garden = shares->row(b.id);
    ASSERT_TRUE(garden);
    EXPECT_EQ(garden->icon->iconSize(), 20);
    EXPECT_EQ(garden->name->shownLines(), QStringList{"Garden"}); // drawn as plain text

    // Ticks rewrite the time in place; rows follow library order; no row for a zero share.
    now += 120;
    fire(shares->ticker());
    // Time since the last completion is shown with the project completed last, so Garden reads 10
    // + 2 minutes for now.
    EXPECT_EQ(rows(), QStringList{"Garden 12 min"});
    store().toggleItem(a.lists[0].items[0].id);
    // Completing a task of R&D claims those 2 minutes, and Garden falls back to its 10.
    EXPECT_EQ(rows(), (QStringList{"R&D 2 min", "Garden 10 min"}));
    // Both the row record and its widget must be the same objects as before, even though a new row
    // was inserted above them.
    EXPECT_EQ(shares->row(b.id), garden);
    EXPECT_EQ(shares->row(b.id)->widget, garden->widget);
    EXPECT_FALSE(shares->row(c.id));

    store().stopTimer();
    EXPECT_FALSE(shares->isVisible());
    EXPECT_TRUE(shares->order().isEmpty());
    EXPECT_FALSE(shares->ticker()->isActive());
}

TEST_F(TodaySharesTest, AnotherProjectsTimerShowsNothing)
{
    store().startTimer(b.id);
    EXPECT_FALSE(shares->isVisible());
    EXPECT_FALSE(shares->ticker()->isActive());
}

} // namespace

TEST_F(TodaySharesTest, LongNamesElideAndKeepTheTimeInView)
{
    store().startTimer(Store::todayID);
    now += 600;
    store().toggleItem(b.lists[0].items[0].id);
    for (const QString &name : longNames()) {
        SCOPED_TRACE(name.toStdString());
        store().configureProject(b.id, name, std::nullopt, false, std::nullopt);
        // Lets the pending layout work run; the geometry checks below would otherwise measure the
        // previous name.
        QCoreApplication::processEvents();
        const TodayShares::Row *row = shares->row(b.id);
        ASSERT_TRUE(row);
        // Shortening affects the drawing alone: the label still holds the full name.
        EXPECT_EQ(row->name->text(), name);
        EXPECT_TRUE(row->name->isElided());
        EXPECT_TRUE(row->time->isVisible());
        EXPECT_LE(row->name->geometry().right(), row->time->geometry().left());
        // The time's right edge, translated into the widget's coordinates, has to lie within its
        // width.
        EXPECT_LE(row->time->mapTo(shares.get(), QPoint(row->time->width(), 0)).x(), shares->width());
    }
}

