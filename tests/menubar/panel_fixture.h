/*
 * Builds sample projects and a panel over a store filled from a given library. The panel's three
 * open callbacks append to one shared list, so a test can check which were called and in what
 * order.
 */
#pragma once

#include "menu_panel.h"
#include "store.h"
#include "today_fixture.h"

#include <QStringList>

#include <memory>

// A panel over the test's store with recorded open actions.
class PanelTest : public TodayTest {
protected:
    // A project with done and open tasks in one list; its deadline, if any, on the list.
    static Project project(const QString &name, int done, int open, std::optional<Instant> lastWorked = std::nullopt,
                           std::optional<Instant> deadline = std::nullopt)
    {
        Project p;
        p.id = QUuid::createUuid();
        p.name = name;
        p.lastWorkedAt = lastWorked;
        TodoList list;
        list.id = QUuid::createUuid();
        list.title = QStringLiteral("Tasks");
        list.deadline = deadline;
        // Done tasks come first: one done and two open make "Task 0" done and "Task 1" and "Task
        // 2" open. Only done tasks get a completion time.
        for (int i = 0; i < done + open; ++i) {
            TodoItem item;
            item.id = QUuid::createUuid();
            item.text = QStringLiteral("Task %1").arg(i);
            item.isDone = i < done;
            if (item.isDone)
                item.completedAt = 699990000;
            list.items.append(item);
        }
        p.lists = {list};
        return p;
    }

    // The callbacks capture the fixture, so a panel released from it must not call them after the
    // test ends.
    MenuPanel &makePanel(const Store::Library &library)
    {
        Store &s = openWith(library);
        panel = std::make_unique<MenuPanel>(
            s, *defaults, [this](QUuid id) { calls << QStringLiteral("project ") + id.toString(); },
            [this] { calls << QStringLiteral("today"); }, [this] { calls << QStringLiteral("main"); });
        return *panel;
    }

    std::unique_ptr<MenuPanel> panel;
    QStringList calls;
};
