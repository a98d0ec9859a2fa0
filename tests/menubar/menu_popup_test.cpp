/*
 * Drives a popup around a menu panel through activations, clicks and key presses. Activating
 * toggles it, with an icon rectangle, a cursor point or neither as the anchor. Closing drops the
 * page that was shown, so the next opening starts at the list. The second test has the panel's
 * callbacks record the popup's state at the moment they run.
 */
#include "panel_fixture.h"

#include "menu_popup.h"

#include <QPushButton>
#include <QTest>

class MenuPopupTest : public PanelTest {};

TEST_F(MenuPopupTest, ActivationOpensAndASecondCloses)
{
    Store::Library library;
    library.projects = {project(QStringLiteral("Garden"), 1, 1)};
    makePanel(library);
    // The fixture gives up ownership here, so its unique_ptr won't also delete the panel handed to
    // the popup.
    MenuPanel *p = panel.release();
    MenuPopup popup(p);
    EXPECT_FALSE(popup.isOpen());
    popup.activate(QRect(600, 0, 24, 24), std::nullopt);
    ASSERT_TRUE(popup.isOpen());
    EXPECT_TRUE(p->isVisible());
    EXPECT_GE(popup.window()->y(), 0);
    popup.activate(QRect(600, 0, 24, 24), std::nullopt);
    EXPECT_FALSE(popup.isOpen());

    // Opened on a page, closed, opened again: the list.
    popup.activate(std::nullopt, QPoint(100, 100));
    QTest::mouseClick(p->row(library.projects[0].id)->openButton(), Qt::LeftButton);
    ASSERT_TRUE(p->shownPage());
    popup.close();
    popup.activate(std::nullopt, std::nullopt);
    EXPECT_FALSE(p->shownPage());

    // Esc on a page goes back, on the list it closes.
    QTest::mouseClick(p->row(library.projects[0].id)->openButton(), Qt::LeftButton);
    QTest::keyClick(p, Qt::Key_Escape);
    EXPECT_TRUE(popup.isOpen());
    EXPECT_FALSE(p->shownPage());
    QTest::keyClick(p, Qt::Key_Escape);
    EXPECT_FALSE(popup.isOpen());
}

TEST_F(MenuPopupTest, OpenButtonsCloseThePopupBeforeTheMainWindowShows)
{
    Store::Library library;
    library.projects = {project(QStringLiteral("Garden"), 1, 1)};
    Store &s = openWith(library);
    // The panel must exist before the popup, so its callbacks capture this pointer by reference;
    // it has to be set before a button is clicked.
    MenuPopup *popup = nullptr;
    QStringList seen;
    auto *p = new MenuPanel(
        s, *defaults, [&](QUuid) { seen << (popup->isOpen() ? "open" : "closed"); }, [] {},
        [&] { seen << (popup->isOpen() ? "open" : "closed"); });
    MenuPopup owner(p);
    popup = &owner;
    owner.activate(std::nullopt, std::nullopt);
    QTest::mouseClick(p->openMainButton(), Qt::LeftButton);
    owner.activate(std::nullopt, std::nullopt);
    p->setPage(library.projects[0].id);
    QTest::mouseClick(p->openProjectButton(), Qt::LeftButton);
    // One entry per click, main window first, then project.
    EXPECT_EQ(seen, (QStringList{"closed", "closed"}));
}
