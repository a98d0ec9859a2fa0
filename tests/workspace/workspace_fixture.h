/*
 * Gives the tests a real Workspace over a temporary store. A test writes preferences with set(),
 * calls make() to commit its projects and build the Route and Workspace, then usually calls
 * show(), which also runs the pending events. Preferences and zone that must hold from the start
 * are set before make().
 */
#pragma once

#include "route.h"
#include "store_fixture.h"
#include "workspace.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTimeZone>

#include <memory>

// A workspace over a temporary store, route and preferences.
class WorkspaceTest : public StoreTest {
protected:
    // Commits the projects and opens a workspace over them (not yet shown).
    Workspace &make(QList<Project> projects)
    {
        Store::Library library;
        library.projects = std::move(projects);
        open();
        if (zone)
            store().setTimeZone(*zone);
        EXPECT_TRUE(StoreTestAccess::commit(store(), library));
        route = std::make_unique<Route>(defaults.get());
        workspace = std::make_unique<Workspace>(&store(), route.get(), defaults.get());
        workspace->resize(1080, 680);
        return *workspace;
    }
    Workspace &show()
    {
        workspace->show();
        QCoreApplication::processEvents();
        return *workspace;
    }
    void TearDown() override
    {
        // The workspace was given a raw pointer to the route, so it goes first.
        workspace.reset();
        route.reset();
    }
    void set(const char *key, const QVariant &value) { defaults->set(QLatin1String(key), value); }
    QString stored(const char *key) { return defaults->text(QLatin1String(key)); }
    // Matches the exact text and skips hidden buttons, so a page must be showing before its button
    // is found. Gives nullptr when none matches.
    QPushButton *button(const QString &text)
    {
        for (QPushButton *b : workspace->findChildren<QPushButton *>()) {
            if (b->text() == text && b->isVisible())
                return b;
        }
        return nullptr;
    }
    QAction *action(const char *name) { return workspace->findChild<QAction *>(QLatin1String(name)); }

    std::unique_ptr<Route> route;
    std::unique_ptr<Workspace> workspace;
    // The store's zone, when a test sets one.
    std::optional<QTimeZone> zone;
};

inline Project completedProject(const QString &name, QList<TodoList> lists = {})
{
    Project project = makeProject(name, std::move(lists));
    project.isCompleted = true;
    return project;
}

