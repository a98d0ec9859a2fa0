/*
 * Checks how a project gets its icon: from the emoji grid, the one-character field or a logo file.
 * The tests open a form, act on its chooser and then compare the form's icon and logo, the
 * preview, the marked cell and, after a save, the stored project. An icon chosen or typed replaces
 * the logo, and a chosen logo empties the icon, so many tests look at both sides. Emoji are
 * compared by their exact text, because two that look alike can differ in code points.
 */
#include "icon_chooser.h"

#include "alert.h"
#include "form_fixture.h"
#include "look_fixture.h"
#include "project_form.h"
#include "project_logo.h"
#include "screenshots.h"
#include "store.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFile>
#include <QDir>
#include <QTemporaryDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QString rocket = QStringLiteral("\U0001F680");
// One visible character made of four code points, or five UTF-16 units. Code that cuts by unit or
// by code point would break it, which makes it the test case for whole characters.
const QString runner = QStringLiteral("\U0001F3C3\u200D\u2640\uFE0F");

// The groups as code points: "+" joins one emoji's code points.
const std::pair<const char *, const char *> expectedGroups[] = {
    {"Favorites", "1F47B 1F680 1F3AF 1F48E 1FA90 1F308 2728 1F9E0 1F3A8 1F331 26A1+FE0F 1F52E 1F98B 1F6F8 1F433 "
                  "1F3D4+FE0F 1FAE7 1F319 1F9E9 1F4A1 1F4DA 1F3E1 1F3A7 1F4BC"},
    {"Work", "1F4BB 1F5A5+FE0F 1F4F1 2328+FE0F 1F6E0+FE0F 2699+FE0F 1F4CB 1F5C2+FE0F 1F4CA 1F4C8 1F4DD 1F5D3+FE0F "
             "1F4CC 1F4CE 270F+FE0F 1F4D0 1F50D 1F9EA 1F52C 1F511 1F4AC 2709+FE0F 1F3C6 1F91D"},
    {"Nature", "1F30A 1F335 1F334 1F33B 1F337 1F338 1F340 1F341 1F344 1F332 1F31E 1F525 2744+FE0F 1F4A7 1F423 1F41D "
               "1F419 1F422 1F98A 1F43C 1F431 1F436 1F99C 1F9A6"},
    {"Life", "2615+FE0F 1F375 1F34A 1F353 1F352 1F355 1F951 1F950 1F382 1F957 1F3C3+200D+2640+FE0F 1F9D8 1F3BE "
             "26BD+FE0F 1F6B2 2708+FE0F 1F3DD+FE0F 26FA+FE0F 1F5FA+FE0F 1F392 1F6CB+FE0F 1FAB4 1F499 2764+FE0F"},
    {"Creative", "1F4F7 1F3A5 1F3AC 1F3AE 1F579+FE0F 1F3B2 1F3B8 1F3A4 1F3B9 1F3BB 1F3B5 1F3AD 1F58C+FE0F 1F58D+FE0F "
                 "1F4D6 2712+FE0F 1FA84 1FAA9 1F916 1F47E 1F9F8 1F9F5 1FAA1 1F9F6"},
};

// Turns one table entry into text: "26A1+FE0F" gives the two code points U+26A1 and U+FE0F in one
// string.
QString fromHex(const QString &entry)
{
    QList<char32_t> points;
    for (const QString &hex : entry.split(QLatin1Char('+')))
        points.append(char32_t(hex.toUInt(nullptr, 16)));
    return QString::fromUcs4(points.constData(), points.size());
}

