/*
 * Turns lines on standard input into actions on the windows. The notifier runs readInput() when
 * input is ready; it gathers bytes in m_pending, cuts them at newlines and passes each line to
 * perform(), so a command may arrive split over several reads.
 */
#include "test_commands.h"

#include "uuid.h"
#include "windows.h"

#include <QAction>
#include <QSocketNotifier>

#include <unistd.h>

namespace {

constexpr qsizetype longestLine = 200;

} // namespace

bool TestCommands::wanted()
{
    return qEnvironmentVariable("VANTLO_TEST_COMMANDS") == QLatin1String("1");
}

TestCommands::TestCommands(Windows &windows, QObject *parent)
    : QObject(parent)
    , m_windows(windows)
    , m_notifier(new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this))
{
    connect(m_notifier, &QSocketNotifier::activated, this, &TestCommands::readInput);
}

void TestCommands::readInput()
{
    char buffer[512];
    // One read for each activation: the notifier fires again while bytes remain, whereas a second
    // read here could block the event loop.
    const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (count <= 0) {
        m_notifier->setEnabled(false); // closed, or unreadable: no more commands
        return;
    }
    m_pending.append(buffer, count);
    qsizetype end;
    while ((end = m_pending.indexOf('\n')) >= 0) {
        const QByteArray line = m_pending.left(end).trimmed();
        m_pending.remove(0, end + 1);
        perform(line);
    }
    // Only an unfinished line is left here: 200 bytes are kept, 201 are dropped.
    if (m_pending.size() > longestLine)
        m_pending.clear();
}

bool TestCommands::perform(const QByteArray &line)
{
    // split() gives at least one word, even for an empty line, so constFirst() is valid. A doubled
    // space adds an empty word and fails the size checks.
    const QList<QByteArray> words = line.split(' ');
    const QByteArray &verb = words.constFirst();
    if (verb == "pin-main" && words.size() == 1) {
        auto *pin = m_windows.mainWindow()->findChild<QAction *>(QStringLiteral("pinAction"));
        if (!pin)
            return false;
        pin->trigger();
        return true;
    }
    if (words.size() != 2)
        return false;
    const std::optional<QUuid> listID = uuid::parse(QString::fromLatin1(words[1]));
    if (!listID)
        return false;
    if (verb == "open-list")
        return m_windows.openList(*listID) != nullptr;
    if (verb == "close-list") {
        QWidget *window = m_windows.listWindow(*listID);
        return window && window->close();
    }
    return false;
}
