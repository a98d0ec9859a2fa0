#pragma once

#include "look_fixture.h"
#include "store_fixture.h"

#include <QLineEdit>
#include <QLocale>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

// A store with one project, English (US) dates in UTC, light appearance.
class WidgetStoreTest : public StoreTest {
protected:
    void SetUp() override
    {
        useAppearance(Appearance::light);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        open();
        store().setTimeZone(QTimeZone::utc());
    }
    void TearDown() override { useAppearance(Appearance::light); }

    // Saves a project holding the lists (no undo entry) and returns it.
    Project addProject(QList<TodoList> lists = {}, QList<TodoItem> ideas = {})
    {
        Project project = makeProject(QStringLiteral("Home"), std::move(lists));
        project.ideas = std::move(ideas);
        Store::Library library = store().committed();
        library.projects.append(project);
        EXPECT_TRUE(StoreTestAccess::apply(store(), library, std::nullopt));
        return project;
    }

    const TodoList *storedList(const QUuid &id)
    {
        for (const Project &project : store().committed().projects) {
            if (const TodoList *list = findByID(project.lists, id))
                return list;
        }
        return nullptr;
    }

    qsizetype undoCount() { return StoreTestAccess::undoStack(store()).size(); }

    // Shows a widget in a window of its own and makes that window active.
    static void showActive(QWidget &window)
    {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
};
