/*
 * Checks how hours and minutes entered by the user become stored seconds, first on plain values,
 * then on single input fields and last on whole forms that write to a store. The draft tests need
 * no widgets and pass the current time in as a fixed number. The fixture tests first store a
 * project, then open a form on an anchor widget, send it keys and clicks, and compare what the
 * store holds afterwards. One rule links the levels: fields show whole minutes, but a duration
 * that was not changed keeps its exact seconds, even when it lies beyond what the fields accept.
 */
#include "session_form.h"

#include "duration_fields.h"
#include "screenshots.h"
#include "sessions_fixture.h"
#include "store.h"

#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <limits>

namespace {

// Types text into a field and leaves it, as a user tabbing on.
void type(DurationField *field, const QString &text)
{
    field->edit()->setFocus();
    // With everything selected, the first key replaces the old text. An empty string sends no key
    // at all, so the old text then stays.
    field->edit()->selectAll();
    QTest::keyClicks(field->edit(), text);
    QTest::keyClick(field->edit(), Qt::Key_Tab);
    field->commit(); // focus changes are not delivered to a hidden window
}

} // namespace

TEST(SessionDraft, ValuesOfTheForm)
{
    const Instant now = 700000000;
    // The shown values are what the draft starts with, before anything is typed. The saved value
    // counts only when the draft is valid.
    struct Case {
        const char *name;
        std::optional<WorkSession> session;
        qint64 hours, minutes; // typed; -1 keeps the initial ones
        qint64 shownHours, shownMinutes;
        bool valid;
        Seconds saved;
    };
    // 5400.7 seconds show as 1:30. Entering 1:30 again must keep the 0.7, while 1:31 gives 91 * 60
    // = 5460.
    const WorkSession long5400{QUuid::createUuid(), now - 9000, 5400.7};
    // 45 seconds show as 0:00, which would be refused as typed input but is valid here because the
    // stored duration was left alone.
    const WorkSession short45{QUuid::createUuid(), now - 100, 45};
    const WorkSession ten{QUuid::createUuid(), now - 1000, 600};
    const QList<Case> cases = {
        {"adding proposes half an hour", std::nullopt, -1, -1, 0, 30, true, 1800},
        {"adding nothing is refused", std::nullopt, 0, 0, 0, 30, false, 0},
        {"untouched keeps the seconds", long5400, -1, -1, 1, 30, true, 5400.7},
        {"same minutes typed keep the seconds", long5400, 1, 30, 1, 30, true, 5400.7},
        {"new minutes replace them", long5400, 1, 31, 1, 30, true, 5460},
        {"under a minute stays valid", short45, -1, -1, 0, 0, true, 45},
        {"ten minutes set to zero", ten, 0, 0, 0, 10, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SessionForm::Draft draft = SessionForm::Draft::make(c.session, now);
        EXPECT_EQ(draft.hours, c.shownHours);
        EXPECT_EQ(draft.minutes, c.shownMinutes);
        if (c.hours >= 0) {
            draft.hours = c.hours;
            draft.minutes = c.minutes;
        }
        EXPECT_EQ(draft.valid(now), c.valid);
        if (c.valid) {
            const WorkSession result = draft.result();
            EXPECT_EQ(result.seconds, c.saved);
            // A new session is taken to end now, so the proposed half hour begins 1800 seconds
            // earlier. An existing session keeps its start.
            EXPECT_EQ(result.start, c.session ? c.session->start : now - 1800);
            if (c.session) {
                EXPECT_EQ(result.id, c.session->id);
            }
        }
    }
}

TEST(SessionDraft, StartInTheFutureAndMovedStarts)
{
    const Instant now = 700000000;
    const WorkSession worked{QUuid::createUuid(), now - 9000, 5400.7};
    SessionForm::Draft draft = SessionForm::Draft::make(worked, now);
    // A start after the current time makes the draft invalid, although its duration is untouched
    // and valid.
    draft.start = now + 60;
    EXPECT_FALSE(draft.valid(now));
    // Moving the start keeps its fraction of a second and must not round the duration to the
    // minutes shown.
    draft.start = now - 100000.25;
    ASSERT_TRUE(draft.valid(now));
    EXPECT_EQ(draft.result().start, now - 100000.25);
    EXPECT_EQ(draft.result().seconds, 5400.7);
}

TEST(SessionDraft, HugeStoredTimesSaturate)
{
    // The largest number of whole minutes whose seconds still fit into qint64: 153722867280912930,
    // or 2562047788015215 hours and 30 minutes.
    const qint64 maxMinutes = std::numeric_limits<qint64>::max() / 60;
    const HoursMinutes huge = HoursMinutes::of(1e300);
    EXPECT_EQ(huge.hours, maxMinutes / 60);
    EXPECT_EQ(huge.minutes, maxMinutes % 60);
    EXPECT_EQ(huge.totalMinutes(), maxMinutes);
    // An overflow on the way back to seconds could wrap to a negative number, which this would
    // reveal.
    EXPECT_GT(huge.entered(), 0);
    // Here hours * 60 itself would overflow, so the total stops at the end of qint64 instead of at
    // the smaller limit above.
    EXPECT_EQ((HoursMinutes{std::numeric_limits<qint64>::max(), 59}.totalMinutes()), std::numeric_limits<qint64>::max());
    // Converting NaN to an integer is undefined in C++, so it has to be caught beforehand and
    // counts as zero.
    EXPECT_EQ(HoursMinutes::of(std::numeric_limits<double>::quiet_NaN()).hours, 0);

    const WorkSession stored{QUuid::createUuid(), 100, 1e300};
    const SessionForm::Draft draft = SessionForm::Draft::make(stored, 700000000);
    // The draft shows a saturated time, but as nobody edits it, the stored 1e300 stays valid and
    // is returned as it was.
    EXPECT_TRUE(draft.valid(700000000));
    EXPECT_EQ(draft.result().seconds, 1e300);
}

TEST(DurationFieldTest, WrittenValuesGoToTheNearestEnd)
{
    struct Case {
        const char *typed;
        qint64 maximum;
        qint64 before;
        qint64 stored;
    };
    // A number too long for qint64 still goes to the end its sign points to. Text that is no
    // number leaves the earlier value, and so does the empty case, where nothing is typed.
    const QList<Case> cases = {
        {"75", 59, 10, 59},     {"120", 99, 10, 99},    {"-3", 59, 10, 0},
        {"42", 99, 10, 42},     {"abc", 59, 10, 10},    {"", 59, 10, 10},
        {"99999999999999999999999", 99, 10, 99},        {"-99999999999999999999", 99, 10, 0},
        {"99999", 99999, 0, 99999},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        DurationField field(QStringLiteral("Hours"), c.maximum);
        field.setValue(c.before);
        field.show();
        type(&field, QString::fromLatin1(c.typed));
        EXPECT_EQ(field.value(), c.stored);
        // The text must follow the stored value too: after typing 75 with a maximum of 59, the
        // field reads 59.
        EXPECT_EQ(field.edit()->text(), QString::number(c.stored));
    }
}

TEST(DurationFieldTest, StepsAndKeysStayInRangeAndReadsAreUnchanged)
{
    DurationField field(QStringLiteral("Minutes"), 59);
    field.setValue(58);
    field.show();
    QTest::mouseClick(field.upButton(), Qt::LeftButton);
    // The first click reaches 59; the second must stay there and neither pass the maximum nor wrap
    // to 0.
    QTest::mouseClick(field.upButton(), Qt::LeftButton);
    EXPECT_EQ(field.value(), 59);
    field.edit()->setFocus();
    QTest::keyClick(field.edit(), Qt::Key_Down);
    EXPECT_EQ(field.value(), 58);
    field.edit()->selectAll();
    QTest::keyClicks(field.edit(), QStringLiteral("7"));
    QTest::keyClick(field.edit(), Qt::Key_Return);
    EXPECT_EQ(field.value(), 7);

    // A stored value past the range reads back as it is until it is edited.
    DurationField hours(QStringLiteral("Hours"), 99);
    hours.setValue(120);
    hours.show();
    hours.commit();
    EXPECT_EQ(hours.value(), 120);
    EXPECT_EQ(hours.edit()->text(), QStringLiteral("120"));
    QTest::mouseClick(hours.downButton(), Qt::LeftButton);
    // 120 is first brought to the maximum of 99 and then lowered by one. Subtracting first and
    // limiting afterwards would give 99.
    EXPECT_EQ(hours.value(), 98);
}

class SessionFormTest : public SessionsTest {
protected:
    // The project must already be stored, since the form is opened for its id. The anchor is a
    // member so that it stays alive after this returns, while the test still uses the form.
    SessionForm *open(const std::optional<WorkSession> &session)
    {
        anchor = std::make_unique<QWidget>();
        anchor->resize(300, 40);
        anchor->show();
        auto *form = new SessionForm(&store(), projectID, session, anchor.get());
        form->present();
        // Lets the pending show and focus events be handled before a test sends keys.
        QCoreApplication::processEvents();
        return form;
    }
    std::unique_ptr<QWidget> anchor;
};

TEST_F(SessionFormTest, AddingWithTheDefaultsStoresHalfAnHour)
{
    make(makeProject(QStringLiteral("Home")));
    SessionForm *form = open(std::nullopt);
    QSignalSpy closed(form, &Popover::closed);
    saveScreenshots(form, QStringLiteral("session-form"), QStringLiteral("add"));
    saveScreenshots(form, QStringLiteral("session-form"), QStringLiteral("add"), 2);
    QTest::keyClick(form, Qt::Key_Return);
    EXPECT_EQ(closed.size(), 1);
    ASSERT_EQ(sessions().size(), 1);
    EXPECT_EQ(sessions()[0].seconds, 1800);
    EXPECT_EQ(sessions()[0].start, now - 1800);
}

TEST_F(SessionFormTest, StartPickerShowsDateHourAndMinuteOnly)
{
    for (const char *name : {"C", "en_US", "de_DE", "fr_FR", "ja_JP", "fi_FI"}) {
        SCOPED_TRACE(name);
        const QLocale locale{QString::fromLatin1(name)};
        const QString format = SessionForm::startFormat(locale);
        // Looks for the seconds letter in the raw format; the editor below then tells which
        // sections that format really produces.
        EXPECT_FALSE(format.contains(QLatin1Char('s'))) << format.toStdString();
        QDateTimeEdit edit;
        edit.setDisplayFormat(format);
        const QDateTimeEdit::Sections sections = edit.displayedSections();
        EXPECT_FALSE(sections & QDateTimeEdit::SecondSection);
        EXPECT_FALSE(sections & QDateTimeEdit::MSecSection);
        for (const QDateTimeEdit::Section wanted : {QDateTimeEdit::YearSection, QDateTimeEdit::MonthSection,
                                                    QDateTimeEdit::DaySection, QDateTimeEdit::HourSection,
                                                    QDateTimeEdit::MinuteSection})
            EXPECT_TRUE(sections & wanted) << int(wanted);
    }
    make(makeProject(QStringLiteral("Home")));
    SessionForm *form = open(std::nullopt);
    EXPECT_EQ(form->startEdit()->displayFormat(), SessionForm::startFormat(QLocale()));
    EXPECT_FALSE(form->startEdit()->displayedSections() & QDateTimeEdit::SecondSection);
}

TEST_F(SessionFormTest, ZeroDisablesSaveAndEscapeCancels)
{
    make(makeProject(QStringLiteral("Home")));
    SessionForm *form = open(std::nullopt);
    // The hours already stand at 0, so zero minutes make an empty session, which a new entry may
    // not be.
    type(form->fields()->minutesField(), QStringLiteral("0"));
    EXPECT_FALSE(form->saveButton()->isEnabled());
    // Return must respect the disabled button: the form stays open and stores nothing.
    QTest::keyClick(form, Qt::Key_Return);
    EXPECT_TRUE(form->isVisible());
    QTest::keyClick(form, Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(sessions().isEmpty());
}

TEST_F(SessionFormTest, TypedHoursClampAndEditsKeepTheId)
{
    Project project = makeProject(QStringLiteral("Home"));
    const WorkSession worked = session(now - 9000.25, 5400.7);
    project.sessions = {worked};
    make(project);
    SessionForm *form = open(worked);
    EXPECT_EQ(form->draft().start, now - 9000.25); // the picker shows minutes, the draft keeps it exact
    EXPECT_EQ(form->fields()->hours(), 1);
    EXPECT_EQ(form->fields()->minutes(), 30);
    // The delete button is a pointer that has to be set when the form edits an existing session.
    ASSERT_TRUE(form->deleteButton());
    type(form->fields()->hoursField(), QStringLiteral("120"));
    type(form->fields()->minutesField(), QStringLiteral("75"));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    ASSERT_EQ(sessions().size(), 1);
    EXPECT_EQ(sessions()[0].id, worked.id);
    EXPECT_EQ(sessions()[0].start, now - 9000.25);
    // Each field is limited on its own: 120 hours become 99 and 75 minutes become 59, with no
    // carry into the hours. That makes 5999 minutes, or 359940 seconds.
    EXPECT_EQ(sessions()[0].seconds, (99 * 60 + 59) * 60);
}

TEST_F(SessionFormTest, ALongSessionSavedUnchangedKeepsItsSeconds)
{
    Project project = makeProject(QStringLiteral("Home"));
    // The duration is beyond the 99 hours that can be typed and has 17 odd seconds, so both
    // limiting and rounding would show in the result.
    const WorkSession worked = session(now - 500000, 120 * 3600 + 17);
    project.sessions = {worked};
    make(project);
    SessionForm *form = open(worked);
    EXPECT_EQ(form->fields()->hoursField()->edit()->text(), QStringLiteral("120"));
    form->fields()->hoursField()->edit()->setFocus();
    // Return inside the field commits its text and saves the form, yet neither counts as an edit
    // while the text is unchanged.
    QTest::keyClick(form->fields()->hoursField()->edit(), Qt::Key_Return);
    EXPECT_EQ(sessions()[0].seconds, 120 * 3600 + 17);
    EXPECT_EQ(sessions()[0].start, now - 500000);
}

TEST_F(SessionFormTest, DeleteClosesThenRemoves)
{
    Project project = makeProject(QStringLiteral("Home"));
    const WorkSession worked = session(now - 9000, 600);
    project.sessions = {worked};
    make(project);
    SessionForm *form = open(worked);
    QTest::mouseClick(form->deleteButton(), Qt::LeftButton);
    // The form is still read after the click, so closing must not destroy it immediately.
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(sessions().isEmpty());
    EXPECT_EQ(store().undoLabel(), QStringLiteral("Delete Session"));
}

TEST_F(SessionFormTest, EarlierTimeSavesOnlyAChange)
{
    Project project = makeProject(QStringLiteral("Home"));
    // 3625 seconds show as 1:00. Saving what is shown would lose the 25 seconds.
    project.earlierSeconds = 3600 + 25;
    make(project);
    anchor = std::make_unique<QWidget>();
    anchor->show();

    auto *unchanged = new EarlierForm(&store(), stored(), anchor.get());
    unchanged->present();
    saveScreenshots(unchanged, QStringLiteral("earlier-form"), QStringLiteral("hour"));
    QTest::keyClick(unchanged, Qt::Key_Return);
    EXPECT_EQ(stored().earlierSeconds, 3600 + 25);
    // An unchanged save must not leave an undo step behind, so there is no label at all.
    EXPECT_FALSE(store().undoLabel());

    auto *most = new EarlierForm(&store(), stored(), anchor.get());
    most->present();
    // Earlier time allows far more hours than a session: 123456 is limited to 99999 here, not to
    // 99.
    type(most->fields()->hoursField(), QStringLiteral("123456"));
    type(most->fields()->minutesField(), QStringLiteral("59"));
    QTest::mouseClick(most->saveButton(), Qt::LeftButton);
    EXPECT_EQ(stored().earlierSeconds, (99999.0 * 60 + 59) * 60);
    EXPECT_EQ(store().undoLabel(), QStringLiteral("Edit Earlier Time"));
}

TEST_F(SessionFormTest, AHugeEarlierTimeShowsSaturatedAndSurvivesAnUnchangedSave)
{
    Project project = makeProject(QStringLiteral("Home"));
    project.earlierSeconds = 1e300;
    make(project);
    anchor = std::make_unique<QWidget>();
    anchor->show();
    auto *form = new EarlierForm(&store(), stored(), anchor.get());
    form->present();
    const qint64 maxMinutes = std::numeric_limits<qint64>::max() / 60;
    EXPECT_EQ(form->fields()->hours(), maxMinutes / 60);
    EXPECT_EQ(form->fields()->minutes(), maxMinutes % 60);
    // Had the save used the fields, the store would now hold about 9.2e18 seconds instead of
    // 1e300.
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    EXPECT_EQ(stored().earlierSeconds, 1e300);
    EXPECT_FALSE(store().undoLabel());
}
