// Every text a user or a file supplies reads literally wherever it is shown: a library whose every
// text is markup, every page and window shown, and every tool tip, item tool tip, label, button,
// action and tab text walked.
#include "app_fixture.h"
#include "look.h"
#include "main_window.h"
#include "menu_panel.h"
#include "notification_probe.h"
#include "preferences.h"
#include "route.h"
#include "vantlo_app.h"
#include "windows.h"
#include "workspace.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextDocumentFragment>
#include <QToolTip>

#include <gtest/gtest.h>

namespace {

// The user's texts: each would load a file, change the look, link or lose its entity as markup.
const QString image = QStringLiteral("<img src=\"/dev/zero\">zero");
const QString bold = QStringLiteral("<b>x</b>");
const QString link = QStringLiteral("<a href=\"x\">y</a>");
const QString entity = QStringLiteral("&amp;");

class QuietProbe final : public NotificationProbe {
public:
    bool gate() const override { return false; }
    void check() override {}
};

// Qt renders a text as rich text when its format says so or, left to guess, when it looks like it.
bool rendersAsRichText(const QString &text, Qt::TextFormat format)
{
    return format == Qt::RichText || format == Qt::MarkdownText || (format == Qt::AutoText && Qt::mightBeRichText(text));
}

// A problem when the text, shown in that format, would interpret one of the user's texts.
std::optional<QString> markupProblem(const QString &text, Qt::TextFormat format)
{
    if (!rendersAsRichText(text, format))
        return std::nullopt;
    for (const char *tag : {"<img", "<b>", "<a "}) {
        if (text.contains(QLatin1String(tag), Qt::CaseInsensitive))
            return QStringLiteral("renders %1 as markup").arg(QLatin1String(tag));
    }
    // As rich text, the user's "&amp;" must reach the screen whole.
    const QString shown = QTextDocumentFragment::fromHtml(text).toPlainText();
    if (text.contains(QLatin1String("amp;")) && !shown.contains(entity))
        return QStringLiteral("shows the entity as \u201c&\u201d");
    return std::nullopt;
}

// A mnemonic text: the user's "&" must be doubled.
std::optional<QString> mnemonicProblem(const QString &text)
{
    if (text.contains(QLatin1String("amp;")) && !text.contains(QLatin1String("&&amp;")))
        return QStringLiteral("takes the user's & as a mnemonic");
    return std::nullopt;
}

class PlainTextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        scene = std::make_unique<AppScene>(library());
        app = std::make_unique<VantloApp>(*scene->services);
        windows = std::make_unique<Windows>(*app);
        windows->setSettingsFactory([this](QWidget *parent) -> QWidget * {
            Preferences::Services services;
            services.probe = &probe;
            services.openSettings = [] {};
            services.reveal = [](const QString &) {};
            return new Preferences(scene->store(), *scene->defaults, services, parent);
        });
    }
    void TearDown() override
    {
        panel.reset();
        windows.reset();
        app.reset();
        scene.reset();
    }

    static Store::Library library()
    {
        const Instant now = 700000000;
        Project a = projectWith(image, 1, 2);
        a.lists[0].title = bold;
        a.lists[0].note = link + QStringLiteral(" ") + entity;
        a.lists[0].deadline = now + 3600;
        a.lists[0].items[0].text = link;
        a.lists[0].items[1].text = image;
        a.lists[0].items[2].text = entity;
        TodoList second;
        second.id = QUuid::createUuid();
        second.title = entity + QStringLiteral(" ") + image;
        second.items = {openItem(bold)};
        a.lists.append(second);
        a.ideas = {openItem(image), openItem(bold + entity)};
        a.sessions = {WorkSession{QUuid::createUuid(), now - 7200, 1800}, WorkSession{QUuid::createUuid(), now - 90000, 600}};
        Project b = projectWith(link + QStringLiteral(" ") + entity, 0, 1);
        b.lists[0].title = image;
        Project done = projectWith(bold + QStringLiteral(" done"), 1, 0, true);
        Store::Library lib = libraryOf({a, b, done});
        DeletedEntry trashed;
        trashed.id = QUuid::createUuid();
        trashed.deletedAt = now - 3600;
        trashed.projectID = a.id;
        trashed.projectName = a.name;
        trashed.listID = a.lists[0].id;
        trashed.listName = a.lists[0].title;
        trashed.task = openItem(link + entity);
        lib.trash = {trashed};
        Store::Session session;
        session.projectID = a.id;
        session.startedAt = now - 120;
        session.beganAt = now - 120;
        lib.session = session;
        return lib;
    }

    // Every problem of every shown window's widgets, named by where it was found.
    QStringList problems()
    {
        QCoreApplication::processEvents();
        QStringList found;
        auto note = [this, &found](const QObject *where, const QString &what, const QString &text,
                                   const std::optional<QString> &problem) {
            if (text.contains(QLatin1String("/dev/zero")))
                ++userTexts;
            if (problem)
                found << QStringLiteral("%1 %2 (%3): %4").arg(where->metaObject()->className(), what, text, *problem);
        };
        QList<QPointer<QWidget>> tops;
        for (QWidget *window : QApplication::topLevelWidgets())
            tops << window;
        for (const QPointer<QWidget> &window : std::as_const(tops)) {
            // Tool tips come and go as they are asked for.
            if (!window || !window->isVisible())
                continue;
            QList<QPointer<QWidget>> widgets{window};
            for (QWidget *child : window->findChildren<QWidget *>())
                widgets << child;
            for (const QPointer<QWidget> &guarded : std::as_const(widgets)) {
                // Asking for a tool tip may rebuild rows.
                QWidget *widget = guarded.data();
                if (!widget)
                    continue;
                const std::optional<QString> tipProblem = markupProblem(widget->toolTip(), Qt::AutoText);
                note(widget, QStringLiteral("tool tip"), widget->toolTip(), tipProblem);
                if (auto *label = qobject_cast<QLabel *>(widget))
                    note(label, QStringLiteral("label"), label->text(), markupProblem(label->text(), label->textFormat()));
                if (auto *button = qobject_cast<QAbstractButton *>(widget))
                    note(button, QStringLiteral("button"), button->text(), mnemonicProblem(button->text()));
                if (auto *bar = qobject_cast<QTabBar *>(widget)) {
                    for (int i = 0; i < bar->count(); ++i)
                        note(bar, QStringLiteral("tab"), bar->tabText(i), mnemonicProblem(bar->tabText(i)));
                }
                for (QAction *action : widget->actions()) {
                    note(action, QStringLiteral("action"), action->text(), mnemonicProblem(action->text()));
                    note(action, QStringLiteral("action tool tip"), action->toolTip(),
                         markupProblem(action->toolTip(), Qt::AutoText));
                }
                if (auto *view = qobject_cast<QAbstractItemView *>(widget))
                    walk(view, found);
                // Tool tips a widget builds when asked (charts, painted rows); never one known to
                // be markup, which could read /dev/zero as it shows.
                // A widget without a tool tip passes the question to its parent.
                const QWidget *answering = widget;
                while (answering->toolTip().isEmpty() && !answering->isWindow() && answering->parentWidget())
                    answering = answering->parentWidget();
                const bool knownMarkup = markupProblem(answering->toolTip(), Qt::AutoText).has_value();
                const auto *view = qobject_cast<QAbstractItemView *>(widget->parentWidget());
                if (!knownMarkup && !(view && view->viewport() == widget)) // views are asked row by row
                    askToolTip(widget, widget->rect().center(), found);
            }
        }
        return found;
    }

    void walk(QAbstractItemView *view, QStringList &found)
    {
        const QAbstractItemModel *model = view->model();
        if (!model)
            return;
        std::function<void(const QModelIndex &)> each = [&](const QModelIndex &parent) {
            for (int row = 0; row < model->rowCount(parent); ++row) {
                for (int column = 0; column < model->columnCount(parent); ++column) {
                    const QModelIndex index = model->index(row, column, parent);
                    const QString tip = index.data(Qt::ToolTipRole).toString();
                    const std::optional<QString> problem = markupProblem(tip, Qt::AutoText);
                    if (problem)
                        found << QStringLiteral("%1 item tool tip (%2): %3").arg(view->metaObject()->className(), tip, *problem);
                    const QRect rect = view->visualRect(index);
                    if (rect.isValid() && !problem)
                        askToolTip(view->viewport(), rect.center(), found);
                    each(index);
                }
            }
        };
        each(QModelIndex());
    }

    void askToolTip(QWidget *widget, const QPoint &at, QStringList &found)
    {
        if (!widget->isVisible())
            return;
        QHelpEvent help(QEvent::ToolTip, at, widget->mapToGlobal(at));
        QCoreApplication::sendEvent(widget, &help);
        if (!QToolTip::isVisible())
            return;
        const QString text = QToolTip::text();
        QToolTip::hideText();
        if (const std::optional<QString> problem = markupProblem(text, Qt::AutoText))
            found << QStringLiteral("%1 shown tool tip (%2): %3").arg(widget->metaObject()->className(), text, *problem);
    }

    Store &store() { return scene->store(); }
    Route &route() { return app->route(); }

    std::unique_ptr<AppScene> scene;
    std::unique_ptr<VantloApp> app;
    std::unique_ptr<Windows> windows;
    std::unique_ptr<MenuPanel> panel;
    QuietProbe probe;
    int userTexts = 0; // texts seen holding the user's image tag, shown or not
};

