/*
 * Runs the project form through creating, editing and cancelling, and compares what it shows with
 * what the store then holds. Tests put projects straight into the store, open the form, type or
 * click, and read back the committed library and the undo label. The form keeps its edits to
 * itself until Save, while its name check follows the library as it changes. Closing deletes the
 * sheet, so tests that need it gone wait for closed() first.
 */
#include "project_form.h"

#include "alert.h"
#include "elided_label.h"
#include "long_names.h"
#include "look.h"
#include "defaults.h"
#include "form_fixture.h"
#include "icon_chooser.h"
#include "look_fixture.h"
#include "route.h"
#include "screenshots.h"
#include "store.h"

#include <QApplication>
#include <QBuffer>
#include <QPainter>
#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QString rocket = QStringLiteral("\U0001F680");
const QString garden = QStringLiteral("Garden");

class ProjectFormTest : public FormTest {
protected:
    // The symbol is a property of the swatch, which must exist under this name. It is empty for a
    // swatch that shows none.
    QString symbolOf(const QString &paper) const
    {
        return part(QStringLiteral("swatch:") + paper)->property("symbol").toString();
    }
    // The label exists even when there is no warning, so its visibility is what counts.
    bool warningShown() const { return part(QStringLiteral("warning"))->isVisible(); }
    QPushButton *saveButton() const { return button(QStringLiteral("save")); }
};

// A new project starts with the suggested icon, the Default background and a blank name, which
// keeps Create disabled. The completed box is absent, as it belongs to editing.
TEST_F(ProjectFormTest, NewProjectOpensWithTheSuggestionAndNoName)
{
    openForm(std::nullopt, rocket);
    EXPECT_EQ(form->findChild<QLabel *>(QStringLiteral("title"))->text(), QStringLiteral("New Project"));
    EXPECT_EQ(form->windowType(), Qt::Sheet);
    EXPECT_EQ(form->windowModality(), Qt::WindowModal);
    EXPECT_EQ(form->width(), ProjectForm::sheetWidth);
    EXPECT_EQ(QApplication::focusWidget(), nameField());
    EXPECT_EQ(nameField()->placeholderText(), QStringLiteral("Project name"));
    EXPECT_EQ(previewText(), rocket);
    EXPECT_EQ(form->icon(), rocket);
    EXPECT_EQ(form->findChild<QLabel *>(QStringLiteral("paperName"))->text(), QStringLiteral("Default"));
    EXPECT_EQ(symbolOf(QStringLiteral("Default")), QStringLiteral("checkmark"));
    EXPECT_EQ(symbolOf(QStringLiteral("Blue")), QString());
    EXPECT_EQ(form->findChild<QCheckBox *>(QStringLiteral("completed")), nullptr);
    EXPECT_EQ(saveButton()->text(), QStringLiteral("Create"));
    EXPECT_FALSE(saveButton()->isEnabled());
    EXPECT_EQ(button(QStringLiteral("cancel"))->text(), QStringLiteral("Cancel"));
    // Only the default button takes Return.
    for (QPushButton *b : form->findChildren<QPushButton *>()) {
        SCOPED_TRACE(b->objectName().toStdString());
        EXPECT_EQ(b->isDefault(), b == saveButton());
        // In a Qt dialog a focused autoDefault button takes Return from the default one, so the
        // other buttons must have it off.
        EXPECT_FALSE(b->autoDefault() && b != saveButton());
    }

    QTest::mouseClick(button(QStringLiteral("swatch:Blue")), Qt::LeftButton);
    EXPECT_EQ(form->paper(), QStringLiteral("Blue"));
    // The Default swatch shows "nosign" when it isn't chosen, where the other swatches show
    // nothing.
    EXPECT_EQ(symbolOf(QStringLiteral("Default")), QStringLiteral("nosign"));
    EXPECT_EQ(symbolOf(QStringLiteral("Blue")), QStringLiteral("checkmark"));
    EXPECT_EQ(form->findChild<QLabel *>(QStringLiteral("paperName"))->text(), QStringLiteral("Blue"));
    EXPECT_EQ(QApplication::focusWidget(), nameField()); // a click on a swatch leaves the name focused
    QTest::mouseClick(button(QStringLiteral("swatch:Default")), Qt::LeftButton);
    EXPECT_EQ(symbolOf(QStringLiteral("Default")), QStringLiteral("checkmark"));

    typeName(QStringLiteral("Garden"));
    EXPECT_TRUE(saveButton()->isEnabled());
    saveScreenshots(form, QStringLiteral("project-form"), QStringLiteral("new"));
}

