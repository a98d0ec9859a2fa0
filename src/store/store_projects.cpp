/*
 * Adds, configures, reorders and deletes projects, and decides when two project names count as the
 * same. Names are compared through normalizedName, which addProject and configureProject rely on
 * by way of projectNameAvailable to keep a new name from matching that of another project. Changes
 * are made on a copy of m_committed that goes to apply or applyRecorded. The running timer matters
 * in two places: completing its project stops it first, and deleting its project logs the session
 * first.
 */
#include "store.h"

#include "text.h"

#include <QSet>

#include <algorithm>
#include <array>

namespace {

// Full case foldings (Unicode CaseFolding.txt, status F): the characters that fold to more than
// one character. Every other character takes QChar's simple folding, which keeps ß as ß.
struct FullFolding {
    char32_t from;
    // Shorter foldings leave the remaining units at 0, and appendFolded skips those.
    std::array<char16_t, 3> to;
};

constexpr FullFolding fullFoldings[] = {
    {0x00DF, {0x0073, 0x0073}}, {0x0130, {0x0069, 0x0307}}, {0x0149, {0x02BC, 0x006E}}, {0x01F0, {0x006A, 0x030C}},
    {0x0390, {0x03B9, 0x0308, 0x0301}}, {0x03B0, {0x03C5, 0x0308, 0x0301}}, {0x0587, {0x0565, 0x0582}},
    {0x1E96, {0x0068, 0x0331}}, {0x1E97, {0x0074, 0x0308}}, {0x1E98, {0x0077, 0x030A}}, {0x1E99, {0x0079, 0x030A}},
    {0x1E9A, {0x0061, 0x02BE}}, {0x1E9E, {0x0073, 0x0073}}, {0x1F50, {0x03C5, 0x0313}},
    {0x1F52, {0x03C5, 0x0313, 0x0300}}, {0x1F54, {0x03C5, 0x0313, 0x0301}}, {0x1F56, {0x03C5, 0x0313, 0x0342}},
    {0x1F80, {0x1F00, 0x03B9}}, {0x1F81, {0x1F01, 0x03B9}}, {0x1F82, {0x1F02, 0x03B9}}, {0x1F83, {0x1F03, 0x03B9}},
    {0x1F84, {0x1F04, 0x03B9}}, {0x1F85, {0x1F05, 0x03B9}}, {0x1F86, {0x1F06, 0x03B9}}, {0x1F87, {0x1F07, 0x03B9}},
    {0x1F88, {0x1F00, 0x03B9}}, {0x1F89, {0x1F01, 0x03B9}}, {0x1F8A, {0x1F02, 0x03B9}}, {0x1F8B, {0x1F03, 0x03B9}},
    {0x1F8C, {0x1F04, 0x03B9}}, {0x1F8D, {0x1F05, 0x03B9}}, {0x1F8E, {0x1F06, 0x03B9}}, {0x1F8F, {0x1F07, 0x03B9}},
    {0x1F90, {0x1F20, 0x03B9}}, {0x1F91, {0x1F21, 0x03B9}}, {0x1F92, {0x1F22, 0x03B9}}, {0x1F93, {0x1F23, 0x03B9}},
    {0x1F94, {0x1F24, 0x03B9}}, {0x1F95, {0x1F25, 0x03B9}}, {0x1F96, {0x1F26, 0x03B9}}, {0x1F97, {0x1F27, 0x03B9}},
    {0x1F98, {0x1F20, 0x03B9}}, {0x1F99, {0x1F21, 0x03B9}}, {0x1F9A, {0x1F22, 0x03B9}}, {0x1F9B, {0x1F23, 0x03B9}},
    {0x1F9C, {0x1F24, 0x03B9}}, {0x1F9D, {0x1F25, 0x03B9}}, {0x1F9E, {0x1F26, 0x03B9}}, {0x1F9F, {0x1F27, 0x03B9}},
    {0x1FA0, {0x1F60, 0x03B9}}, {0x1FA1, {0x1F61, 0x03B9}}, {0x1FA2, {0x1F62, 0x03B9}}, {0x1FA3, {0x1F63, 0x03B9}},
    {0x1FA4, {0x1F64, 0x03B9}}, {0x1FA5, {0x1F65, 0x03B9}}, {0x1FA6, {0x1F66, 0x03B9}}, {0x1FA7, {0x1F67, 0x03B9}},
    {0x1FA8, {0x1F60, 0x03B9}}, {0x1FA9, {0x1F61, 0x03B9}}, {0x1FAA, {0x1F62, 0x03B9}}, {0x1FAB, {0x1F63, 0x03B9}},
    {0x1FAC, {0x1F64, 0x03B9}}, {0x1FAD, {0x1F65, 0x03B9}}, {0x1FAE, {0x1F66, 0x03B9}}, {0x1FAF, {0x1F67, 0x03B9}},
    {0x1FB2, {0x1F70, 0x03B9}}, {0x1FB3, {0x03B1, 0x03B9}}, {0x1FB4, {0x03AC, 0x03B9}}, {0x1FB6, {0x03B1, 0x0342}},
    {0x1FB7, {0x03B1, 0x0342, 0x03B9}}, {0x1FBC, {0x03B1, 0x03B9}}, {0x1FC2, {0x1F74, 0x03B9}},
    {0x1FC3, {0x03B7, 0x03B9}}, {0x1FC4, {0x03AE, 0x03B9}}, {0x1FC6, {0x03B7, 0x0342}},
    {0x1FC7, {0x03B7, 0x0342, 0x03B9}}, {0x1FCC, {0x03B7, 0x03B9}}, {0x1FD2, {0x03B9, 0x0308, 0x0300}},
    {0x1FD3, {0x03B9, 0x0308, 0x0301}}, {0x1FD6, {0x03B9, 0x0342}}, {0x1FD7, {0x03B9, 0x0308, 0x0342}},
    {0x1FE2, {0x03C5, 0x0308, 0x0300}}, {0x1FE3, {0x03C5, 0x0308, 0x0301}}, {0x1FE4, {0x03C1, 0x0313}},
    {0x1FE6, {0x03C5, 0x0342}}, {0x1FE7, {0x03C5, 0x0308, 0x0342}}, {0x1FF2, {0x1F7C, 0x03B9}},
    {0x1FF3, {0x03C9, 0x03B9}}, {0x1FF4, {0x03CE, 0x03B9}}, {0x1FF6, {0x03C9, 0x0342}},
    {0x1FF7, {0x03C9, 0x0342, 0x03B9}}, {0x1FFC, {0x03C9, 0x03B9}}, {0xFB00, {0x0066, 0x0066}},
    {0xFB01, {0x0066, 0x0069}}, {0xFB02, {0x0066, 0x006C}}, {0xFB03, {0x0066, 0x0066, 0x0069}},
    {0xFB04, {0x0066, 0x0066, 0x006C}}, {0xFB05, {0x0073, 0x0074}}, {0xFB06, {0x0073, 0x0074}},
    {0xFB13, {0x0574, 0x0576}}, {0xFB14, {0x0574, 0x0565}}, {0xFB15, {0x0574, 0x056B}}, {0xFB16, {0x057E, 0x0576}},
    {0xFB17, {0x0574, 0x056D}}
};

// The binary search in appendFolded needs ascending from values; an entry out of order stops the
// build here.
static_assert(std::is_sorted(std::begin(fullFoldings), std::end(fullFoldings),
                             [](const FullFolding &a, const FullFolding &b) { return a.from < b.from; }));

// Appends the case folding of one code point, taking the table of full foldings first and Qt's
// simple folding otherwise.
void appendFolded(QString &out, char32_t c)
{
    const auto found = std::lower_bound(std::begin(fullFoldings), std::end(fullFoldings), c,
                                        [](const FullFolding &f, char32_t value) { return f.from < value; });
    // lower_bound gives the first entry not below c, which may be the end or a larger character,
    // so both are checked.
    if (found != std::end(fullFoldings) && found->from == c) {
        for (const char16_t unit : found->to) {
            if (unit != 0)
                out.append(QChar(unit));
        }
        return;
    }
    // QString::fromUcs4 would drop a leading U+FEFF as a byte-order mark.
    const char32_t folded = QChar::toCaseFolded(c);
    // A code point above U+FFFF takes two UTF-16 units: U+10400 folds to U+10428, stored as D801
    // DC28.
    if (QChar::requiresSurrogates(folded)) {
        out.append(QChar(QChar::highSurrogate(folded)));
        out.append(QChar(QChar::lowSurrogate(folded)));
    } else {
        out.append(QChar(char16_t(folded)));
    }
}

// The order of a list after moving the elements at offsets before the element at destination,
// the moved ones keeping their order. Offsets outside the list or a destination beyond its end
// leave it as it is.
QList<QUuid> moved(const QList<QUuid> &ids, const QSet<qsizetype> &offsets, qsizetype destination)
{
    if (offsets.isEmpty() || destination < 0 || destination > ids.size())
        return ids;
    // The set is not empty at this point, so both iterators can be dereferenced. Checking the two
    // extremes covers the offsets between them.
    const auto [lowest, highest] = std::minmax_element(offsets.cbegin(), offsets.cend());
    if (*lowest < 0 || *highest >= ids.size())
        return ids;
    QList<QUuid> picked;
    QList<QUuid> rest;
    // Counts the kept elements before destination, since rest lacks the picked ones. With A B C D,
    // offset 1 and destination 3, rest is A C D and insertAt is 2, giving A C B D.
    qsizetype insertAt = 0;
    for (qsizetype i = 0; i < ids.size(); ++i) {
        if (offsets.contains(i)) {
            picked.append(ids[i]);
        } else {
            rest.append(ids[i]);
            if (i < destination)
                ++insertAt;
        }
    }
    for (qsizetype k = 0; k < picked.size(); ++k)
        rest.insert(insertAt + k, picked[k]);
    return rest;
}

} // namespace

