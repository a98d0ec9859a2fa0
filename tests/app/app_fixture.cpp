/*
 * Prepares settings, services and a library file for a test, and builds the items and projects
 * that go into it. A test can compose a library with projectWith() and libraryOf(), pass it to a
 * scene to be written to disk, and compare the file through fileBytes().
 */
#include "app_fixture.h"

#include "library_json.h"

#include <QDir>
#include <QFile>

AppScene::AppScene()
{
    defaults = std::make_unique<Defaults>(dir.path() + QStringLiteral("/Vantlo.conf"));
    // No input idle time and no notification service: nothing reaches the desktop.
    services = std::make_unique<Services>(Services::Options{libraryPath(), defaults.get(), [this] { return now; },
                                                            [] { return 0.0; },
                                                            QDBusConnection(QStringLiteral("vantlo-test-no-bus"))});
}

AppScene::AppScene(const Store::Library &library)
    : AppScene()
{
    // The services already exist when the file is written, so it has to be loaded after
    // construction.
    writeLibrary(library);
}

void AppScene::writeLibrary(const Store::Library &library) const
{
    QDir().mkpath(dir.path() + QStringLiteral("/Kelvor"));
    QFile file(libraryPath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write the test library");
    file.write(*libraryjson::write(library));
}

QByteArray AppScene::fileBytes() const
{
    // A file that cannot be opened gives the same empty result as an empty one.
    QFile file(libraryPath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

TodoItem openItem(const QString &text)
{
    TodoItem item;
    item.id = QUuid::createUuid();
    item.text = text;
    return item;
}

TodoItem doneItem(const QString &text, Instant at)
{
    TodoItem item = openItem(text);
    item.isDone = true;
    item.completedAt = at;
    return item;
}

// Done items precede open ones: 2 done and 1 open give "done 0", "done 1", "open 0".
Project projectWith(const QString &name, int done, int open, bool completed)
{
    TodoList list;
    list.id = QUuid::createUuid();
    list.title = name + QStringLiteral(" list");
    for (int i = 0; i < done; ++i)
        list.items.append(doneItem(QStringLiteral("done %1").arg(i)));
    for (int i = 0; i < open; ++i)
        list.items.append(openItem(QStringLiteral("open %1").arg(i)));
    Project project;
    project.id = QUuid::createUuid();
    project.name = name;
    project.isCompleted = completed;
    project.lists = {list};
    return project;
}

Store::Library libraryOf(QList<Project> projects)
{
    Store::Library library;
    library.projects = std::move(projects);
    return library;
}
