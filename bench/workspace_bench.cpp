// The main window's share of a keystroke: the same text edit with and without
// the workspace (rail, lists column, detail page) following the store, at
// 10,000 tasks over 500 projects, the shown project holding 200 lists, the
// first of them 1,000 tasks.
#include "defaults.h"
#include "editor.h"
#include "task_field.h"
#include "task_row.h"
#include "library_json.h"
#include "route.h"
#include "store.h"
#include "workspace.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

Store::Library library()
{
    Store::Library library;
    int tasks = 0;
    auto item = [&](const QString &text) {
        TodoItem i;
        i.id = QUuid::createUuid();
        i.text = text;
        i.isDone = tasks % 3 == 0;
        if (i.isDone)
            i.completedAt = 700000000;
        ++tasks;
        return i;
    };
    Project shown;
    shown.id = QUuid::createUuid();
    shown.name = QStringLiteral("Shown");
    for (int l = 0; l < 200; ++l) {
        TodoList list;
        list.id = QUuid::createUuid();
        list.title = QStringLiteral("List %1").arg(l);
        list.createdAt = 700000000 - l;
        list.lastWorkedAt = 700000000 - 7 * l;
        for (int t = 0; t < (l == 0 ? 1000 : 5); ++t)
            list.items.append(item(QStringLiteral("Task %1 of list %2").arg(t).arg(l)));
        shown.lists.append(list);
    }
    library.projects.append(shown);
    for (int p = 1; p < 500; ++p) {
        Project project;
        project.id = QUuid::createUuid();
        project.name = QStringLiteral("Project %1").arg(p);
        project.lastWorkedAt = 700000000 - p;
        for (int l = 0; l < 2; ++l) {
            TodoList list;
            list.id = QUuid::createUuid();
            list.title = QStringLiteral("List %1").arg(l);
            for (int t = 0; t < 8; ++t)
                list.items.append(item(QStringLiteral("Task %1").arg(t)));
            project.lists.append(list);
        }
        library.projects.append(project);
    }
    return library;
}

struct Fixture {
    explicit Fixture(bool withWorkspace, bool recent)
    {
        defaults = std::make_unique<Defaults>(dir.filePath(QStringLiteral("settings.ini")));
        defaults->set(QStringLiteral("recentProjects"), recent);
        defaults->set(QStringLiteral("recentLists"), recent);
        // Written as the library file, then loaded like a real start.
        QFile file(dir.filePath(QStringLiteral("projects.json")));
        file.open(QIODevice::WriteOnly);
        file.write(libraryjson::write(library()).value_or(QByteArray()));
        file.close();
        store = std::make_unique<Store>(dir.filePath(QStringLiteral("projects.json")), [this] { return now; },
                                        defaults.get());
        list = store->committed().projects[0].lists[0].id;
        item = store->committed().projects[0].lists[0].items[0].id;
        if (withWorkspace) {
            route = std::make_unique<Route>(defaults.get());
            workspace = std::make_unique<Workspace>(store.get(), route.get(), defaults.get());
            workspace->resize(1080, 680);
            workspace->show();
            QCoreApplication::processEvents();
        }
    }
    QTemporaryDir dir;
    std::unique_ptr<Defaults> defaults;
    std::unique_ptr<Store> store;
    std::unique_ptr<Route> route;
    std::unique_ptr<Workspace> workspace;
    double now = 700000000;
    QUuid list;
    QUuid item;
};

} // namespace

static void keystroke(benchmark::State &state)
{
    Fixture fixture(state.range(0) != 0, state.range(1) != 0);
    QString text = QStringLiteral("Task");
    for (auto _ : state) {
        text += QLatin1Char('x');
        fixture.now += 0.2;
        fixture.store->updateItem(fixture.item, text);
        // The event loop's turn: layouts and repaints the change asked for.
        QCoreApplication::processEvents();
    }
    state.SetLabel(state.range(0) ? "with workspace" : "store only");
}
BENCHMARK(keystroke)->ArgsProduct({{0, 1}, {0, 1}})->ArgNames({"workspace", "recent"})->Unit(benchmark::kMillisecond);

// A key typed into the task's own field, as a user types: forty letters, then forty
// backspaces, so the text keeps a steady length and wraps and unwraps now and then.
static void typed(benchmark::State &state)
{
    Fixture fixture(true, false);
    Editor *editor = fixture.workspace->findChild<Editor *>();
    // Focusing the task scrolls its row into view, which builds it.
    if (editor)
        editor->setFocus(Editor::Field::item(fixture.item));
    TaskRow *row = editor ? editor->row(fixture.item) : nullptr;
    TaskField *field = row ? row->field() : nullptr;
    if (!field) {
        state.SkipWithError("the task's field is not shown");
        return;
    }
    field->setFocus();
    field->moveCursor(QTextCursor::End);
    int typedCount = 0;
    for (auto _ : state) {
        fixture.now += 0.2;
        const bool erase = typedCount / 40 % 2 == 1;
        QTest::keyClick(field, erase ? Qt::Key_Backspace : Qt::Key_X);
        ++typedCount;
        QCoreApplication::processEvents();
    }
    if (fixture.store->committed().projects[0].lists[0].items[0].text != field->toPlainText())
        state.SkipWithError("the typed text did not reach the store");
}
BENCHMARK(typed)->Unit(benchmark::kMillisecond);