// White space runs become one space and the ends are trimmed; then the text is folded for
// width (full- and half-width forms) and for case, fully (ß and ss are one name), and
// composed, so that canonically equivalent names compare equal as texts. Diacritics stay.
QString Store::normalizedName(const QString &name)
{
    const QString decomposed = name.simplified().normalized(QString::NormalizationForm_D);
    QString folded;
    folded.reserve(decomposed.size());
    // Goes by whole code points, so that a surrogate pair is looked up and folded as one
    // character.
    for (const char32_t c : decomposed.toUcs4()) {
        const QChar::Decomposition tag = QChar::decompositionTag(c);
        // Only width forms are replaced by their decomposition: full-width A (U+FF21) becomes A
        // and then a, while a superscript two stays different from 2.
        if (tag != QChar::Wide && tag != QChar::Narrow) {
            appendFolded(folded, c);
            continue;
        }
        for (const char32_t part : QChar::decomposition(c).toUcs4())
            appendFolded(folded, part);
    }
    return folded.normalized(QString::NormalizationForm_C);
}

// Compares normalized names, so with a project "Straße" the name "STRASSE" is taken, both being
// "strasse". A name that normalizes to nothing is not available. Passing a project's own id as
// excluding lets it keep its name.
bool Store::projectNameAvailable(const QString &name, std::optional<QUuid> excluding) const
{
    const QString wanted = normalizedName(name);
    if (wanted.isEmpty())
        return false;
    for (const Project &project : m_committed.projects) {
        if (excluding && project.id == *excluding)
            continue;
        if (normalizedName(project.name) == wanted)
            return false;
    }
    return true;
}

