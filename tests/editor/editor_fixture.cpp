/*
 * Builds the surroundings an editor needs, shows it in an active window, and gives tests ways to
 * look things up and to click. SetUp() commits the lists and keeps their ids; show() then replaces
 * any window shown before. The lookups read the committed library, so they tell what was stored
 * and not what a widget displays. texts(), rowOf() and the clicks need a shown editor.
 */
#include "editor_fixture.h"

#include "look_fixture.h"
#include "task_row.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QStyleHints>
#include <QTest>
#include <QVBoxLayout>

EditorTest::EditorTest() = default;
EditorTest::~EditorTest() = default;

void EditorTest::SetUp()
{
    useAppearance(Appearance::light);
    m_tracker = std::make_unique<ClickTracker>();
    m_previousInterval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    // This is one setting for the whole application, so the old value is kept and put back in
    // TearDown().
    QGuiApplication::styleHints()->setMouseDoubleClickInterval(interval);
    sound = std::make_unique<CompletionSound>(*defaults, player);
    Store &s = open();
    Store::Library library;
    library.projects.append(makeProject(QStringLiteral("Garden"), {makeList(QStringLiteral("A")),
                                                                    makeList(QStringLiteral("B")),
                                                                    makeList(QStringLiteral("C"))}));
    // A failed commit leaves SetUp() here, with the ids still null.
    ASSERT_TRUE(StoreTestAccess::commit(s, library));
    project = library.projects[0].id;
    listA = library.projects[0].lists[0].id;
    listB = library.projects[0].lists[1].id;
    listC = library.projects[0].lists[2].id;
}

void EditorTest::TearDown()
{
    // The editor goes first, while the sound and the tracker it works with still exist.
    close();
    QGuiApplication::styleHints()->setMouseDoubleClickInterval(m_previousInterval);
    m_tracker.reset();
    useAppearance(Appearance::light);
}

Editor &EditorTest::show(QUuid list, bool popup, QSize size)
{
    // References to an editor or row from an earlier show() are dead after this.
    close();
    m_window = std::make_unique<QWidget>();
    auto *column = new QVBoxLayout(m_window.get());
    column->setContentsMargins(0, 0, 0, 0);
    Editor::Environment environment{defaults.get(), sound.get(), &motion};
    // The window is the parent and deletes the editor. Ids of lists the editor asks to open are
    // collected in followed.
    m_editor = new Editor(store(), list, [this](QUuid id) { followed.append(id); }, popup, environment,
                          m_window.get());
    column->addWidget(m_editor);
    m_window->resize(size);
    m_window->show();
    m_window->activateWindow();
    QApplication::setActiveWindow(m_window.get());
    // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
    processEvents();
    return *m_editor;
}

void EditorTest::close()
{
    // Cleared before the window takes the editor with it.
    m_editor = nullptr;
    m_window.reset();
}

const TodoList *EditorTest::findList(QUuid id)
{
    for (const Project &p : store().committed().projects) {
        if (const TodoList *l = findByID(p.lists, id))
            return l;
    }
    return nullptr;
}

const TodoItem *EditorTest::findItem(QUuid list, QUuid item)
{
    const TodoList *l = findList(list);
    return l ? findByID(l->items, item) : nullptr;
}

QStringList EditorTest::texts(const QList<QUuid> &ids)
{
    QStringList result;
    const TodoList *l = findList(m_editor->listID());
    for (const QUuid &id : ids) {
        const TodoItem *item = l ? findByID(l->items, id) : nullptr;
        // An id without an item gives "?", so a comparison shows the gap and does not just see a
        // shorter list.
        result.append(item ? item->text : QStringLiteral("?"));
    }
    return result;
}

TaskRow *EditorTest::rowOf(const QString &text)
{
    const TodoList *l = findList(m_editor->listID());
    // The first item with the text wins, so tests need distinct texts.
    for (const TodoItem &item : l->items) {
        if (item.text == text)
            return m_editor->row(item.id);
    }
    return nullptr;
}

void EditorTest::click(QWidget *widget, QPoint at, int delay)
{
    // QPoint(0, 0) is the null point, so it means the centre here and the exact corner cannot be
    // asked for.
    if (at.isNull())
        at = widget->rect().center();
    QTest::mouseClick(m_window->windowHandle(), Qt::LeftButton, {}, widget->mapTo(m_window.get(), at), delay);
    processEvents();
}

void EditorTest::doubleClick(QWidget *widget, int delay)
{
    QTest::mouseDClick(m_window->windowHandle(), Qt::LeftButton, {},
                       widget->mapTo(m_window.get(), widget->rect().center()), delay);
    processEvents();
}

void EditorTest::processEvents()
{
    // Handling one event can post others, such as a new layout, so a few rounds are run.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

QStringList menuTexts(const QMenu *menu)
{
    QStringList result;
    for (const QAction *action : menu->actions())
        result.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    return result;
}

QAction *findAction(const QMenu *menu, const QString &text)
{
    // Looks at this menu's own actions, not inside submenus.
    for (QAction *action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}
