/*
 * Shows blank pages at fixed sizes in light appearance and measures where the logo, title, message
 * and optional action widget end up. Each page is shown and pending events are run before anything
 * is measured, because the layout places the children only then. The last test needs no page and
 * samples the application logo's pixels directly.
 */
#include "blank_page.h"

#include "app_logo.h"
#include "look_fixture.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

class BlankPageTest : public LookTest {};

const QString longMessage = QStringLiteral(
    "Projects keep their task lists, ideas and the time you spend on them. Create one to begin, or bring back a "
    "project from Recently Deleted if you removed it by mistake. Everything stays on this computer.");

TEST_F(BlankPageTest, LogoTitleAndMessageCentred)
{
    BlankPage page(QStringLiteral("No Project Selected"), QStringLiteral("Choose a project."));
    page.resize(600, 500);
    page.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(page.titleLabel()->text(), QStringLiteral("No Project Selected"));
    EXPECT_EQ(page.titleLabel()->font().pixelSize(), 22);
    EXPECT_EQ(page.titleLabel()->font().weight(), QFont::Bold);
    EXPECT_EQ(page.logo()->size(), QSize(104, 104));
    EXPECT_EQ(page.actions(), nullptr);

    // Centred both ways in the space given.
    const QRect logo = page.logo()->geometry();
    EXPECT_NEAR(logo.center().x(), page.width() / 2, 1);
    const int top = logo.top();
    // QRect::bottom() is the last row inside the rectangle, so the extra 1 turns a difference into
    // a count of free rows: in a page 500 high, a message ending on row 399 leaves 500 - 399 - 1 =
    // 100.
    const int bottom = page.height() - page.messageLabel()->geometry().bottom() - 1;
    EXPECT_NEAR(top, bottom, 2);
    // 8 between the items, 8 more under the logo.
    EXPECT_EQ(page.titleLabel()->geometry().top() - logo.bottom() - 1, 16);
    EXPECT_EQ(page.messageLabel()->geometry().top() - page.titleLabel()->geometry().bottom() - 1, 8);
    EXPECT_EQ(page.messageLabel()->palette().color(QPalette::WindowText),
              Color::system(SystemColor::secondaryLabel, Appearance::light));
}

TEST_F(BlankPageTest, LongMessageWrapsWithin330AndShowsInFull)
{
    BlankPage page(QStringLiteral("Nothing Here"), longMessage);
    page.resize(700, 600);
    page.show();
    QCoreApplication::processEvents();
    QLabel *message = page.messageLabel();
    EXPECT_LE(message->width(), BlankPage::messageWidth);
    // The lower bound matters as well: a label squeezed far below the limit would pass the check
    // above.
    EXPECT_GE(message->width(), BlankPage::messageWidth - 2);
    // At its actual width the label is at least as tall as its wrapped text needs, so no line is
    // cut off.
    EXPECT_GE(message->height(), message->heightForWidth(message->width()));
    EXPECT_GT(message->height(), 3 * message->fontMetrics().height());
}

TEST_F(BlankPageTest, ActionsBelowTheMessage)
{
    auto *button = new QPushButton(QStringLiteral("New Project"));
    BlankPage page(QStringLiteral("No Projects"), QStringLiteral("Create one."), button);
    page.resize(600, 500);
    page.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(page.actions(), button);
    // The button was made without a parent, so the page must have adopted it.
    EXPECT_EQ(button->parentWidget(), &page);
    // The usual 8 between items plus 14 more above the actions, 22 free rows in all.
    EXPECT_EQ(button->geometry().top() - page.messageLabel()->geometry().bottom() - 1, 8 + 14);
    EXPECT_NEAR(button->geometry().center().x(), page.width() / 2, 1);

    page.setActions(nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(page.actions(), nullptr);
}

TEST_F(BlankPageTest, AppLogoArt)
{
    const QImage image = AppLogo::image(128);
    EXPECT_EQ(qAlpha(image.pixel(64, 20)), 255);  // the tile
    EXPECT_EQ(qAlpha(image.pixel(1, 1)), 0);      // rounded corner
    // The tolerance is 10 instead of the default 2, so the sampled pixel need only be close to
    // pure white.
    EXPECT_TRUE(colorNear(image.pixelColor(55, 75), Qt::white, 10)); // the tick
    const QList<QSize> sizes = AppLogo::icon().availableSizes();
    EXPECT_TRUE(sizes.contains(QSize(16, 16)));
    EXPECT_TRUE(sizes.contains(QSize(512, 512)));
}

} // namespace