// A taken name returns the id of the project that has it, and an empty name returns a new id that
// belongs to no project. In both cases nothing is applied.
QUuid Store::addProject(const QString &typed)
{
    const QString name = wellFormed(typed);
    if (!projectNameAvailable(name, std::nullopt)) {
        const QString wanted = normalizedName(name);
        if (!wanted.isEmpty()) {
            for (const Project &project : m_committed.projects) {
                if (normalizedName(project.name) == wanted)
                    return project.id;
            }
        }
        return QUuid::createUuid();
    }
    TodoList list;
    list.id = QUuid::createUuid();
    list.title = QStringLiteral("To Do");
    list.createdAt = m_now();

    Project project;
    project.id = QUuid::createUuid();
    // Only the ends are trimmed: inner runs of spaces are stored as typed, although they make no
    // difference when names are compared.
    project.name = name.trimmed();
    project.lists = {list};

    Library library = m_committed;
    library.projects.append(project);
    apply(std::move(library), QStringLiteral("New Project"));
    return project.id;
}

void Store::configureProject(QUuid projectID, const QString &name, const std::optional<QString> &emoji,
                             bool completed, const std::optional<QString> &background,
                             const std::optional<QByteArray> &logo)
{
    // The timer's stop and the edit are one change.
    const Batch batch(this, Edit::Kind::edit);
    // The arguments may be fields of the committed project, which the timer's stop replaces.
    const QString trimmed = wellFormed(name.trimmed());
    // Checked before the timer is touched, so a rejected name or an unknown project does not stop
    // it.
    if (!projectNameAvailable(trimmed, projectID) || indexOfID(m_committed.projects, projectID) < 0)
        return;
    const QUuid id = projectID;
    const std::optional<QString> newEmoji = wellFormed(emoji);
    const std::optional<QString> newBackground = wellFormed(background);
    const std::optional<QByteArray> newLogo = logo;
    if (completed && activeProjectID() == id)
        stopTimer();
    // The stop saved a library of its own: look the project up again.
    const qsizetype index = indexOfID(m_committed.projects, id);
    if (index < 0)
        return;
    // Copied after the stop, because a copy from before it would put back the state without what
    // the stop saved.
    Library library = m_committed;
    Project &project = library.projects[index];
    project.name = trimmed;
    project.background = newBackground;
    project.emoji = newEmoji;
    project.logo = newLogo;
    project.isCompleted = completed;
    apply(std::move(library), QStringLiteral("Edit Project"));
}

