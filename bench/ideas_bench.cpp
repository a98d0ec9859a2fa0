// A keystroke in one card of a board of 1,000 ideas: the field's edit, the
// store's save and the board's update in place, up to the next frame's layout.
#include "completion_sound.h"
#include "defaults.h"
#include "idea_board.h"
#include "idea_card.h"
#include "ideas_view.h"
#include "recording_player.h"
#include "store.h"
#include "store_fixture.h"
#include "task_field.h"

#include <QApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <random>

namespace {

struct Board {
    QTemporaryDir dir;
    Defaults defaults{dir.path() + QStringLiteral("/settings.ini")};
    RecordingPlayer player;
    CompletionSound sound{defaults, player};
    std::unique_ptr<Store> store;
    std::unique_ptr<IdeasView> view;
    QUuid edited;

    explicit Board(int ideas)
    {
        store = std::make_unique<Store>(dir.path() + QStringLiteral("/Kelvor/projects.json"), [] { return 700000000.0; },
                                        &defaults);
        std::mt19937 random(7);
        const QStringList words = {QStringLiteral("garden"), QStringLiteral("shed"), QStringLiteral("paint"),
                                   QStringLiteral("the"),    QStringLiteral("a"),    QStringLiteral("window"),
                                   QStringLiteral("bench"),  QStringLiteral("lamp")};
        Project project;
        project.id = QUuid::createUuid();
        project.name = QStringLiteral("Home");
        for (int i = 0; i < ideas; ++i) {
            TodoItem idea;
            idea.id = QUuid::createUuid();
            const int length = 2 + int(random() % 24);
            QStringList text;
            for (int w = 0; w < length; ++w)
                text.append(words[random() % words.size()]);
            idea.text = text.join(QLatin1Char(' '));
            if (i % 5 == 4) {
                idea.isDone = true;
                idea.completedAt = 600000000.0 + i;
            }
            project.ideas.append(idea);
        }
        edited = project.ideas[ideas / 2].id;
        Store::Library library;
        library.projects.append(project);
        StoreTestAccess::apply(*store, library, std::nullopt);

        view = std::make_unique<IdeasView>(*store, project.id, defaults, sound);
        view->resize(744, 800);
        view->show();
        view->activateWindow();
        QCoreApplication::processEvents();
        field()->setFocus();
        QCoreApplication::processEvents();
    }

    TaskField *field() const { return view->board()->card(edited)->field(); }
};

void BM_IdeaKeystroke(benchmark::State &state)
{
    Board board(int(state.range(0)));
    TaskField *field = board.field();
    int n = 0;
    for (auto _ : state) {
        // Typing and deleting in turn keeps the text, and the card's height, steady.
        QTest::keyClick(field, (n++ % 2) ? Qt::Key_Backspace : Qt::Key_X);
        QCoreApplication::processEvents(); // the layout pass a frame would run
    }
}

// The board's part alone: showing a project in which one idea changed, with
// range(1) set by enough text to wrap onto further lines and move the columns.
void BM_BoardUpdate(benchmark::State &state)
{
    Board board(int(state.range(0)));
    Project a = *findByID(board.store->committed().projects, board.view->projectID());
    Project b = a;
    findByID(b.ideas, board.edited)->text +=
        state.range(1) ? QStringLiteral(" and a few more words that wrap onto another line of the card") : QStringLiteral("x");
    int n = 0;
    for (auto _ : state) {
        board.view->board()->showProject((n++ % 2) ? a : b);
        QCoreApplication::processEvents();
    }
}

} // namespace

BENCHMARK(BM_IdeaKeystroke)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BoardUpdate)->Args({1000, 0})->Args({1000, 1})->Unit(benchmark::kMillisecond)->UseRealTime();
