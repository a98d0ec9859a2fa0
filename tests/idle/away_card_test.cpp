/*
 * Exercises the card that tells the user about time away and offers what to do with it. Each test
 * builds a card on the fixture's store, makes absences through that store, and then reads the
 * card's labels or clicks its buttons. The card is made before the absence, so the checks also
 * show that it follows store changes by itself. Every test begins with a timer for Garden running
 * since 9:00.
 */
#include "away_card.h"

#include "away_fixture.h"
#include "date_text.h"
#include "screenshots.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

// The label helpers search by object name on each call, so they need makeCard() to have run first.
class AwayCardTest : public AwayTest {
protected:
    QString headline() const { return card->findChild<QLabel *>(QStringLiteral("awayHeadline"))->text(); }
    QString detail() const { return card->findChild<QLabel *>(QStringLiteral("awayDetail"))->text(); }

    void makeCard()
    {
        card = std::make_unique<AwayCard>(&store());
        card->setFixedWidth(298);
        card->show();
    }

    // As a member of the derived class it is destroyed before the members of the base fixtures.
    std::unique_ptr<AwayCard> card;
};

TEST_F(AwayCardTest, SingleAbsenceWithItsTimes)
{
    makeCard();
    EXPECT_FALSE(card->showsAbsence());
    absence(at(9, 10), at(9, 40));
    EXPECT_TRUE(card->showsAbsence());
    EXPECT_EQ(headline(), QStringLiteral("You were away for 30 min"));
    // The locale's short time style, as ICU writes it: a narrow no-break space before AM.
    EXPECT_EQ(DateText::shortTime(at(9, 10), store().timeZone()), QStringLiteral("9:10\u202FAM"));
    EXPECT_EQ(detail(), QStringLiteral("9:10\u202FAM to 9:40\u202FAM was not counted for Garden."));
    EXPECT_EQ(card->findChild<QWidget *>(QStringLiteral("awaySymbol"))->property("symbol").toString(),
              QStringLiteral("cup.and.saucer.fill"));
    EXPECT_EQ(button(card.get(), "stopTimer")->toolTip(), QStringLiteral("Stop now without counting the time away"));
    EXPECT_EQ(button(card.get(), "countIt")->toolTip(), QStringLiteral("Add the time away to this session"));
    EXPECT_EQ(button(card.get(), "leaveOut")->toolTip(), QStringLiteral("Keep working without the time away"));
    EXPECT_EQ(button(card.get(), "stopTimer")->text(), QStringLiteral("Stop Timer"));
    EXPECT_EQ(button(card.get(), "countIt")->text(), QStringLiteral("Count It"));
    EXPECT_EQ(button(card.get(), "leaveOut")->text(), QStringLiteral("Leave Out"));
}

TEST_F(AwayCardTest, SecondAbsenceAddsUp)
{
    makeCard();
    absence(at(9, 10), at(9, 40));
    absence(at(10, 0), at(11, 5));
    // 30 min plus 65 min; the 20 minutes worked between 9:40 and 10:00 are not part of the sum.
    EXPECT_EQ(headline(), QStringLiteral("You were away for 1 hr 35 min"));
    EXPECT_EQ(detail(), QStringLiteral("That adds up several absences. None of it was counted for Garden."));
    saveScreenshots(card.get(), QStringLiteral("away-card"), QStringLiteral("several"));
}

TEST_F(AwayCardTest, NameOfTodayAndOfAProjectThatIsGone)
{
    // Takes the place of the fixture's Garden session, so the card has to name Today.
    store().startTimer(Store::todayID);
    makeCard();
    absence(at(9, 10), at(9, 40));
    EXPECT_EQ(detail(), QStringLiteral("9:10\u202FAM to 9:40\u202FAM was not counted for Today."));

    Store::Library library = store().committed();
    // A fresh id matches no project, as if the project had been deleted under a running session.
    // The edit is made on a copy and takes effect with the commit, after which the existing card
    // must show the new wording.
    library.session->projectID = QUuid::createUuid();
    ASSERT_TRUE(StoreTestAccess::commit(store(), library));
    EXPECT_EQ(detail(), QStringLiteral("9:10\u202FAM to 9:40\u202FAM was not counted for your project."));
}

TEST_F(AwayCardTest, EachButtonDoesItsOperation)
{
    // Running 9:00 to 9:10, away until 9:40, the choice made at 9:41.
    struct Case {
        const char *button;
        bool sessionLeft;
        Seconds elapsed; // of the session at 9:41, or of the logged session
    };
    // At 9:41 the session spans 41 min = 2460 s. Without the 30 min away, 11 min = 660 s remain,
    // whether the session goes on or is logged.
    const Case cases[] = {
        {"countIt", true, 2460},
        {"leaveOut", true, 660},
        {"stopTimer", false, 660},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.button);
        // Each pass turns the shared clock back to 9:00 and starts a new session, so the figures
        // are the same for every button.
        now = at(9, 0);
        store().startTimer(garden);
        makeCard();
        absence(at(9, 10), at(9, 40));
        now = at(9, 41);
        QTest::mouseClick(button(card.get(), c.button), Qt::LeftButton);
        EXPECT_FALSE(store().awayPeriod());
        EXPECT_FALSE(card->showsAbsence());
        EXPECT_EQ(store().activeProjectID().has_value(), c.sessionLeft);
        if (c.sessionLeft) {
            EXPECT_DOUBLE_EQ(store().sessionElapsed(now), c.elapsed);
            store().stopTimer();
        } else {
            ASSERT_FALSE(store().committed().projects.constFirst().sessions.isEmpty());
            // The earlier passes logged sessions through stopTimer() as well, so the one to check
            // is the last.
            EXPECT_DOUBLE_EQ(store().committed().projects.constFirst().sessions.constLast().seconds, c.elapsed);
        }
    }
}

} // namespace