// Keeps the current logo by passing on a copy of it. For an unknown project the logo is empty, and
// the full version then returns without a change.
void Store::configureProject(QUuid projectID, const QString &name, const std::optional<QString> &emoji,
                             bool completed, const std::optional<QString> &background)
{
    const qsizetype index = indexOfID(m_committed.projects, projectID);
    const std::optional<QByteArray> logo = index >= 0 ? m_committed.projects[index].logo : std::nullopt;
    configureProject(projectID, name, emoji, completed, background, logo);
}

// Reorders only the projects in shown; the others keep their slots. With A B C D, shown A C D,
// offset 2 and destination 0, the new order D A C fills slots 0, 2 and 3, giving D B A C.
void Store::moveProjects(const QList<QUuid> &shown, const QSet<qsizetype> &offsets, qsizetype destination)
{
    QList<const Project *> projects;
    for (const QUuid &id : moved(shown, offsets, destination)) {
        // Ids that no longer belong to a project are skipped here and get no position below
        // either.
        if (const qsizetype i = indexOfID(m_committed.projects, id); i >= 0)
            projects.append(&m_committed.projects[i]);
    }
    const QSet<QUuid> ids(shown.cbegin(), shown.cend());
    QList<qsizetype> positions;
    for (qsizetype i = 0; i < m_committed.projects.size(); ++i) {
        if (ids.contains(m_committed.projects[i].id))
            positions.append(i);
    }
    // An id shown twice: the projects no longer fit their positions.
    if (projects.size() != positions.size())
        return;
    Library library = m_committed;
    // The pointers refer to m_committed and the writes go to the copy, so a project overwritten in
    // one slot can still be read for a later one.
    for (qsizetype k = 0; k < positions.size(); ++k)
        library.projects[positions[k]] = *projects[k];
    apply(std::move(library), QStringLiteral("Reorder Projects"));
}

void Store::deleteProject(QUuid projectID)
{
    const qsizetype index = indexOfID(m_committed.projects, projectID);
    if (index < 0)
        return;
    const Instant now = m_now();
    Library library = m_committed;
    // Done while the project is still in the copy, and with the same instant that deletedAt gets.
    if (activeProjectID() == projectID)
        logSession(library, now);
    DeletedEntry entry;
    entry.id = QUuid::createUuid();
    entry.deletedAt = now;
    entry.project = library.projects.takeAt(index);
    // Read from the entry, as the project is no longer in the library.
    entry.projectID = entry.project->id;
    entry.projectName = entry.project->name;
    entry.index = index;
    // Unlike blank lists and tasks without text, a project goes to the trash whatever it holds.
    insertTrash(library, entry);
    if (applyRecorded(std::move(library), QStringLiteral("Delete Project")))
        announce(QStringLiteral("Project deleted"));
}
