// The settings window and its pages, driven by clicks and keys.
#include "settings_fixture.h"

#include "general_settings.h"
#include "look_fixture.h"
#include "menu_bar_settings.h"
#include "minute_stepper.h"
#include "screenshots.h"
#include "sound_settings.h"
#include "symbols.h"
#include "task_colors_view.h"
#include "today_settings.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTabBar>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>

namespace {

// Adds to the settings fixture what these tests share: the raw bytes of the settings file, the
// names of the marked swatches and a click that lands on the active part of a widget. Clicks go
// through real mouse events, so a disabled control ignores them, and several tests rely on that.
class PreferencesTest : public SettingsTest {
protected:
    // A file that can't be opened gives empty bytes, so a missing file and an empty one look the
    // same to a caller that compares two readings.
    QByteArray settingsFile() const
    {
        QFile file(dir.path() + QStringLiteral("/settings.ini"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Searches all descendants and returns every marked name. Comparing the whole list with one
    // name therefore fails both when nothing is marked and when an old mark stays beside the new
    // one.
    QStringList selectedSwatches(QWidget *in) const
    {
        QStringList names;
        for (ColorSwatch *swatch : in->findChildren<ColorSwatch *>()) {
            if (swatch->isSelectedSwatch())
                names.append(swatch->name());
        }
        return names;
    }
    void click(QWidget *widget)
    {
        // A check box takes clicks on its box and text only.
        const QPoint at = qobject_cast<QCheckBox *>(widget) ? QPoint(8, widget->height() / 2) : widget->rect().center();
        QTest::mouseClick(widget, Qt::LeftButton, {}, at);
    }
};

TEST_F(PreferencesTest, WindowHasSixTabsInOrderAFixedSizeAndTheFooter)
{
    openWindow();
    EXPECT_EQ(window->size(), QSize(580, 530));
    // Equal minimum and maximum sizes are what stops the user from resizing the window.
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    QTabWidget *tabs = window->tabs();
    QStringList titles;
    QStringList symbols;
    for (int i = 0; i < tabs->count(); ++i) {
        titles.append(tabs->tabText(i));
        symbols.append(tabs->tabBar()->tabData(i).toString());
    }
    // In a tab title Qt reads a single ampersand as the mark of a shortcut letter, so the title
    // holds two for one to be shown.
    EXPECT_EQ(titles, (QStringList{"General", "Today", "Task Colors", "Sound && Timer", "Menu Bar", "Backups"}));
    EXPECT_EQ(symbols, (QStringList{"gearshape", "calendar", "paintpalette", "timer", "menubar.rectangle",
                                    "clock.arrow.circlepath"}));
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(window->footer()->versionText(), QStringLiteral(VANTLO_PROJECT_VERSION));
    EXPECT_EQ(window->footer()->link()->toolTip(), QStringLiteral("Visit pelmar.example"));
    EXPECT_EQ(Preferences::makerAddress(), QUrl(QStringLiteral("https://pelmar.example")));
    // Each page is shown in turn because a page with larger contents could push the window or the
    // footer out of place only once it is the current one.
    for (int i = 0; i < tabs->count(); ++i) {
        showTab(i);
        EXPECT_EQ(window->size(), QSize(580, 530));
        EXPECT_TRUE(window->footer()->isVisible());
    }
    AboutFooter bare(QString{});
    EXPECT_TRUE(bare.versionText().isEmpty());
}

// The window is closed on its fourth tab, so a first tab on reopening shows that the tab is not
// remembered. Deletion after a close may come only when events are processed, so the test waits
// for the guarded pointer to turn null.
TEST_F(PreferencesTest, ClosingDeletesTheWindowAndReopeningShowsTheFirstTab)
{
    openWindow(3);
    window->close();
    EXPECT_TRUE(waitFor([this] { return window.isNull(); }));
    openWindow();
    EXPECT_EQ(window->tabs()->currentIndex(), 0);
}

// Opening the settings must not correct a stored value. Each value set here is one that the
// control for it does not offer or cannot show exactly, so a control that wrote back its nearest
// choice would be caught.
TEST_F(PreferencesTest, ShowingEveryPageWritesNothingEvenForUnlistedValues)
{
    defaults->set(QStringLiteral("keepDeletedDays"), 14);
    defaults->set(QStringLiteral("selectionColor"), QStringLiteral("Teal"));
    defaults->set(QStringLiteral("soundName"), QStringLiteral("Bell"));
    defaults->set(QStringLiteral("highlight"), QStringLiteral("Sepia"));
    defaults->set(QStringLiteral("taskIntensity"), 0.33);
    defaults->set(QStringLiteral("taskSize"), 15.7);
    defaults->set(QStringLiteral("reminderMinute"), 150);
    const QByteArray before = settingsFile();
    // Created after the values above are set, so its count covers only what the window writes. The
    // file's bytes are compared as well, which would also catch a write that raised no signal.
    QSignalSpy writes(defaults.get(), &Defaults::changed);
    openWindow();
    for (int i = 0; i < window->tabs()->count(); ++i)
        showTab(i);
    EXPECT_EQ(writes.count(), 0);
    EXPECT_EQ(settingsFile(), before);

    auto *general = page<GeneralSettings>();
    // The stored 15.7 is cut down to 15 for display; rounding to the nearest would give 16. The
    // stored number keeps its fraction, as the unchanged file shows.
    EXPECT_EQ(general->textSizeText(), QStringLiteral("15 pt"));
    // Index -1 is Qt's value for no selection: 14 days is not on the list, and the box stays empty
    // instead of showing a choice that isn't stored.
    EXPECT_EQ(find<QComboBox>(QStringLiteral("keepDeletedDays"))->currentIndex(), -1);
    EXPECT_TRUE(selectedSwatches(find<QWidget>(QStringLiteral("highlightSwatches"))).isEmpty());
    EXPECT_EQ(page<SoundSettings>()->soundPicker()->currentIndex(), -1);
    auto *colors = page<TaskColorsView>();
    EXPECT_EQ(colors->intensityText(), QStringLiteral("33%"));
    EXPECT_TRUE(selectedSwatches(find<QWidget>(QStringLiteral("highlight"))).isEmpty());
    auto *strip = find<TintStrip>(QStringLiteral("highlightStrip"));
    // An unknown color keeps its stored name on the strip but paints nothing, so Sepia gives a
    // clear tint and not some other color.
    EXPECT_EQ(strip->name(), QStringLiteral("Sepia"));
    EXPECT_TRUE(strip->tint().isClear());
    // The value counts minutes from midnight: 150 is 2 * 60 + 30, shown as 2:30.
    EXPECT_EQ(page<TodaySettings>()->timeEdit()->time(), QTime(2, 30));
}

TEST_F(PreferencesTest, GeneralPageShowsTheDefaults)
{
    openWindow();
    EXPECT_TRUE(find<QToolButton>(QStringLiteral("System"))->isChecked());
    EXPECT_FALSE(find<QToolButton>(QStringLiteral("Dark"))->isChecked());
    EXPECT_EQ(selectedSwatches(find<QWidget>(QStringLiteral("highlightSwatches"))), QStringList{"Blue"});
    EXPECT_EQ(find<QComboBox>(QStringLiteral("recentProjects"))->currentText(), QStringLiteral("Manual"));
    EXPECT_EQ(find<QComboBox>(QStringLiteral("recentLists"))->currentText(), QStringLiteral("Manual"));
    // The object names of the check boxes are the settings keys themselves. The streamed name
    // tells which box failed, as the loop would otherwise report the same line for each.
    for (const char *off : {"showCompleted", "compactProjects", "hideLists", "compactTasks", "showDividers"})
        EXPECT_FALSE(find<QCheckBox>(QString::fromLatin1(off))->isChecked()) << off;
    for (const char *on : {"finishedLast", "strikeDone"})
        EXPECT_TRUE(find<QCheckBox>(QString::fromLatin1(on))->isChecked()) << on;
    EXPECT_EQ(find<QComboBox>(QStringLiteral("railBadge"))->currentText(), QStringLiteral("Tasks left, in red"));
    EXPECT_EQ(page<GeneralSettings>()->textSizeText(), QStringLiteral("15 pt"));
    EXPECT_EQ(find<QComboBox>(QStringLiteral("keepDeletedDays"))->currentText(), QStringLiteral("30 days"));
}

TEST_F(PreferencesTest, GeneralControlsWriteTheirKeys)
{
    openWindow();
    click(find<QToolButton>(QStringLiteral("Dark")));
    EXPECT_EQ(defaults->text(QStringLiteral("appearance")), QStringLiteral("Dark"));

    // Starts from a color without a swatch, so the click goes from no mark to one mark. The key
    // must then hold the new name, and Mint must be the only swatch marked.
    defaults->set(QStringLiteral("selectionColor"), QStringLiteral("Teal"));
    auto *swatches = find<QWidget>(QStringLiteral("highlightSwatches"));
    click(swatches->findChild<ColorSwatch *>(QStringLiteral("Mint")));
    EXPECT_EQ(defaults->text(QStringLiteral("selectionColor")), QStringLiteral("Mint"));
    EXPECT_EQ(selectedSwatches(swatches), QStringList{"Mint"});

    auto *days = find<QComboBox>(QStringLiteral("keepDeletedDays"));
    days->setFocus();
    // End jumps to the last entry, which pairs the label "1 year" with the stored number 365. The
    // box needs the focus first, as the key is meant to reach it the way a user's would.
    QTest::keyClick(days, Qt::Key_End);
    EXPECT_EQ(days->currentText(), QStringLiteral("1 year"));
    EXPECT_EQ(defaults->integer(QStringLiteral("keepDeletedDays")), 365);

    auto *order = find<QComboBox>(QStringLiteral("recentLists"));
    order->setFocus();
    // The two entries stand for a boolean: Manual is false, and one step down from it stores true.
    QTest::keyClick(order, Qt::Key_Down);
    EXPECT_TRUE(defaults->boolean(QStringLiteral("recentLists")));

    click(find<QCheckBox>(QStringLiteral("strikeDone")));
    EXPECT_FALSE(defaults->boolean(QStringLiteral("strikeDone")));
    // Another window's write shows at once.
    defaults->set(QStringLiteral("strikeDone"), true);
    // The box was just clicked off, so it can only be checked again by following the change in the
    // defaults.
    EXPECT_TRUE(find<QCheckBox>(QStringLiteral("strikeDone"))->isChecked());
}

TEST_F(PreferencesTest, TextSizeStepsByOneAndStopsAtTheEnds)
{
    openWindow();
    auto *general = page<GeneralSettings>();
    // One below the upper end: a single click goes from 23 to 24, and the larger button is then
    // disabled.
    defaults->set(QStringLiteral("taskSize"), 23.0);
    click(general->largerButton());
    EXPECT_EQ(defaults->number(QStringLiteral("taskSize")), 24.0);
    EXPECT_EQ(general->textSizeText(), QStringLiteral("24 pt"));
    EXPECT_FALSE(general->largerButton()->isEnabled());
    // One above the lower end. The first Down reaches 11 and the second must change nothing;
    // without the limit the value would end at 10.
    defaults->set(QStringLiteral("taskSize"), 12.0);
    auto *stepper = find<QWidget>(QStringLiteral("textSizeStepper"));
    stepper->setFocus();
    QTest::keyClick(stepper, Qt::Key_Down);
    QTest::keyClick(stepper, Qt::Key_Down);
    EXPECT_EQ(defaults->number(QStringLiteral("taskSize")), 11.0);
    EXPECT_FALSE(general->smallerButton()->isEnabled());
    EXPECT_TRUE(general->largerButton()->isEnabled());
    // The control is built from separate parts, so the value for screen readers is kept as a
    // property and spells out the unit, unlike the short "11 pt" form of the label.
    EXPECT_EQ(stepper->property("accessibleValue").toString(), QStringLiteral("11 points"));
}

TEST_F(PreferencesTest, ReminderTimeShowsAndStoresMinutesOfTheDay)
{
    openWindow(1);
    QTimeEdit *time = page<TodaySettings>()->timeEdit();
    EXPECT_EQ(time->time(), QTime(9, 0));
    // Types one section at a time. Selecting a section first makes the digits replace its old
    // contents, so the result doesn't depend on where the cursor was.
    const auto type = [&](const QString &hour, const QString &minute) {
        time->setFocus();
        time->setSelectedSection(QDateTimeEdit::HourSection);
        QTest::keyClicks(time, hour);
        time->setSelectedSection(QDateTimeEdit::MinuteSection);
        QTest::keyClicks(time, minute);
    };
    type(QStringLiteral("18"), QStringLiteral("30"));
    // 18 * 60 + 30 = 1110. The edit writes as the digits come in, with no Return or loss of focus
    // needed.
    EXPECT_EQ(defaults->integer(QStringLiteral("reminderMinute")), 1110);
    type(QStringLiteral("00"), QStringLiteral("00"));
    // Midnight is a real value, so 0 must be stored as such and not be taken for "not set".
    EXPECT_EQ(defaults->integer(QStringLiteral("reminderMinute")), 0);

    EXPECT_EQ(TodaySettings::timeOfMinute(1439), QTime(23, 59));
    // Valid minutes run from 0 to 1439. The cases are one below, one above, and 2^40, whose low 32
    // bits are all zero: cut down to an int it would pass for midnight. Each gives the current
    // time instead, and the two seconds allow for the clock moving between the two readings.
    for (qint64 invalid : {qint64(-1), qint64(1440), qint64(1) << 40}) {
        const QTime now = QTime::currentTime();
        EXPECT_LE(std::abs(TodaySettings::timeOfMinute(invalid).secsTo(now)), 2) << invalid;
    }
}

// The fixture's probe counts the checks it is asked for and replies only when the test calls
// answer(), so the test decides when the page learns the result. The warning row needs both: the
// reminders switched on and the last answer saying blocked.
TEST_F(PreferencesTest, RemindersGroupAndTheBlockedRowFollowTheSwitchAndTheProbe)
{
    openWindow(1);
    auto *today = page<TodaySettings>();
    auto *group = find<QWidget>(QStringLiteral("reminderGroup"));
    EXPECT_GE(probe.checks, 1);
    EXPECT_TRUE(today->blockedRow()->isHidden());
    probe.answer(true);
    EXPECT_TRUE(today->blockedRow()->isVisible());
    saveScreenshots(window, QStringLiteral("settings-today"), QStringLiteral("notifications-off"));
    click(find<QPushButton>(QStringLiteral("openSystemSettings")));
    EXPECT_EQ(settingsOpened, 1);

    // Kept before the switch is turned off and on again. More than checks + 1 afterwards means
    // that the two clicks together asked at least twice, so the page does not rest on the old
    // answer.
    const int checks = probe.checks;
    click(find<QCheckBox>(QStringLiteral("deadlineReminders")));
    EXPECT_FALSE(defaults->boolean(QStringLiteral("deadlineReminders")));
    EXPECT_FALSE(group->isEnabled());
    // Hidden although the last answer was "blocked": with the reminders off there is nothing to
    // warn about.
    EXPECT_TRUE(today->blockedRow()->isHidden());
    click(find<QCheckBox>(QStringLiteral("deadlineReminders")));
    EXPECT_TRUE(group->isEnabled());
    EXPECT_GT(probe.checks, checks + 1);
    probe.answer(false);
    EXPECT_TRUE(today->blockedRow()->isHidden());
}

TEST_F(PreferencesTest, TaskColorsChooseTintsAndIntensityAndReset)
{
    openWindow(2);
    auto *colors = page<TaskColorsView>();
    // Each swatch group is named after its key, and its preview strip has the same name with
    // "Strip" added, so "highlight" holds the choices and "highlightStrip" shows the result.
    EXPECT_EQ(find<TintStrip>(QStringLiteral("highlightStrip"))->name(), QStringLiteral("Jade"));
    EXPECT_EQ(find<TintStrip>(QStringLiteral("rejectedHighlightStrip"))->name(), QStringLiteral("Red"));
    EXPECT_EQ(find<TintStrip>(QStringLiteral("movedHighlightStrip"))->name(), QStringLiteral("Blue"));
    EXPECT_EQ(colors->intensityText(), QStringLiteral("40%"));
    EXPECT_EQ(colors->slider()->value(), 40);

    auto *completed = find<QWidget>(QStringLiteral("highlight"));
    click(completed->findChild<ColorSwatch *>(QStringLiteral("Mint")));
    EXPECT_EQ(defaults->text(QStringLiteral("highlight")), QStringLiteral("Mint"));
    EXPECT_EQ(selectedSwatches(completed), QStringList{"Mint"});
    auto *moved = find<QWidget>(QStringLiteral("movedHighlight"));
    click(moved->findChild<ColorSwatch *>(QStringLiteral("None")));
    // None is a listed choice, unlike an unknown name, but it ends in the same clear tint.
    EXPECT_TRUE(find<TintStrip>(QStringLiteral("movedHighlightStrip"))->tint().isClear());

    colors->slider()->setFocus();
    // Home sets the intensity to 0, which makes the strip clear even though Mint is still chosen.
    QTest::keyClick(colors->slider(), Qt::Key_Home);
    EXPECT_EQ(defaults->number(QStringLiteral("taskIntensity")), 0.0);
    EXPECT_TRUE(find<TintStrip>(QStringLiteral("highlightStrip"))->tint().isClear());
    QTest::keyClick(colors->slider(), Qt::Key_Right);
    QTest::keyClick(colors->slider(), Qt::Key_Right);
    QTest::keyClick(colors->slider(), Qt::Key_Right);
    // The slider moves in whole percents and three steps make 3. The comparison is exact, so the
    // stored number must be the double nearest to 0.03, without a rounding remainder from adding
    // up steps.
    EXPECT_EQ(defaults->number(QStringLiteral("taskIntensity")), 0.03);

    // Text size is not a color setting. It is moved to 18 first so that a reset that went too far
    // would show below.
    defaults->set(QStringLiteral("taskSize"), 18.0);
    click(find<QPushButton>(QStringLiteral("resetColors")));
    EXPECT_EQ(defaults->text(QStringLiteral("highlight")), QStringLiteral("Jade"));
    EXPECT_EQ(defaults->text(QStringLiteral("rejectedHighlight")), QStringLiteral("Red"));
    EXPECT_EQ(defaults->text(QStringLiteral("movedHighlight")), QStringLiteral("Blue"));
    EXPECT_EQ(defaults->number(QStringLiteral("taskIntensity")), 0.4);
    EXPECT_EQ(defaults->number(QStringLiteral("taskSize")), 18.0);
    EXPECT_EQ(colors->intensityText(), QStringLiteral("40%"));
}

TEST_F(PreferencesTest, SoundPageShowsTheDefaultsAndGreysOutWhatIsOff)
{
    openWindow(3);
    auto *sound = page<SoundSettings>();
    EXPECT_EQ(sound->soundPicker()->currentText(), QStringLiteral("Glass"));
    EXPECT_EQ(sound->volumeText(), QStringLiteral("70%"));
    EXPECT_TRUE(find<QCheckBox>(QStringLiteral("idleDetection"))->isChecked());

    sound->volumeSlider()->setFocus();
    QTest::keyClick(sound->volumeSlider(), Qt::Key_Home);
    // From 0, seven steps of 5 percent reach 35. Each key press moves the volume by 5, where the
    // color intensity moves by 1. The stored number must equal 0.35 exactly, while 7 * 0.05 in
    // doubles comes out slightly above it.
    for (int i = 0; i < 7; ++i)
        QTest::keyClick(sound->volumeSlider(), Qt::Key_Right);
    EXPECT_EQ(defaults->number(QStringLiteral("soundVolume")), 0.35);
    EXPECT_EQ(sound->volumeText(), QStringLiteral("35%"));

    sound->soundPicker()->setFocus();
    QTest::keyClick(sound->soundPicker(), Qt::Key_Home);
    EXPECT_EQ(defaults->text(QStringLiteral("soundName")), QStringLiteral("Basso"));
    EXPECT_TRUE(sounds.isEmpty()); // choosing plays nothing

    click(find<QCheckBox>(QStringLiteral("completionSound")));
    // Both rows depend on the one switch: without a completion sound neither its choice nor its
    // volume has an effect.
    EXPECT_FALSE(sound->soundRow()->isEnabled());
    EXPECT_FALSE(sound->volumeRow()->isEnabled());
    click(find<QCheckBox>(QStringLiteral("completionSound")));
    EXPECT_TRUE(sound->soundRow()->isEnabled());
}

// The fake players write each call into the sounds list, so the test can compare the calls and
// their order. The log for two clicks is play, stop, play: the first sound is ended before the
// second starts, and the first click has nothing to stop.
TEST_F(PreferencesTest, PreviewRestartsTheSoundAndStopsWithTheTab)
{
    openWindow(3);
    auto *sound = page<SoundSettings>();
    click(sound->previewButton());
    click(sound->previewButton());
    EXPECT_EQ(sounds, (QStringList{"play(complete, 0.7)", "stop", "play(complete, 0.7)"}));
    // Changing the tab hides the page but does not destroy it, so the stop must come from the page
    // being hidden.
    showTab(0);
    EXPECT_EQ(sounds.last(), QStringLiteral("stop"));

    // The log is emptied so that the earlier calls don't count. Bell is not among the picker's
    // sounds, so the preview has nothing to play and must not fall back to another sound.
    sounds.clear();
    defaults->set(QStringLiteral("soundName"), QStringLiteral("Bell"));
    showTab(3);
    click(sound->previewButton());
    EXPECT_TRUE(sounds.isEmpty());
}

TEST_F(PreferencesTest, BreakAndAwaySteppersStopAtTheirEndsAndFollowTheTimerCard)
{
    openWindow(3);
    auto *sound = page<SoundSettings>();
    auto *breakLength = find<MinuteStepper>(QStringLiteral("breakStepper"));
    auto *away = find<MinuteStepper>(QStringLiteral("awayStepper"));
    EXPECT_EQ(breakLength->text(), QStringLiteral("5 min"));
    EXPECT_EQ(away->text(), QStringLiteral("5 min"));
    EXPECT_EQ(breakLength->accessibleValue(), QStringLiteral("5 minutes"));

    // One row per stepper with its key and limits, so both go through the same steps; the key also
    // names the row in a failure message.
    struct End {
        MinuteStepper *stepper;
        const char *key;
        qint64 minimum;
        qint64 maximum;
    };
    for (const End &end : {End{breakLength, "breakMinutes", 1, 180}, End{away, "idleMinutes", 1, 120}}) {
        SCOPED_TRACE(end.key);
        const QString key = QString::fromLatin1(end.key);
        // Starts one step inside the limit and clicks twice. For the break, 179 goes to 180 and
        // the second click falls on a disabled button; the lower end works the same way, from 2 to
        // 1.
        defaults->set(key, end.maximum - 1);
        click(end.stepper->incrementButton());
        click(end.stepper->incrementButton());
        EXPECT_EQ(defaults->integer(key), end.maximum);
        EXPECT_FALSE(end.stepper->incrementButton()->isEnabled());
        defaults->set(key, end.minimum + 1);
        click(end.stepper->decrementButton());
        click(end.stepper->decrementButton());
        EXPECT_EQ(defaults->integer(key), end.minimum);
        EXPECT_FALSE(end.stepper->decrementButton()->isEnabled());
    }

    // The timer card's stepper of the same key, as on the Today page.
    MinuteStepper card(*defaults, QStringLiteral("breakMinutes"), 1, 180);
    defaults->set(QStringLiteral("breakMinutes"), 5);
    // Two steppers on one key share their value through the defaults and not through each other.
    // The card goes from 5 to 7 and the page follows; a click on the page then brings both to 6.
    card.stepBy(2);
    EXPECT_EQ(breakLength->text(), QStringLiteral("7 min"));
    click(breakLength->decrementButton());
    EXPECT_EQ(card.text(), QStringLiteral("6 min"));

    click(find<QCheckBox>(QStringLiteral("idleDetection")));
    // Switching idle detection off greys only the away row; the break length has nothing to do
    // with it.
    EXPECT_FALSE(sound->awayRow()->isEnabled());
    EXPECT_TRUE(breakLength->isEnabled());
}

// Adds a library of a known size for the tests of the menu bar page, whose preview is drawn from
// the store's tasks.
class MenuBarTest : public PreferencesTest {
protected:
    static constexpr int menuBarTab = 4;

    // One project of total tasks, the first done of them done; returns the open tasks' ids.
    QList<QUuid> library(int done, int total)
    {
        // Builds the whole project list anew, so a second call replaces the first one's project
        // and the counts don't add up. With a total of 0 the project still exists, but its list is
        // empty.
        QList<TodoItem> items;
        QList<QUuid> open;
        for (int i = 0; i < total; ++i) {
            TodoItem item = makeItem(QStringLiteral("T%1").arg(i));
            item.isDone = i < done;
            if (!item.isDone)
                open.append(item.id);
            items.append(item);
        }
        // Works on a copy of the committed library and commits it in one step through the test
        // access, so the other fields of the library stay as they were.
        Store::Library l = store().committed();
        l.projects = {makeProject(QStringLiteral("P"), {makeList(QStringLiteral("L"), items)})};
        EXPECT_TRUE(StoreTestAccess::commit(store(), l));
        return open;
    }
};

TEST_F(MenuBarTest, PreviewShowsProgressAndTheMoodOfTheLibrary)
{
    struct Case {
        int done;
        int total;
        const char *title;
        GhostMood mood;
    };
    // The mood follows the done share: 1 of 5 is sad, 2 of 5 calm, 3 of 5 happy. An empty library
    // has no share to compute and counts as calm.
    for (const Case &c : {Case{2, 5, "2 of 5 done", GhostMood::calm}, Case{3, 5, "3 of 5 done", GhostMood::happy},
                          Case{1, 5, "1 of 5 done", GhostMood::sad}, Case{0, 0, "", GhostMood::calm}}) {
        SCOPED_TRACE(c.title);
        library(c.done, c.total);
        openWindow(menuBarTab);
        auto *menu = page<MenuBarSettings>();
        if (c.total > 0) {
            EXPECT_EQ(menu->previewTitle(), QString::fromLatin1(c.title));
        }
        EXPECT_EQ(menu->previewMood(), c.mood);
        EXPECT_FALSE(menu->preview()->pixmap().isNull());
        // Deleted at once, not closed, so the next round opens a new window on the new library
        // without waiting for events.
        delete window;
    }
    EXPECT_EQ(MenuLabel::mood(0, 0, true), GhostMood::calm);
    // 4 of 5 would be happy by its share; the false in the last argument turns moods off and gives
    // calm.
    EXPECT_EQ(MenuLabel::mood(4, 5, false), GhostMood::calm);
}

TEST_F(MenuBarTest, PreviewFollowsTheStoreAndTheStylesButNeverTheClock)
{
    const QList<QUuid> open = library(2, 5);
    // An unknown style shows as the "2 of 5 done" entry here, while an unknown sound or number of
    // days leaves its box empty.
    defaults->set(QStringLiteral("menuProgress"), QStringLiteral("bogus"));
    openWindow(menuBarTab);
    auto *menu = page<MenuBarSettings>();
    EXPECT_EQ(find<QComboBox>(QStringLiteral("menuProgress"))->currentText(), QStringLiteral("2 of 5 done"));
    // A running timer must not put its time in the preview, so the title stays the same while the
    // store changes.
    store().startTimer(store().committed().projects.first().id);
    EXPECT_EQ(menu->previewTitle(), QStringLiteral("2 of 5 done"));
    // Finishing one open task takes the count from 2 to 3 of 5, which also crosses from calm to
    // happy, so title and mood are both seen to follow the store.
    store().toggleItem(open.first());
    EXPECT_EQ(menu->previewTitle(), QStringLiteral("3 of 5 done"));
    EXPECT_EQ(menu->previewMood(), GhostMood::happy);

    auto *style = find<QComboBox>(QStringLiteral("menuProgress"));
    style->setFocus();
    QTest::keyClick(style, Qt::Key_Down);
    EXPECT_EQ(defaults->text(QStringLiteral("menuProgress")), QStringLiteral("fraction"));
    EXPECT_EQ(menu->previewTitle(), QStringLiteral("3/5"));
}

TEST_F(MenuBarTest, SectionsAndTheMoodToggleFollowTheirRules)
{
    openWindow(menuBarTab);
    auto *menu = page<MenuBarSettings>();
    auto *moods = find<QCheckBox>(QStringLiteral("menuMoods"));
    EXPECT_TRUE(moods->isEnabled());
    // With the ghost switched off beside the progress text, there is no face to show a mood, so
    // the mood toggle is disabled.
    click(find<QCheckBox>(QStringLiteral("menuGhost")));
    EXPECT_FALSE(defaults->boolean(QStringLiteral("menuGhost")));
    EXPECT_FALSE(moods->isEnabled());
    // With no progress text the mood toggle is enabled again although menuGhost is still false:
    // the rule looks at both keys, not at the ghost switch alone.
    defaults->set(QStringLiteral("menuProgress"), QStringLiteral("none"));
    EXPECT_TRUE(moods->isEnabled());

    click(find<QCheckBox>(QStringLiteral("menuBarItem")));
    EXPECT_FALSE(defaults->boolean(QStringLiteral("menuBarItem")));
    EXPECT_FALSE(find<QWidget>(QStringLiteral("titleSection"))->isEnabled());
    EXPECT_FALSE(find<QWidget>(QStringLiteral("orderSection"))->isEnabled());
    // The preview stays enabled while the title and order sections are greyed, so the page still
    // shows what the item would look like.
    EXPECT_TRUE(menu->preview()->isEnabled());
    saveScreenshots(window, QStringLiteral("settings-menu-bar"), QStringLiteral("item-off"));

    auto *order = find<QComboBox>(QStringLiteral("menuRecent"));
    EXPECT_EQ(order->currentText(), QStringLiteral("Most recently worked on"));
}

TEST_F(PreferencesTest, Screenshots)
{
    openWindow();
    // These become parts of the picture names and are matched to tabs by position, so they must be
    // kept in the tabs' order.
    const QStringList names{"general", "today", "task-colors", "sound", "menu-bar", "backups"};
    for (int i = 0; i < names.size(); ++i) {
        showTab(i);
        saveScreenshots(window, QStringLiteral("settings-") + names[i], QStringLiteral("defaults"));
    }
}

} // namespace