// The helpers reach the chooser through the current form, so openForm must have run before they
// are used.
class IconChooserTest : public FormTest {
protected:
    IconChooser *chooser() const { return form->chooser(); }
    QLineEdit *field() const { return chooser()->field(); }
    // Returns a list and not a single cell, so that a test can prove that exactly one cell is
    // marked, or none. It sees the cells of the group on show, not those of the other groups.
    QList<EmojiCell *> marked() const
    {
        QList<EmojiCell *> result;
        for (EmojiCell *cell : chooser()->cells())
            if (cell->isMarked())
                result.append(cell);
        return result;
    }
    void showGroup(const QString &name)
    {
        QTest::mouseClick(button(QStringLiteral("group:") + name), Qt::LeftButton);
    }
    // The emoji must belong to the group on show, so call showGroup first for one from another
    // group. A missing emoji is recorded as a failure instead of passing silently.
    void clickEmoji(const QString &emoji)
    {
        for (EmojiCell *cell : chooser()->cells()) {
            if (cell->emoji() == emoji) {
                QTest::mouseClick(cell, Qt::LeftButton);
                return;
            }
        }
        ADD_FAILURE() << "no cell shows " << emoji.toStdString();
    }
    // Picks path in the open logo dialog.
    void pickFile(const QString &path)
    {
        QTest::mouseClick(button(QStringLiteral("chooseLogo")), Qt::LeftButton);
        QFileDialog *dialog = logoDialog();
        // ASSERT leaves just this helper and the calling test runs on, so callers check for
        // themselves what came of the pick.
        ASSERT_NE(dialog, nullptr);
        dialog->selectFile(path);
        clickChoose(dialog);
    }
    // The dialog's confirm button, as the user presses it.
    static void clickChoose(QFileDialog *dialog)
    {
        // The button is found by its text, with the mnemonic "&" removed. This relies on the
        // dialog being built from Qt widgets, as a native one would have no button box to search.
        for (QPushButton *b : dialog->findChild<QDialogButtonBox *>()->findChildren<QPushButton *>()) {
            if (b->text().remove(QLatin1Char('&')) == QStringLiteral("Choose")) {
                // A click on a disabled button does nothing, so a file the dialog won't accept is
                // reported here and not as a later timeout.
                ASSERT_TRUE(b->isEnabled());
                QTest::mouseClick(b, Qt::LeftButton);
                return;
            }
        }
        ADD_FAILURE() << "no Choose button";
    }
    // A small valid PNG to put straight into the store, for tests that need a project with a logo
    // but not the file dialog.
    QByteArray logoBytes()
    {
        QImage image(40, 40, QImage::Format_ARGB32);
        image.fill(QColor(40, 160, 90));
        QByteArray png;
        QBuffer buffer(&png);
        // The buffer has to be open for writing before the image is encoded into it; the bytes
        // then land in png.
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return png;
    }
};

TEST_F(IconChooserTest, GroupsHoldTwentyFourWholeEmojiEach)
{
    const QList<ProjectForm::Group> &groups = ProjectForm::groups();
    // Stops here on a different count, because the loop below indexes groups 0 to 4.
    ASSERT_EQ(groups.size(), 5);
    for (int g = 0; g < 5; ++g) {
        SCOPED_TRACE(expectedGroups[g].first);
        EXPECT_EQ(groups[g].name, QString::fromLatin1(expectedGroups[g].first));
        QStringList expected;
        for (const QString &entry : QString::fromLatin1(expectedGroups[g].second).split(QLatin1Char(' ')))
            expected.append(fromHex(entry));
        // Checks the table itself, so a slip in typing it isn't taken for a fault in the groups.
        ASSERT_EQ(expected.size(), 24);
        EXPECT_EQ(ProjectForm::characters(groups[g].emoji), expected);
        // The split above could agree while the text still differed between characters, so the
        // whole strings are compared too.
        EXPECT_EQ(groups[g].emoji, expected.join(QString()));
    }
}

