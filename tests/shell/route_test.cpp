/*
 * Checks how Route keeps the selected project, list, page and statistics, and what it stores under
 * lastProject, lastList and lastLists. Each test builds a Route over its own temporary
 * preferences, drives it through its setters, then inspects the route, the stored keys or the
 * change signals. The preferences are declared first so that they outlive the routes pointing at
 * them.
 */
#include "route.h"

#include "look_fixture.h"
#include "uuid.h"

#include <QSignalSpy>
#include <QVariantMap>

#include <gtest/gtest.h>

namespace {

const QUuid projectA = *uuid::parse(QStringLiteral("AAAAAAAA-0000-4000-8000-000000000001"));
const QUuid projectB = *uuid::parse(QStringLiteral("BBBBBBBB-0000-4000-8000-000000000002"));
const QUuid list1 = *uuid::parse(QStringLiteral("11111111-0000-4000-8000-000000000003"));

} // namespace

TEST(Route, FreshPreferencesSelectNothing)
{
    TempDefaults defaults;
    Route route(&*defaults);
    EXPECT_EQ(route.page(), Route::Page::project);
    EXPECT_FALSE(route.project());
    EXPECT_FALSE(route.list());
    EXPECT_FALSE(route.stats());
    EXPECT_TRUE(route.remembered().isEmpty());
}

TEST(Route, StoredValuesOfTheWrongKindReadAsAbsent)
{
    TempDefaults defaults;
    // Lower-case text must still be read as the same project.
    defaults->set(QStringLiteral("lastProject"), uuid::text(projectA).toLower());
    defaults->set(QStringLiteral("lastList"), QStringLiteral("junk"));
    // One entry is valid and one holds a number. The empty result below shows that a single wrong
    // value discards the whole map, not just its own entry.
    defaults->set(QStringLiteral("lastLists"),
                  QVariantMap{{uuid::text(projectA), uuid::text(list1)}, {uuid::text(projectB), 5}});
    Route route(&*defaults);
    EXPECT_EQ(route.project(), projectA);
    EXPECT_FALSE(route.list());
    EXPECT_TRUE(route.remembered().isEmpty());
}

TEST(Route, SelectingComesBackToTheRememberedList)
{
    TempDefaults defaults;
    Route route(&*defaults);
    route.select(projectA);
    route.setList(list1);
    route.select(projectB);
    // Project B has no remembered list, so selecting it clears the current one and removes the
    // stored key instead of leaving A's list there.
    EXPECT_FALSE(route.list());
    EXPECT_FALSE(defaults->contains(QStringLiteral("lastList")));
    route.setList(std::nullopt); // keeps A's remembered list
    route.select(projectA);
    EXPECT_EQ(route.list(), list1);
    EXPECT_EQ(defaults->text(QStringLiteral("lastProject")), uuid::text(projectA));
    EXPECT_EQ(defaults->text(QStringLiteral("lastList")), uuid::text(list1));

    // A new route reads it all back.
    Route again(&*defaults);
    EXPECT_EQ(again.project(), projectA);
    EXPECT_EQ(again.list(), list1);
    EXPECT_EQ(again.remembered().value(uuid::text(projectA)), uuid::text(list1));
}

TEST(Route, SelectShowsTheProjectPageAndMovesOpenStatistics)
{
    TempDefaults defaults;
    Route route(&*defaults);
    route.setPage(Route::Page::today);
    route.select(projectA);
    EXPECT_EQ(route.page(), Route::Page::project);
    // Selecting a project doesn't open statistics. It only moves them when they are already open,
    // as the second half shows.
    EXPECT_FALSE(route.stats());
    route.setStats(projectA);
    route.select(projectB);
    EXPECT_EQ(route.stats(), projectB);
}

TEST(Route, ReselectingRewritesOnlyTheChangedKeys)
{
    TempDefaults defaults;
    Route route(&*defaults);
    route.select(projectA);
    route.setList(list1);
    // Created after the first selection so that those initial writes aren't counted.
    QSignalSpy written(&*defaults, &Defaults::changed);
    route.select(projectA);
    QStringList keys;
    for (const auto &args : written)
        keys << args.at(0).toString();
    // The same project and list are stored already: nothing is written.
    EXPECT_TRUE(keys.isEmpty()) << keys.join(u',').toStdString();
    route.setList(QUuid::createUuid());
    // The spy itself isn't cleared. It was just shown to be empty, so everything it holds now
    // comes from the setList call above.
    keys.clear();
    for (const auto &args : written)
        keys << args.at(0).toString();
    // A new list changes both the current list and the map of lists per project, in this order,
    // and leaves lastProject alone.
    EXPECT_EQ(keys, (QStringList{QStringLiteral("lastList"), QStringLiteral("lastLists")}));
}