TEST_F(PlainTextTest, EveryPageAndWindowShowsMarkupLiterally)
{
    const Store::Library &lib = store().committed();
    const Project &a = lib.projects[0];
    windows->showMain();
    MainWindow *main = windows->mainWindow();
    main->resize(1080, 680);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    QStringList found;
    auto check = [&](const QString &where) {
        for (const QString &problem : problems())
            found << where + QStringLiteral(": ") + problem;
    };

    // The main window: each project and list, the ideas, statistics, Today and the trash, full and compact.
    for (const bool compact : {false, true}) {
        scene->defaults->set(QStringLiteral("compactProjects"), compact);
        for (const Project &p : lib.projects) {
            route().select(p.id);
            check(QStringLiteral("project page"));
            for (const TodoList &l : p.lists) {
                route().setList(l.id);
                check(QStringLiteral("list"));
            }
        }
    }
    route().select(a.id);
    route().setList(a.id);
    check(QStringLiteral("ideas"));
    route().setList(a.lists[0].id);
    route().setStats(a.id);
    check(QStringLiteral("statistics"));
    // A session's form and the list's deadline popover.
    for (const QString &help : {QStringLiteral("Edit"), QStringLiteral("Change deadline")}) {
        QWidget *opener = nullptr;
        for (QWidget *button : main->findChildren<QWidget *>()) {
            if (button->isVisible() && button->toolTip() == help)
                opener = button;
        }
        ASSERT_NE(opener, nullptr) << help.toStdString();
        QTest::mouseClick(opener, Qt::LeftButton);
        QWidget *popup = QApplication::activePopupWidget();
        EXPECT_NE(popup, nullptr) << help.toStdString();
        check(help);
        if (popup)
            popup->close();
    }
    route().setPage(Route::Page::today);
    check(QStringLiteral("Today"));
    route().setPage(Route::Page::deleted);
    check(QStringLiteral("Recently Deleted"));

    // The project form over the main window.
    route().select(a.id);
    main->workspace()->edit(a.id);
    check(QStringLiteral("project form"));
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->windowTitle() == QLatin1String("Project Settings"))
            window->close();
    }

    // A list window of each list.
    for (const TodoList &l : a.lists)
        windows->openList(l.id);
    check(QStringLiteral("list windows"));

    // Each settings tab.
    auto *settings = qobject_cast<Preferences *>(windows->openSettings());
    ASSERT_NE(settings, nullptr);
    for (int tab = 0; tab < settings->tabs()->count(); ++tab) {
        settings->tabs()->setCurrentIndex(tab);
        check(QStringLiteral("settings tab %1").arg(tab));
    }

    // The tray panel's list, each project's page and Today's.
    panel = std::make_unique<MenuPanel>(store(), *scene->defaults, [](QUuid) {}, [] {}, [] {});
    panel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    check(QStringLiteral("tray panel"));
    for (const Project &p : lib.projects) {
        panel->setPage(p.id);
        check(QStringLiteral("tray project page"));
    }
    panel->setPage(Store::todayID);
    check(QStringLiteral("tray Today page"));

    EXPECT_TRUE(found.isEmpty()) << found.join(u'\n').toStdString();
    EXPECT_GT(userTexts, 50); // the walk met the user's texts
}

// The walk tells markup from text: a tool tip, label or menu item built straight from a name fails it.
TEST_F(PlainTextTest, TheWalkSeesRawMarkup)
{
    QWidget window;
    auto *label = new QLabel(bold, &window);
    auto *plain = new QLabel(image, &window);
    plain->setTextFormat(Qt::PlainText);
    plain->move(0, 40);
    label->setToolTip(link);
    plain->setToolTip(Look::plainToolTip(image + entity));
    auto *action = new QAction(entity, &window);
    window.addAction(action);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QString found = problems().join(u'\n');
    EXPECT_TRUE(found.contains(QLatin1String("QLabel tool tip (<a")));
    EXPECT_TRUE(found.contains(QLatin1String("QLabel label (<b>")));
    EXPECT_TRUE(found.contains(QLatin1String("mnemonic")));
    EXPECT_FALSE(found.contains(QLatin1String("zero"))) << found.toStdString(); // the plain label and its tool tip
    EXPECT_FALSE(markupProblem(Look::plainToolTip(entity + bold), Qt::AutoText));
}

} // namespace