// Names are compared trimmed and without regard to case, and a project doesn't clash with itself.
// So " garden " clashes with Garden for a new project, while Garden may be retyped as "garden". A
// blank name disables Save without a warning.
TEST_F(ProjectFormTest, NameIsCheckedAgainstTheOtherProjectsAsTyped)
{
    const QList<QUuid> ids = addProjects({garden, QStringLiteral("Taxes")});
    struct Case {
        std::optional<int> editing; // index into ids
        QString typed;
        bool enabled;
        bool warning;
    };
    const Case cases[] = {
        {std::nullopt, QStringLiteral("   "), false, false},
        {std::nullopt, QStringLiteral(""), false, false},
        {std::nullopt, QStringLiteral(" garden "), false, true},
        {std::nullopt, QStringLiteral("GARDEN"), false, true},
        {std::nullopt, QStringLiteral("Gardens"), true, false},
        {0, QStringLiteral("garden"), true, false},   // its own name
        {0, QStringLiteral("taxes "), false, true},   // another's
        {1, QStringLiteral("\tTaxes"), true, false},
        {0, QStringLiteral("  "), false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // No index means a new project; otherwise the index picks the project being edited.
        openForm(c.editing ? std::optional<QUuid>(ids[*c.editing]) : std::nullopt);
        typeName(c.typed);
        EXPECT_EQ(saveButton()->isEnabled(), c.enabled);
        EXPECT_EQ(warningShown(), c.warning);
        if (c.warning) {
            EXPECT_EQ(form->findChild<QLabel *>(QStringLiteral("warning"))->text(),
                      QStringLiteral("A project with this name already exists. It may be among your completed ones."));
        }
        // Deleted at once, so that the next case starts with a fresh sheet.
        delete form;
    }
}

TEST_F(ProjectFormTest, WarningFollowsTheLibraryWhileOpen)
{
    openForm(std::nullopt);
    typeName(QStringLiteral("Roses"));
    EXPECT_TRUE(saveButton()->isEnabled());
    const int before = form->height();
    // "roses" arrives from outside the form and clashes with the typed "Roses". No key is pressed
    // afterwards, so the form has to hear of the change from the store.
    store().addProject(QStringLiteral("roses"));
    EXPECT_TRUE(warningShown());
    EXPECT_FALSE(saveButton()->isEnabled());
    EXPECT_GT(form->height(), before); // the sheet makes room for the warning
    EXPECT_EQ(form->width(), ProjectForm::sheetWidth);
    saveScreenshots(form, QStringLiteral("project-form"), QStringLiteral("warning"));
}

// Blank names give "A". Otherwise the first whole character counts, in upper case: "e" with a
// combining accent keeps the accent, and the runner, which has no case, stays in one piece.
TEST_F(ProjectFormTest, InitialIsTheTrimmedNamesFirstCharacter)
{
    const std::pair<QString, QString> cases[] = {
        {QString(), QStringLiteral("A")},
        {QStringLiteral("  \n "), QStringLiteral("A")},
        {QStringLiteral("  \u00e9clair"), QStringLiteral("\u00c9")},
        {QStringLiteral("e\u0301t\u00e9"), QStringLiteral("E\u0301")},
        {QStringLiteral("\U0001F3C3\u200D\u2640\uFE0F run"), QStringLiteral("\U0001F3C3\u200D\u2640\uFE0F")},
        {QStringLiteral("zoo"), QStringLiteral("Z")},
    };
    for (const auto &[name, initial] : cases)
        EXPECT_EQ(ProjectForm::initial(name), initial) << name.toStdString();

    // With an empty icon the preview falls back to the initial, which makes it visible here.
    openForm(std::nullopt, QString());
    EXPECT_EQ(previewText(), QStringLiteral("A"));
    typeName(QStringLiteral("  \u00e9clair"));
    EXPECT_EQ(previewText(), QStringLiteral("\u00c9"));
    QTest::mouseClick(saveButton(), Qt::LeftButton);
    ASSERT_EQ(store().committed().projects.size(), 1);
    // The stored name is trimmed but keeps the case as typed; the capital belongs to the initial
    // alone.
    EXPECT_EQ(store().committed().projects[0].name, QStringLiteral("\u00e9clair"));
    EXPECT_EQ(store().committed().projects[0].emoji, std::nullopt);
}

TEST_F(ProjectFormTest, UseInitialAndDefaultStoreNoEmojiAndNoBackground)
{
    const QUuid id = addProjects({garden})[0];
    // Starts with both an emoji and a background, so that clearing them is a real change.
    store().configureProject(id, garden, rocket, false, QStringLiteral("Mint"));
    openForm(id);
    EXPECT_EQ(form->findChild<QLabel *>(QStringLiteral("title"))->text(), QStringLiteral("Project Settings"));
    EXPECT_EQ(saveButton()->text(), QStringLiteral("Save"));
    EXPECT_TRUE(saveButton()->isEnabled());
    EXPECT_EQ(form->paper(), QStringLiteral("Mint"));
    EXPECT_EQ(part(QStringLiteral("card"))->property("paper").toString(), QStringLiteral("Mint"));
    EXPECT_EQ(previewText(), rocket);

    QTest::mouseClick(button(QStringLiteral("useInitial")), Qt::LeftButton);
    EXPECT_EQ(previewText(), QStringLiteral("G"));
    QTest::mouseClick(button(QStringLiteral("swatch:Default")), Qt::LeftButton);
    // Default means no paper at all, so the property is unset and doesn't hold the word "Default".
    EXPECT_FALSE(part(QStringLiteral("card"))->property("paper").isValid());
    QTest::mouseClick(saveButton(), Qt::LeftButton);
    EXPECT_TRUE(closed());
    EXPECT_EQ(project(id)->emoji, std::nullopt);
    EXPECT_EQ(project(id)->background, std::nullopt);
    EXPECT_EQ(store().undoLabel(), QStringLiteral("Edit Project"));
}

// Runs twice: first the timer is on the project being completed, then on the other one. Completing
// stops the timer and logs the time in the first case and must leave it running in the second.
TEST_F(ProjectFormTest, CompletingTheRunningProjectLogsItsSessionFirst)
{
    const QList<QUuid> ids = addProjects({garden, QStringLiteral("Taxes")});
    for (const QUuid running : ids) {
        SCOPED_TRACE(running.toString().toStdString());
        store().startTimer(running);
        // Moves the tests' clock on by ten minutes, which is the 600 seconds expected in the
        // logged session.
        now += 600;
        // Counted anew in each round, because the session logged in the first round is still there
        // in the second.
        const qsizetype sessions = project(ids[0])->sessions.size();
        openForm(ids[0]);
        auto *completed = form->findChild<QCheckBox *>(QStringLiteral("completed"));
        ASSERT_NE(completed, nullptr);
        EXPECT_EQ(completed->text(), QStringLiteral("Completed project"));
        EXPECT_EQ(completed->toolTip(), QStringLiteral("Stop tracking time and hide this project from the menu bar."));
        // Aims at the box near the left edge. The widget may be wider than its label, and a click
        // in the empty part wouldn't toggle it.
        QTest::mouseClick(completed, Qt::LeftButton, {}, QPoint(8, completed->height() / 2));
        EXPECT_TRUE(completed->isChecked());
        QTest::mouseClick(saveButton(), Qt::LeftButton);
        EXPECT_TRUE(project(ids[0])->isCompleted);
        if (running == ids[0]) {
            EXPECT_EQ(store().activeProjectID(), std::nullopt);
            ASSERT_EQ(project(ids[0])->sessions.size(), sessions + 1);
            EXPECT_EQ(project(ids[0])->sessions.last().seconds, 600);
        } else {
            EXPECT_EQ(store().activeProjectID(), running);
            EXPECT_EQ(project(ids[0])->sessions.size(), sessions);
        }
        // Resets for the next round: the other project's timer is stopped and the edited one is no
        // longer completed.
        store().stopTimer();
        store().configureProject(ids[0], garden, std::nullopt, false, std::nullopt);
    }
}

// The callback passed to the form selects the new project after Create. Renaming an existing one
// leaves the route where it was.
TEST_F(ProjectFormTest, CreateSelectsTheNewProjectAndSaveDoesNot)
{
    Route route(defaults.get());
    const QUuid existing = addProjects({garden})[0];
    route.select(existing);

    openForm(existing, rocket, [&route](QUuid id) { route.select(id); });
    typeName(QStringLiteral("Garden Beds"));
    QTest::mouseClick(saveButton(), Qt::LeftButton);
    EXPECT_EQ(route.project(), existing);
    EXPECT_EQ(project(existing)->name, QStringLiteral("Garden Beds"));

    // Leaves the project page first, so the later check for that page proves that creating went
    // back to it.
    route.setPage(Route::Page::today);
    openForm(std::nullopt, rocket, [&route](QUuid id) { route.select(id); });
    typeName(QStringLiteral(" Roses "));
    QTest::mouseClick(button(QStringLiteral("swatch:Peach")), Qt::LeftButton);
    QTest::mouseClick(saveButton(), Qt::LeftButton);
    EXPECT_TRUE(closed());
    ASSERT_EQ(store().committed().projects.size(), 2);
    // A copy: undo replaces the library the reference would point into.
    const Project created = store().committed().projects.last();
    EXPECT_EQ(created.name, QStringLiteral("Roses"));
    EXPECT_EQ(created.emoji, rocket);
    EXPECT_EQ(created.background, QStringLiteral("Peach"));
    EXPECT_EQ(created.lists.size(), 1);
    EXPECT_EQ(route.project(), created.id);
    EXPECT_EQ(route.page(), Route::Page::project);

    // Two steps of history: the edit, then the project itself.
    EXPECT_EQ(store().undoLabel(), QStringLiteral("Edit Project"));
    store().undo();
    // The first undo takes back the emoji and background but leaves the project, which the lines
    // below dereference.
    ASSERT_NE(project(created.id), nullptr);
    EXPECT_EQ(project(created.id)->emoji, std::nullopt);
    EXPECT_EQ(project(created.id)->background, std::nullopt);
    EXPECT_EQ(store().undoLabel(), QStringLiteral("New Project"));
    store().undo();
    EXPECT_EQ(project(created.id), nullptr);
}

// Four ways out, each tried on a new and on an existing project, make eight rounds. None may
// change the projects or add an undo step.
TEST_F(ProjectFormTest, CancelEscapeAndBlankReturnChangeNothing)
{
    const QUuid id = addProjects({garden})[0];
    // A copy taken before the rounds, so it stays as it was whatever the store does.
    const Store::Library before = store().committed();
    const std::optional<QString> label = store().undoLabel();
    enum class Way { cancel, escape, blankReturn, closeWindow };
    for (const Way way : {Way::cancel, Way::escape, Way::blankReturn, Way::closeWindow}) {
        for (const std::optional<QUuid> editing : {std::optional<QUuid>(), std::optional<QUuid>(id)}) {
            SCOPED_TRACE(int(way));
            openForm(editing);
            // Background and icon are changed as well as the name, so a leak of any of the three
            // would show.
            QTest::mouseClick(button(QStringLiteral("swatch:Pink")), Qt::LeftButton);
            QTest::mouseClick(button(QStringLiteral("useInitial")), Qt::LeftButton);
            switch (way) {
            case Way::cancel:
                typeName(QStringLiteral("Orchard"));
                QTest::mouseClick(button(QStringLiteral("cancel")), Qt::LeftButton);
                break;
            case Way::escape:
                typeName(QStringLiteral("Orchard"));
                QTest::keyClick(nameField(), Qt::Key_Escape);
                break;
            case Way::blankReturn:
                // A blank name disables Save, so Return has no button to press and the sheet has
                // to stay open.
                typeName(QStringLiteral("  "));
                QTest::keyClick(nameField(), Qt::Key_Return);
                break;
            case Way::closeWindow:
                typeName(QStringLiteral("Orchard"));
                form->close();
                break;
            }
            if (way == Way::blankReturn)
                EXPECT_TRUE(form->isVisible()); // the sheet stays
            else
                EXPECT_TRUE(closed());
            EXPECT_EQ(store().committed().projects, before.projects);
            EXPECT_EQ(store().undoLabel(), label);
            // After a blank Return the sheet is still open and has to go; in the other rounds it
            // has closed and the pointer is null.
            delete form;
        }
    }
}

TEST_F(ProjectFormTest, ReturnSavesWhileEnabled)
{
    openForm(std::nullopt);
    typeName(QStringLiteral("Orchard"));
    QTest::mouseClick(button(QStringLiteral("swatch:Slate")), Qt::LeftButton);
    // Return in the name field presses the default button, so it saves just as a click on Create
    // would.
    QTest::keyClick(nameField(), Qt::Key_Return);
    EXPECT_TRUE(closed());
    ASSERT_EQ(store().committed().projects.size(), 1);
    EXPECT_EQ(store().committed().projects[0].background, QStringLiteral("Slate"));
}

TEST_F(ProjectFormTest, CtrlZUndoesTheNameTypingNotTheStore)
{
    addProjects({garden});
    openForm(std::nullopt);
    QTest::keyClicks(nameField(), QStringLiteral("Orchard"));
    // The letters were typed in one run, which a line edit undoes as one step, so a single Ctrl+Z
    // empties the field.
    QTest::keyClick(nameField(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(nameField()->text(), QString());
    // Had the shortcut reached the store, it would have undone the adding of Garden and left no
    // project.
    EXPECT_EQ(store().committed().projects.size(), 1);
    EXPECT_EQ(store().undoLabel(), QStringLiteral("New Project"));
}

TEST_F(ProjectFormTest, PresentOpensAnExistingOrANewProject)
{
    const QUuid id = addProjects({garden})[0];
    openForm(id);
    EXPECT_EQ(form->projectID(), id);
    EXPECT_EQ(nameField()->text(), garden);
    // Deletion on close is what turns the form pointer null, and closed() depends on it.
    EXPECT_TRUE(form->testAttribute(Qt::WA_DeleteOnClose));
    form->reject();
    EXPECT_TRUE(closed());

    // An id the library no longer holds opens a new project.
    openForm(QUuid::createUuid(), QStringLiteral("\U0001F331"));
    EXPECT_EQ(form->projectID(), std::nullopt);
    EXPECT_EQ(form->icon(), QStringLiteral("\U0001F331"));
    EXPECT_EQ(nameField()->text(), QString());
}

// Opens a completed project that has a logo and a background, so the preview, the logo button and
// the completed box must each show the stored state.
TEST_F(ProjectFormTest, EditedProjectWithLogoAndSwitch)
{
    const QUuid id = addProjects({QStringLiteral("Studio")})[0];
    QImage logo(96, 96, QImage::Format_ARGB32);
    // A new image holds undefined pixels, so it is cleared first; the corners outside the circle
    // stay transparent.
    logo.fill(Qt::transparent);
    {
        // The painter lives in its own block so that it is finished with the image before the
        // image is encoded below.
        QPainter p(&logo);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(230, 110, 40));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(8, 8, 80, 80));
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(34, 34, 28, 28));
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    logo.save(&buffer, "PNG");
    // The fourth argument, true, marks the project as completed, which the box has to reflect.
    store().configureProject(id, QStringLiteral("Studio"), std::nullopt, true, QStringLiteral("Lavender"), png);
    openForm(id);
    EXPECT_TRUE(part(QStringLiteral("preview"))->property("logo").toBool());
    EXPECT_EQ(button(QStringLiteral("chooseLogo"))->text(), QStringLiteral("Replace Logo\u2026"));
    EXPECT_TRUE(form->findChild<QCheckBox *>(QStringLiteral("completed"))->isChecked());
    saveScreenshots(form, QStringLiteral("project-form"), QStringLiteral("edit-logo"));
}

} // namespace

// A long name is shortened on screen while the field isn't focused, but its text stays whole, so a
// save wouldn't cut the stored name. The field and Save must still fit in the sheet.
TEST_F(ProjectFormTest, LongNamesElideInTheNameFieldWithoutFocus)
{
    for (const QString &name : longNames()) {
        SCOPED_TRACE(name.toStdString());
        const QUuid id = addProjects({name})[0];
        openForm(id);
        // Takes the focus away from the name, which has it on opening; then the pending events are
        // handled before the field is examined.
        button(QStringLiteral("cancel"))->setFocus();
        QCoreApplication::processEvents();
        auto *field = qobject_cast<ElidedLineEdit *>(nameField());
        ASSERT_TRUE(field);
        // Compared with the name as stored, not as passed in, in case the two differ.
        EXPECT_EQ(field->text(), project(id)->name);
        EXPECT_TRUE(field->isElided());
        EXPECT_EQ(field->toolTip(), Look::plainToolTip(field->text()));
        // Maps the field's right edge into the form's coordinates, where it may not lie beyond the
        // form's width.
        EXPECT_LE(field->mapTo(form, QPoint(field->width(), 0)).x(), form->width());
        EXPECT_TRUE(button(QStringLiteral("save"))->isVisible());
        button(QStringLiteral("cancel"))->click();
        // The next round opens another sheet into the same pointer, so this one has to be gone
        // first.
        ASSERT_TRUE(closed());
    }
}

