/*
 * Sets up a store over a temporary folder, reads its file back without going through it, and
 * builds small libraries for tests to start from. Reopening replaces only the store, so folder,
 * clock and preferences carry over and a test can see what survived on disk. The lock holder takes
 * the folder's lock file for as long as it lives.
 */
#include "store_fixture.h"

#include "library_json.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

StoreTest::StoreTest()
    : defaults(std::make_unique<Defaults>(dir.path() + QStringLiteral("/settings.ini")))
{
}

Store &StoreTest::open()
{
    // The old store is destroyed first; assigning directly would construct the new one while the
    // old still had the same file.
    m_store.reset();
    // The clock lambda reads the fixture's member at each call, so a test moves time by assigning
    // to it.
    m_store = std::make_unique<Store>(libraryPath(), [this] { return now; }, defaults.get());
    return *m_store;
}

Store::Library StoreTest::fileLibrary() const
{
    QString error;
    auto library = libraryjson::read(fileBytes(), &error);
    EXPECT_TRUE(library.has_value()) << error.toStdString();
    return library.value_or(Store::Library{});
}

QByteArray StoreTest::fileBytes() const
{
    QFile file(libraryPath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void StoreTest::writeFile(const QString &path, const QByteArray &bytes) const
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

HeldLock::HeldLock(const QString &folder)
    : m_fd(::open(QFile::encodeName(folder + QStringLiteral("/.kelvor.lock")).constData(), O_RDWR | O_CREAT | O_CLOEXEC,
                  0600))
{
    EXPECT_GE(m_fd, 0);
    // The lock belongs to this open file description, so it conflicts with another open of the
    // file even within one process. LOCK_NB makes a taken lock fail the test instead of hanging
    // it.
    EXPECT_EQ(::flock(m_fd, LOCK_EX | LOCK_NB), 0);
}

HeldLock::~HeldLock()
{
    ::close(m_fd);
}

TodoItem makeItem(const QString &text)
{
    TodoItem item;
    item.id = QUuid::createUuid();
    item.text = text;
    return item;
}

TodoList makeList(const QString &title, QList<TodoItem> items)
{
    TodoList list;
    list.id = QUuid::createUuid();
    list.title = title;
    list.createdAt = 600000000;
    list.items = std::move(items);
    return list;
}

Project makeProject(const QString &name, QList<TodoList> lists)
{
    Project project;
    project.id = QUuid::createUuid();
    project.name = name;
    project.lists = std::move(lists);
    return project;
}

TodoItem makePlaceholder(const QString &text, QUuid movedTo, QUuid linkedItemID, std::optional<Instant> closedAt)
{
    TodoItem item = makeItem(text);
    item.movedTo = movedTo;
    item.linkedItemID = linkedItemID;
    item.closedAt = closedAt;
    return item;
}