TEST_F(IconChooserTest, PickerShowsEachGroupInThreeRowsOfEight)
{
    openForm(std::nullopt, rocket);
    QStringList segments;
    for (QPushButton *b : chooser()->groupButtons())
        segments.append(b->text());
    EXPECT_EQ(segments, (QStringList{"Favorites", "Work", "Nature", "Life", "Creative"}));
    EXPECT_EQ(form->category(), 0);
    EXPECT_TRUE(button(QStringLiteral("group:Favorites"))->isChecked());

    showGroup(QStringLiteral("Creative"));
    EXPECT_EQ(form->category(), 4);
    const QStringList creative = ProjectForm::characters(ProjectForm::groups()[4].emoji);
    // Distinct y values count the rows and distinct x values the columns, so 24 cells in a regular
    // grid leave 3 and 8 here.
    QSet<int> rows, columns;
    QList<int> widths;
    qsizetype index = 0;
    for (EmojiCell *cell : chooser()->cells()) {
        ASSERT_TRUE(cell->isVisible());
        // Cells come in reading order, the same order as the characters of the group's string.
        EXPECT_EQ(cell->emoji(), creative[index++]);
        rows.insert(cell->y());
        columns.insert(cell->x());
        widths.append(cell->width());
        EXPECT_GE(cell->height(), EmojiCell::minimumHeight);
    }
    EXPECT_EQ(index, 24);
    EXPECT_EQ(rows.size(), 3);
    EXPECT_EQ(columns.size(), 8);
    // The width left for the cells needn't divide by eight, so some cells may be one pixel wider
    // than others.
    EXPECT_LE(*std::max_element(widths.begin(), widths.end()) - *std::min_element(widths.begin(), widths.end()), 1);
    // The grid spans the sheet's content width with 4 between cells.
    const QList<EmojiCell *> cells = chooser()->cells();
    // QRect::right() is x + width - 1, hence the extra 1. A cell at x 20 with width 40 has its
    // right at 59, and a neighbour at 64 gives 64 - 59 - 1 = 4.
    EXPECT_EQ(cells[1]->x() - cells[0]->geometry().right() - 1, IconChooser::gridSpacing);
    // Cell 8 is the first of the second row, right below cell 0.
    EXPECT_EQ(cells[8]->y() - cells[0]->geometry().bottom() - 1, IconChooser::gridSpacing);
    // From the left edge of cell 0 to the right edge of cell 7 is the sheet's width less the
    // padding on both sides, give or take a pixel.
    EXPECT_NEAR(cells[7]->geometry().right() + 1 - cells[0]->x(), ProjectForm::sheetWidth - 2 * ProjectForm::padding,
                1);
    EXPECT_TRUE(marked().isEmpty()); // the rocket is not among them
}

TEST_F(IconChooserTest, TheFieldKeepsOnlyTheLastCharacter)
{
    openForm(std::nullopt, rocket);
    EXPECT_EQ(field()->text(), rocket);
    EXPECT_EQ(field()->toolTip(), QStringLiteral("Paste an emoji here"));
    EXPECT_EQ(field()->width(), IconChooser::fieldWidth);
    ASSERT_EQ(marked().size(), 1);
    EXPECT_EQ(marked()[0]->emoji(), rocket);

    field()->setFocus();
    // The whole text is selected so that the paste replaces the rocket; of "ab" and the rocket
    // just the last character may stay.
    field()->selectAll();
    QApplication::clipboard()->setText(QStringLiteral("ab") + rocket);
    QTest::keyClick(field(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field()->text(), rocket);
    EXPECT_EQ(form->icon(), rocket);

    // The field holds the rocket and the new letter goes after it, so the letter is now the last
    // character and pushes the rocket out.
    QTest::keyClicks(field(), QStringLiteral("x"));
    EXPECT_EQ(field()->text(), QStringLiteral("x"));
    EXPECT_EQ(form->icon(), QStringLiteral("x"));
    EXPECT_EQ(previewText(), QStringLiteral("x"));
    EXPECT_TRUE(marked().isEmpty());

    // A joined sequence pasted after a letter stays whole.
    QApplication::clipboard()->setText(QStringLiteral("q") + runner);
    // The field briefly holds "x", "q" and the runner. Cutting by code point would keep just the
    // trailing U+FE0F.
    QTest::keyClick(field(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(form->icon(), runner);
}

// The cut to one character applies to edits, not to loading. A stored icon of two emoji must show
// whole and survive a save that didn't touch it.
TEST_F(IconChooserTest, OpeningDoesNotCutTheStoredEmoji)
{
    const QUuid id = addProjects({QStringLiteral("Pair")})[0];
    const QString two = QStringLiteral("🌱🚀");
    store().configureProject(id, QStringLiteral("Pair"), two, false, std::nullopt);
    openForm(id);
    EXPECT_EQ(form->icon(), two);
    EXPECT_EQ(field()->text(), two);
    QTest::mouseClick(button(QStringLiteral("save")), Qt::LeftButton);
    EXPECT_EQ(project(id)->emoji, two);
}

TEST_F(IconChooserTest, EmptyingTheFieldKeepsTheLogoAndTypingDropsIt)
{
    const QUuid id = addProjects({QStringLiteral("Studio")})[0];
    const QByteArray logo = logoBytes();
    // A hand-edited library may hold both.
    store().configureProject(id, QStringLiteral("Studio"), rocket, false, std::nullopt, logo);
    openForm(id);
    EXPECT_EQ(field()->text(), rocket);
    EXPECT_TRUE(part(QStringLiteral("preview"))->property("logo").toBool());
    field()->setFocus();
    // The caret goes to the end with nothing selected, so one Backspace removes the rocket, a
    // single character, and empties the field.
    field()->end(false);
    QTest::keyClick(field(), Qt::Key_Backspace);
    EXPECT_EQ(form->icon(), QString());
    EXPECT_EQ(form->logo(), logo);

    // Text in the field counts as choosing an icon, so the logo goes; an empty field made no such
    // choice above.
    QTest::keyClicks(field(), QStringLiteral("k"));
    EXPECT_EQ(form->icon(), QStringLiteral("k"));
    EXPECT_EQ(form->logo(), std::nullopt);
    EXPECT_EQ(previewText(), QStringLiteral("k"));
    EXPECT_EQ(button(QStringLiteral("chooseLogo"))->text(), QStringLiteral("Choose Logo\u2026"));
}

TEST_F(IconChooserTest, TheRunnerIsStoredWholeAndMarksOnlyItsCell)
{
    openForm(std::nullopt, rocket);
    // Save is disabled while the name is blank, so the new project needs one before it can be
    // stored.
    typeName(QStringLiteral("Running"));
    showGroup(QStringLiteral("Life"));
    clickEmoji(runner);
    EXPECT_EQ(form->icon(), runner);
    ASSERT_EQ(marked().size(), 1);
    EXPECT_EQ(marked()[0]->emoji(), runner);
    EXPECT_EQ(field()->text(), runner);
    // Picking an emoji mustn't take the focus from the name, so the user can go on typing.
    EXPECT_EQ(QApplication::focusWidget(), nameField());
    saveScreenshots(form, QStringLiteral("project-form"), QStringLiteral("life"));
    QTest::mouseClick(button(QStringLiteral("save")), Qt::LeftButton);
    ASSERT_EQ(store().committed().projects.size(), 1);
    EXPECT_EQ(store().committed().projects[0].emoji, runner);
    // Compared by code point, so a lost joiner or variation selector would show even if the text
    // looked right.
    EXPECT_EQ(store().committed().projects[0].emoji->toUcs4(),
              (QList<uint>{0x1F3C3, 0x200D, 0x2640, 0xFE0F}));
}

// U+26A1 alone and U+26A1 with U+FE0F can look the same, but the Favorites group holds the second
// form. The first project therefore marks no cell and the second marks one.
TEST_F(IconChooserTest, MarkComparesTheStoredText)
{
    const QList<QUuid> ids = addProjects({QStringLiteral("Bolt"), QStringLiteral("Storm")});
    store().configureProject(ids[0], QStringLiteral("Bolt"), QStringLiteral("\u26A1"), false, std::nullopt);
    store().configureProject(ids[1], QStringLiteral("Storm"), QStringLiteral("\u26A1\uFE0F"), false, std::nullopt);
    openForm(ids[0]);
    EXPECT_EQ(previewText(), QStringLiteral("\u26A1"));
    EXPECT_TRUE(marked().isEmpty());
    // The first sheet is deleted before openForm puts another into the same pointer.
    delete form;
    openForm(ids[1]);
    ASSERT_EQ(marked().size(), 1);
    EXPECT_EQ(marked()[0]->emoji(), QStringLiteral("\u26A1\uFE0F"));
    // Switching groups moves the mark with the emoji.
    showGroup(QStringLiteral("Work"));
    EXPECT_TRUE(marked().isEmpty());
    showGroup(QStringLiteral("Favorites"));
    EXPECT_EQ(marked().size(), 1);
}

// The initial takes over once both logo and emoji are gone: "studio" shows "S". The form holds an
// empty icon, while the saved project holds no emoji at all.
TEST_F(IconChooserTest, LogoButtonFollowsTheLogoAndUseInitialClearsBoth)
{
    const QUuid id = addProjects({QStringLiteral("studio")})[0];
    store().configureProject(id, QStringLiteral("studio"), std::nullopt, false, std::nullopt, logoBytes());
    openForm(id);
    EXPECT_EQ(button(QStringLiteral("chooseLogo"))->text(), QStringLiteral("Replace Logo\u2026"));
    QTest::mouseClick(button(QStringLiteral("useInitial")), Qt::LeftButton);
    EXPECT_EQ(button(QStringLiteral("chooseLogo"))->text(), QStringLiteral("Choose Logo\u2026"));
    EXPECT_EQ(form->logo(), std::nullopt);
    EXPECT_EQ(form->icon(), QString());
    EXPECT_EQ(previewText(), QStringLiteral("S"));
    QTest::mouseClick(button(QStringLiteral("save")), Qt::LeftButton);
    EXPECT_EQ(project(id)->logo, std::nullopt);
    EXPECT_EQ(project(id)->emoji, std::nullopt);
}

TEST_F(IconChooserTest, FileDialogOpensInPicturesOrHome)
{
    QTemporaryDir home;
    const QByteArray savedHome = qgetenv("HOME");
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    // Both variables point into an empty folder, so the machine's own Pictures folder and folder
    // settings can't decide the result.
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + QStringLiteral("/.config")));
    const QString pictures = QDir(home.path()).filePath(QStringLiteral("Pictures"));
    // Without a Pictures folder the start is home; once it exists, the same call must return it.
    // QDir compares folders, so the spelling of the path doesn't matter.
    EXPECT_EQ(QDir(ProjectLogo::startFolder()), QDir(home.path()));
    ASSERT_TRUE(QDir().mkpath(pictures));
    EXPECT_EQ(QDir(ProjectLogo::startFolder()), QDir(pictures));

    openForm(std::nullopt, rocket);
    QTest::mouseClick(button(QStringLiteral("chooseLogo")), Qt::LeftButton);
    QFileDialog *dialog = logoDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->directory(), QDir(pictures));
    dialog->reject();
    // The environment belongs to the whole process, so it is put back for the tests that follow.
    qputenv("HOME", savedHome);
    // A null array means the variable was unset. Writing it back as empty would leave it set,
    // which is a different state.
    if (savedConfig.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", savedConfig);
}

TEST_F(IconChooserTest, ChoosingAFileMakesItTheLogo)
{
    openForm(std::nullopt, rocket);
    typeName(QStringLiteral("Photos"));
    QTest::mouseClick(button(QStringLiteral("chooseLogo")), Qt::LeftButton);
    QFileDialog *dialog = logoDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Choose Project Logo"));
    EXPECT_EQ(dialog->labelText(QFileDialog::Accept), QStringLiteral("Choose"));
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
    EXPECT_EQ(dialog->nameFilters(), QStringList{ProjectLogo::nameFilter()});
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    // The picture is 800 by 400, and the logo checked below is 160 by 80: both sides divided by
    // five, so the shape is kept.
    dialog->selectFile(saveImage(QStringLiteral("photo.jpg"), twoTone({800, 400})));
    clickChoose(dialog);

    ASSERT_TRUE(form->logo());
    EXPECT_EQ(QImage::fromData(*form->logo()).size(), QSize(160, 80));
    EXPECT_EQ(form->icon(), QString());
    EXPECT_EQ(field()->text(), QString());
    EXPECT_TRUE(marked().isEmpty());
    EXPECT_EQ(button(QStringLiteral("chooseLogo"))->text(), QStringLiteral("Replace Logo\u2026"));
    EXPECT_TRUE(part(QStringLiteral("preview"))->property("logo").toBool());
    // Copied before the save, which closes the form and takes its logo with it.
    const QByteArray chosen = *form->logo();
    QTest::mouseClick(button(QStringLiteral("save")), Qt::LeftButton);
    ASSERT_EQ(store().committed().projects.size(), 1);
    EXPECT_EQ(store().committed().projects[0].logo, chosen);
    EXPECT_EQ(store().committed().projects[0].emoji, std::nullopt);

    // Clicking an emoji afterwards drops the logo.
    openForm(store().committed().projects[0].id);
    // A form opens on Favorites, which holds the rocket, so no group has to be chosen first.
    clickEmoji(rocket);
    EXPECT_EQ(form->logo(), std::nullopt);
    EXPECT_EQ(form->icon(), rocket);
}

TEST_F(IconChooserTest, CancellingTheDialogChangesNothing)
{
    openForm(std::nullopt, rocket);
    QTest::mouseClick(button(QStringLiteral("chooseLogo")), Qt::LeftButton);
    QFileDialog *dialog = logoDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->reject();
    // The rejected dialog may be deleted a little later, so this waits until it is no longer a
    // child of the form.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !form->findChild<QFileDialog *>(); }));
    EXPECT_EQ(form->icon(), rocket);
    EXPECT_EQ(form->logo(), std::nullopt);
    EXPECT_EQ(form->imageError(), std::nullopt);
    EXPECT_EQ(form->findChild<Alert *>(), nullptr);
}

TEST_F(IconChooserTest, UnreadableFileShowsTheAlertUntilOK)
{
    const QUuid id = addProjects({QStringLiteral("Studio")})[0];
    const QByteArray logo = logoBytes();
    store().configureProject(id, QStringLiteral("Studio"), std::nullopt, false, QStringLiteral("Yellow"), logo);
    openForm(id);
    // The name fits a picture but the bytes are plain text, so the failure comes from decoding and
    // not from the file's name.
    pickFile(writeTemp(QStringLiteral("x.png"), "hello"));
    Alert *alert = logoAlert();
    ASSERT_NE(alert, nullptr);
    const QString unreadable = ProjectLogo::description(ProjectLogo::LogoError::unreadable);
    EXPECT_EQ(alert->windowTitle(), QStringLiteral("Could not open logo"));
    EXPECT_EQ(alert->title(), QStringLiteral("Could not open logo"));
    EXPECT_EQ(alert->message(), unreadable);
    EXPECT_EQ(alert->windowModality(), Qt::WindowModal);
    EXPECT_EQ(form->imageError(), unreadable);
    // A failed pick leaves the earlier logo in place and doesn't fall back to an emoji.
    EXPECT_EQ(form->logo(), logo);
    EXPECT_EQ(form->icon(), QString());
    ASSERT_EQ(alert->buttons().size(), 1);
    EXPECT_EQ(alert->buttons()[0]->text().remove(QLatin1Char('&')), QStringLiteral("OK"));
    saveScreenshots(alert, QStringLiteral("project-form"), QStringLiteral("alert"));

    QTest::mouseClick(alert->buttons()[0], Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([this] { return !form->findChild<Alert *>(); }));
    EXPECT_EQ(form->imageError(), std::nullopt);
    EXPECT_EQ(form->logo(), logo);

    // Closing the alert another way clears the error too.
    pickFile(writeTemp(QStringLiteral("y.heic"), "not really"));
    alert = logoAlert();
    ASSERT_NE(alert, nullptr);
    // Escape bypasses the OK button, so the error has to be cleared by the closing itself and not
    // by that button's click.
    QTest::keyClick(alert, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([this] { return !form->findChild<Alert *>(); }));
    EXPECT_EQ(form->imageError(), std::nullopt);
}

} // namespace
