// The list editor at 10,000 tasks in the library and 1,000 (or 10,000) in the shown list: showing the list, and the
// update after a keystroke in a task's field (the store's save, the editor's pass over its rows, layout
// and the repaint of the window).
#include "defaults.h"
#include "editor.h"
#include "fixture_library.h"
#include "list_header.h"
#include "note_text.h"
#include "reduced_motion.h"
#include "store.h"
#include "store_fixture.h"
#include "task_field.h"
#include "task_row.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace {

// A library of about 10,000 tasks whose first project gains two lists of `tasks` each (every
// fifth done, every twentieth rejected); the first is shown.
struct Bench {
    QTemporaryDir dir;
    Defaults defaults{dir.path() + QStringLiteral("/settings.ini")};
    ReducedMotion motion{true};
    Instant now = 700000000;
    std::unique_ptr<Store> store;
    QUuid list;
    QUuid other;
    QList<QUuid> items;

    explicit Bench(int listTasks = 1000)
    {
        store = std::make_unique<Store>(dir.path() + QStringLiteral("/Kelvor/projects.json"), [this] { return now; },
                                        &defaults);
        Store::Library library = fixtureLibrary(std::max(1000, 10000 - 2 * listTasks));
        library.projects[0].lists.append(bigList(listTasks));
        list = library.projects[0].lists.last().id;
        for (const TodoItem &item : library.projects[0].lists.last().items)
            items.append(item.id);
        library.projects[0].lists.append(bigList(listTasks));
        other = library.projects[0].lists.last().id;
        StoreTestAccess::commit(*store, library);
    }

    TodoList bigList(int listTasks) const
    {
        TodoList big;
        big.id = QUuid::createUuid();
        big.title = QStringLiteral("Big list");
        big.createdAt = now;
        for (int i = 0; i < listTasks; ++i) {
            TodoItem item;
            item.id = QUuid::createUuid();
            item.text = QStringLiteral("Task number %1 with a few words").arg(i);
            if (i % 5 == 0) {
                item.isDone = true;
                item.completedAt = now - i;
            } else if (i % 20 == 1) {
                item.isRejected = true;
                item.closedAt = now - i;
            }
            big.items.append(item);
        }
        return big;
    }

    Editor *editor(QUuid shown, QWidget *window)
    {
        Editor::Environment environment{&defaults, nullptr, &motion};
        return new Editor(*store, shown, {}, false, environment, window);
    }

    // The window with the shown list's editor, with its header (title, progress, note) when asked.
    std::unique_ptr<QWidget> show(bool header = false)
    {
        auto window = std::make_unique<QWidget>();
        auto *column = new QVBoxLayout(window.get());
        column->setContentsMargins(0, 0, 0, 0);
        Editor *shown = editor(list, window.get());
        if (header)
            ListHeader::install(*shown);
        column->addWidget(shown);
        window->resize(520, 720);
        window->show();
        QCoreApplication::processEvents();
        window->repaint();
        return window;
    }
};

void BM_ShowList(benchmark::State &state)
{
    Bench bench(int(state.range(0)));
    for (auto _ : state) {
        auto window = bench.show();
        benchmark::DoNotOptimize(window.get());
        state.PauseTiming();
        window.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

// One typed character in an open task's field, until the window is painted again.
void BM_Keystroke(benchmark::State &state)
{
    Bench bench(int(state.range(0)));
    auto window = bench.show();
    auto *editor = window->findChild<Editor *>();
    // An open task near the top (rejected and done ones sink below the composer).
    editor->setFocus(Editor::Field::item(bench.items[2]));
    TaskField *field = editor->row(bench.items[2])->field();
    QTest::keyClick(field, Qt::Key_End);
    int n = 0;
    for (auto _ : state) {
        if (++n % 40 == 0) {
            state.PauseTiming();
            field->setText(QStringLiteral("Task"));
            state.ResumeTiming();
        }
        QTest::keyClick(field, Qt::Key_A);
        QCoreApplication::processEvents();
        window->repaint();
        bench.now += 0.2;
    }
    if (!bench.store->errorMessage().has_value())
        return;
    state.SkipWithError("save failed");
}

// The editor's own share of a keystroke: looking the list up, passing over its rows, layout and repaint.
void BM_RenderAfterChange(benchmark::State &state)
{
    Bench bench(int(state.range(0)));
    auto window = bench.show();
    // A change of the shown list, as the store announces it.
    Store::Edit edit;
    edit.lists.insert(bench.list);
    for (auto _ : state) {
        Q_EMIT bench.store->edited(edit);
        QCoreApplication::processEvents();
        window->repaint();
    }
}

// Switching the window from one long list to the other: the old editor goes, the new one is shown.
void BM_SwitchLists(benchmark::State &state)
{
    Bench bench(int(state.range(0)));
    auto window = bench.show();
    auto *column = window->layout();
    bool first = false;
    for (auto _ : state) {
        delete window->findChild<Editor *>();
        column->addWidget(bench.editor(first ? bench.list : bench.other, window.get()));
        first = !first;
        QCoreApplication::processEvents();
        window->repaint();
    }
}

// Scrolling the list a page at a time, until the window is painted again: rows leaving the
// reach are given back and bound to the items coming into it.
void BM_ScrollPage(benchmark::State &state)
{
    Bench bench(int(state.range(0)));
    auto window = bench.show();
    QScrollBar *bar = window->findChild<Editor *>()->scrollArea()->verticalScrollBar();
    for (auto _ : state) {
        const int next = bar->value() + bar->pageStep();
        bar->setValue(next > bar->maximum() ? 0 : next);
        QCoreApplication::processEvents();
        window->repaint();
    }
}

// A megabyte of note: one paragraph of words, or short lines.
QString hugeNote(bool paragraph)
{
    QString note;
    const QString unit = paragraph ? QStringLiteral("a note word ") : QStringLiteral("a note line\n");
    while (note.size() < 1000000)
        note += unit;
    return note;
}

// Showing a short list whose note holds a megabyte of text: arg 0 one paragraph of words, 1 short lines.
void BM_ShowHugeNote(benchmark::State &state)
{
    Bench bench(10);
    const QString note = hugeNote(state.range(0) == 0);
    bench.store->setNote(bench.list, note);
    if (bench.store->errorMessage().has_value()) {
        state.SkipWithError("save failed");
        return;
    }
    for (auto _ : state) {
        auto window = bench.show(true);
        benchmark::DoNotOptimize(window.get());
        state.PauseTiming();
        const NoteText *field = window->findChild<NoteText *>();
        if (!field || field->text().size() != note.size()) {
            state.SkipWithError("the note is not shown whole");
            break;
        }
        window.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

// One typed character at the end of that note, until the window is painted again.
void BM_HugeNoteKeystroke(benchmark::State &state)
{
    Bench bench(10);
    const QString note = hugeNote(state.range(0) == 0);
    bench.store->setNote(bench.list, note);
    auto window = bench.show(true);
    auto *field = window->findChild<NoteText *>();
    field->setFocus();
    QCoreApplication::processEvents();
    QTest::keyClick(field, Qt::Key_End, Qt::ControlModifier);
    for (auto _ : state) {
        QTest::keyClick(field, Qt::Key_A);
        QCoreApplication::processEvents();
        window->repaint();
        bench.now += 0.2;
    }
    if (bench.store->errorMessage().has_value() || !field->text().startsWith(note))
        state.SkipWithError("the note was not saved whole");
}

BENCHMARK(BM_HugeNoteKeystroke)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ShowHugeNote)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ShowList)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Keystroke)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RenderAfterChange)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SwitchLists)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ScrollPage)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace
