/*
 * Drives the project form through the workspace, once to create the first project in an empty
 * library and once to open a completed project and cancel. Each test builds and shows the
 * workspace, calls edit, waits for the form to appear, then presses a button found by its object
 * name. The results are read from three places: the workspace's editing state, the route's
 * selection and the store's committed library.
 */
#include "workspace.h"

#include "project_form.h"
#include "workspace_fixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

// The project form as the main window presents it.
class WorkspaceEditTest : public WorkspaceTest {
protected:
    // The workspace over the projects, shown and exposed.
    Workspace &make(QList<Project> projects)
    {
        WorkspaceTest::make(std::move(projects));
        workspace->show();
        // A failed expectation is recorded but does not stop the test, so the reference is
        // returned either way.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(workspace.get()));
        return *workspace;
    }
    ProjectForm *sheet()
    {
        ProjectForm *form = nullptr;
        (void)QTest::qWaitFor([&] {
            // Looked up afresh on each poll, since the form may not exist yet when waiting starts.
            // After a timeout the last result is returned: null if there is no form, or the form
            // even if it is still hidden.
            form = workspace->findChild<ProjectForm *>();
            return form && form->isVisible();
        });
        return form;
    }
};

TEST_F(WorkspaceEditTest, NewProjectSheetCreatesAndSelects)
{
    Workspace &w = make({});
    w.edit(std::nullopt);
    ProjectForm *form = sheet();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->windowModality(), Qt::WindowModal);
    // No id marks the form as one for a new project.
    EXPECT_EQ(form->projectID(), std::nullopt);
    EXPECT_EQ(form->icon(), QStringLiteral("\U0001F680"));
    EXPECT_TRUE(w.editing());

    // Asking again while the sheet is open presents no second one.
    w.edit(std::nullopt);
    EXPECT_EQ(workspace->findChildren<ProjectForm *>().size(), 1);

    auto *name = form->findChild<QLineEdit *>(QStringLiteral("name"));
    name->setFocus();
    QTest::keyClicks(name, QStringLiteral("Garden"));
    QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("save")), Qt::LeftButton);
    EXPECT_FALSE(w.editing());
    ASSERT_EQ(store().committed().projects.size(), 1);
    // The suggested emoji is saved although the test picked none, only a name.
    EXPECT_EQ(store().committed().projects[0].emoji, QStringLiteral("\U0001F680"));
    EXPECT_EQ(route->project(), store().committed().projects[0].id);
    EXPECT_EQ(w.project()->name, QStringLiteral("Garden"));
}

TEST_F(WorkspaceEditTest, EditingSheetOpensTheProjectAndCancelEndsEditing)
{
    Project garden = makeProject(QStringLiteral("Garden"), {makeList(QStringLiteral("Beds"))});
    Project home = makeProject(QStringLiteral("Home"), {makeList(QStringLiteral("Rooms"))});
    // Home is completed and not the selected project, so the form has to take its state from the
    // id passed to edit rather than from the route.
    home.isCompleted = true;
    Workspace &w = make({garden, home});
    route->select(garden.id);
    w.edit(home.id);
    ProjectForm *form = sheet();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->projectID(), home.id);
    EXPECT_TRUE(form->completed());
    EXPECT_EQ(w.renameID(), home.id);
    QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("cancel")), Qt::LeftButton);
    EXPECT_FALSE(w.editing());
    // Opening the form on Home and cancelling leaves the selection on Garden.
    EXPECT_EQ(route->project(), garden.id);
}

} // namespace
