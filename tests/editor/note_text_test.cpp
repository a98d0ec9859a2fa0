/*
 * Puts a note field into a shown window and checks how its height follows its text. Each test
 * starts from a fresh window, changes the text through setText or key events, then compares
 * height, scroll bar or signals with what the content calls for. After setText, the height tests
 * run the event loop before they measure.
 */
#include "look_fixture.h"
#include "note_text.h"
#include "undo_commands.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

class NoteTextTest : public LookTest {
protected:
    void SetUp() override
    {
        LookTest::SetUp();
        window.resize(300, 200);
        auto *column = new QVBoxLayout(&window);
        field = new NoteText(&window);
        column->addWidget(field);
        // The stretch takes the window's spare height, so the layout has no need to spread it onto
        // the field.
        column->addStretch(1);
        window.show();
        // A fatal failure in SetUp keeps the test body from running, so nothing is measured in an
        // unexposed window.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    QString lines(int count, bool trailingBreak = false) const
    {
        QStringList list;
        for (int i = 0; i < count; ++i)
            list.append(QStringLiteral("line %1").arg(i + 1));
        return list.join(QLatin1Char('\n')) + (trailingBreak ? QStringLiteral("\n") : QString());
    }

    QWidget window;
    NoteText *field = nullptr;
};

TEST_F(NoteTextTest, GrowsFromOneLineToItsLimitThenScrolls)
{
    EXPECT_EQ(field->height(), NoteText::minimumFieldHeight);
    EXPECT_FALSE(field->showsScroller());
    EXPECT_EQ(field->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

    const double line = QFontMetricsF(field->font()).lineSpacing();
    int previous = field->height();
    int grown = 0;
    for (int n = 2; n <= 12; ++n) {
        SCOPED_TRACE(n);
        field->setText(lines(n));
        QCoreApplication::processEvents();
        // The content height is rounded up before the 6 is added: 40.2 becomes 41 + 6 = 47, unless
        // the limit is lower.
        const int expected = std::min(int(std::ceil(field->contentHeight(field->viewport()->width()))) + 6,
                                      NoteText::maximumFieldHeight);
        EXPECT_EQ(field->height(), expected);
        EXPECT_GE(field->height(), previous);
        if (field->height() > previous)
            ++grown;
        previous = field->height();
        // This compares the unrounded height: a content of 82 makes exactly 88 and needs no
        // scroller, 82.5 does.
        EXPECT_EQ(field->showsScroller(), field->contentHeight(field->viewport()->width()) + 6 > 88);
    }
    // Three or more steps rule out a field that jumps straight from its smallest to its largest
    // height.
    EXPECT_GE(grown, 3);
    EXPECT_EQ(field->height(), NoteText::maximumFieldHeight);
    EXPECT_TRUE(field->showsScroller());
    EXPECT_NE(field->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_GT(field->verticalScrollBar()->maximum(), 0);
    // Checks the test's own premise: twelve lines pass 88 only if the line spacing is above about
    // 6.83.
    EXPECT_GT(12 * line + 6, 88);

    // Lines going away take the scroll bar with them.
    field->setText(lines(2));
    QCoreApplication::processEvents();
    EXPECT_FALSE(field->showsScroller());
    EXPECT_LT(field->height(), NoteText::maximumFieldHeight);
}

TEST_F(NoteTextTest, TrailingLineBreakCountsAsALine)
{
    field->setText(lines(2));
    QCoreApplication::processEvents();
    const int two = field->height();
    field->setText(lines(2, true));
    QCoreApplication::processEvents();
    EXPECT_GT(field->height(), two);
    field->setText(lines(3));
    QCoreApplication::processEvents();
    EXPECT_EQ(field->height(), field->fieldHeight(field->viewport()->width()));
}

TEST_F(NoteTextTest, TypingGrowsTheFieldAndReportsTheText)
{
    QSignalSpy edits(field, &NoteText::textEdited);
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("one"));
    QTest::keyClick(field, Qt::Key_Return);
    QTest::keyClicks(field, QStringLiteral("two"));
    // The last signal carries the whole text, not just the last key, and Return arrives in it as
    // "\n".
    EXPECT_EQ(edits.last().at(0).toString(), QStringLiteral("one\ntwo"));
    EXPECT_GT(field->height(), NoteText::minimumFieldHeight);

    // An outside change is not reported back.
    const qsizetype reported = edits.size();
    field->setText(QStringLiteral("elsewhere"));
    EXPECT_EQ(edits.size(), reported);
}

TEST_F(NoteTextTest, InsetsAndFont)
{
    EXPECT_EQ(field->viewport()->geometry().top(), NoteText::verticalInset);
    // QRect's bottom() is top + height - 1, hence the extra 1: with a field 30 high and a viewport
    // bottom of 26, the inset is 3.
    EXPECT_EQ(field->height() - field->viewport()->geometry().bottom() - 1, NoteText::verticalInset);
    EXPECT_EQ(field->document()->documentMargin(), 0);
    EXPECT_EQ(field->font().pixelSize(), int(NoteText::fontPixels));
    // With this property set, UndoCommands::clearTyping leaves a field's undo history alone until
    // it is its window's focused field.
    EXPECT_TRUE(field->property(UndoCommands::ownHistory).toBool());
}

} // namespace
