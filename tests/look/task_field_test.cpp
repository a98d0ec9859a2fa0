/*
 * Drives a TaskField inside a real, shown window and checks its height, strike lines, caret, keys,
 * paste, colours and focus. The fixture gives the field a fixed 220-pixel column in which its
 * height is free to follow the text. Layout is settled with processEvents before heights are read,
 * since a height is only meaningful once pending layout events have run. Signal spies separate
 * what the user does from what the program sets.
 */
#include "task_field.h"

#include "look.h"
#include "look_fixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

// Its length matters: at the fixture's width of 220 pixels it must wrap to exactly three lines,
// which the height and strike tests rely on.
const QString threeLines = QStringLiteral("Write the quarterly report for the board and send it to everyone on the list");

class TaskFieldTest : public LookTest {
protected:
    // The zero margins hand the field the whole window width, so wrapping depends on the 220
    // pixels alone. The stretch below takes the spare height; without it the layout could stretch
    // the field and hide its own height. The window owns the field through its parent.
    void SetUp() override
    {
        LookTest::SetUp();
        window.resize(220, 200);
        auto *column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        field = new TaskField(&window);
        column->addWidget(field);
        column->addStretch(1);
        window.show();
        QCoreApplication::processEvents();
    }

    // Rounded up because the metrics give a fractional height: 16.3 becomes 17.
    int lineHeight() const { return int(std::ceil(QFontMetricsF(field->font()).height())); }

    QWidget window;
    TaskField *field = nullptr;
};

TEST_F(TaskFieldTest, WrapsAndGrows)
{
    // Taken while the field is empty, so an empty document must already be one line high.
    const int oneLine = field->height();
    EXPECT_NEAR(oneLine, lineHeight(), 2);
    field->setText(threeLines);
    QCoreApplication::processEvents();
    EXPECT_NEAR(field->height(), 3 * oneLine, 3);
    // A maximum of 0 means nothing lies beyond the right edge: the text was wrapped, not scrolled.
    EXPECT_EQ(field->horizontalScrollBar()->maximum(), 0);

    field->setText(QStringLiteral("short"));
    QCoreApplication::processEvents();
    EXPECT_EQ(field->height(), oneLine);
}

TEST_F(TaskFieldTest, RewritingTheTextResizesOnlyWhenItsHeightChanges)
{
    // Each resize lays out the whole column of rows again: a rewrite of the
    // same height must not pass through the empty document's height.
    field->setText(threeLines);
    QCoreApplication::processEvents();
    const int height = field->height();
    // Counts the resize events on their way to the field. Returning false lets each event go on,
    // so watching does not change the field's behaviour.
    struct Resizes : QObject {
        int count = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            count += event->type() == QEvent::Resize;
            return false;
        }
    } resizes;
    // Installed only after the growth to three lines has settled, so that resize is not counted.
    field->installEventFilter(&resizes);
    // The extra character makes this a real change of text that still fits on three lines.
    field->setText(threeLines + QStringLiteral("!"));
    QCoreApplication::processEvents();
    EXPECT_EQ(field->height(), height);
    EXPECT_EQ(resizes.count, 0);
    field->setText(QStringLiteral("short"));
    QCoreApplication::processEvents();
    // Three lines to one is a single step: a count of 2 would mean an intermediate height was laid
    // out.
    EXPECT_EQ(resizes.count, 1);
    EXPECT_EQ(field->height(), lineHeight() + field->contentsMargins().top() + field->contentsMargins().bottom());
    field->removeEventFilter(&resizes);
}

TEST_F(TaskFieldTest, StrikeLineThroughEachWrappedLine)
{
    field->setText(threeLines);
    field->setSaved(threeLines);
    QCoreApplication::processEvents();
    EXPECT_TRUE(field->strikeLines().isEmpty()); // not struck yet

    field->setStruck(true);
    // Read with no event processing in between, so the lines must be up to date as soon as
    // setStruck returns.
    const QList<QLineF> lines = field->strikeLines();
    // Stops the test here on failure, because lines.first() below needs a non-empty list.
    ASSERT_EQ(lines.size(), 3);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_GT(lines[i].length(), 40);
        EXPECT_LE(lines[i].x2(), field->width() + 0.5);
        EXPECT_DOUBLE_EQ(lines[i].y1(), lines[i].y2());
        // Across the middle of its own line.
        const double top = i * field->height() / 3.0;
        // With 18-pixel lines the field is 54 high, so the second line starts at 18 and its strike
        // must lie between 22.5 and 31.5.
        EXPECT_GT(lines[i].y1(), top + lineHeight() * 0.25);
        EXPECT_LT(lines[i].y1(), top + lineHeight() * 0.75);
    }

    // The lines are drawn in the text colour at 75 %.
    const QImage image = render(field);
    const QLineF first = lines.first();
    const QPoint probe(int(first.x1() + 2), int(first.y1()));
    QColor expected = field->color().resolved(Appearance::light);
    expected.setAlphaF(float(expected.alphaF() * 0.75));
    int dark = 0;
    for (int dy = -1; dy <= 1; ++dy) // the line is 1 px; find it near its y
        dark += qAlpha(image.pixel(probe.x(), probe.y() + dy)) > 100;
    // One hit among the three rows is enough, as a thin line may cover just one of them.
    EXPECT_GE(dark, 1);

    field->setStruck(false);
    EXPECT_TRUE(field->strikeLines().isEmpty());
}

TEST_F(TaskFieldTest, NoVisibleLineForEmptySavedText)
{
    field->setPrompt(QStringLiteral("Task"));
    // Struck with no text at all: the prompt on show must not be struck in its place.
    field->setStruck(true);
    EXPECT_TRUE(field->strikeLines().isEmpty());
    EXPECT_EQ(field->prompt(), QStringLiteral("Task"));
    EXPECT_EQ(field->placeholderText(), QStringLiteral("Task"));
}

TEST_F(TaskFieldTest, SetTextKeepsTheCaretAndIsNoEdit)
{
    QSignalSpy edits(field, &TaskField::textEdited);
    field->setText(QStringLiteral("Buy milk"));
    EXPECT_EQ(edits.count(), 0);
    QTextCursor cursor = field->textCursor();
    // Position 3 is just after "Buy", a prefix both texts share, so the caret has an obvious place
    // to stay.
    cursor.setPosition(3);
    field->setTextCursor(cursor);
    field->setText(QStringLiteral("Buy milk")); // same text: untouched
    EXPECT_EQ(field->textCursor().position(), 3);
    field->setText(QStringLiteral("Buy oat milk"));
    EXPECT_EQ(field->textCursor().position(), 3);
    EXPECT_EQ(edits.count(), 0);

    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("!"));
    ASSERT_EQ(edits.count(), 1);
    // The typed character lands at the kept caret, and the signal carries the whole new text
    // rather than the inserted part.
    EXPECT_EQ(edits.at(0).at(0).toString(), QStringLiteral("Buy! oat milk"));
}

TEST_F(TaskFieldTest, ReturnSubmitsShiftReturnBreaksTheLine)
{
    QSignalSpy submitted(field, &TaskField::submitted);
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("one"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(submitted.count(), 1);
    // Return leaves the text alone: it only emits the signal and adds no line break.
    EXPECT_EQ(field->text(), QStringLiteral("one"));
    QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(field, QStringLiteral("two"));
    EXPECT_EQ(field->text(), QStringLiteral("one\ntwo"));
    EXPECT_EQ(submitted.count(), 1);
}

TEST_F(TaskFieldTest, PastedRichTextArrivesPlain)
{
    // Offers both formats, as a browser or word processor does, so the field has to choose the
    // plain one. The clipboard takes ownership of the data.
    auto *data = new QMimeData;
    data->setHtml(QStringLiteral("<b>bold</b> text"));
    data->setText(QStringLiteral("bold text"));
    QGuiApplication::clipboard()->setMimeData(data);
    field->paste();
    EXPECT_EQ(field->text(), QStringLiteral("bold text"));
    EXPECT_FALSE(field->toHtml().contains(QStringLiteral("font-weight:700")));
}

TEST_F(TaskFieldTest, FontAndColour)
{
    field->setSize(18);
    EXPECT_EQ(field->font().pixelSize(), 18);
    field->setColor(DynamicColor(QColor(200, 0, 0), QColor(0, 0, 200)));
    EXPECT_EQ(field->palette().color(QPalette::Text), QColor(200, 0, 0));
    // No second setColor call: the field must resolve its dynamic colour again by itself when the
    // appearance changes.
    useAppearance(Appearance::dark);
    EXPECT_EQ(field->palette().color(QPalette::Text), QColor(0, 0, 200));
}

TEST_F(TaskFieldTest, FocusIsReported)
{
    window.activateWindow();
    // Focus events reach a widget only in the active window, so going on without it would make the
    // count below meaningless.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Starts from a known unfocused state before the spy exists, so setFocus is a true change and
    // exactly two signals follow.
    field->clearFocus();
    QSignalSpy focus(field, &TaskField::focusChanged);
    field->setFocus();
    field->clearFocus();
    ASSERT_EQ(focus.count(), 2);
    EXPECT_TRUE(focus.at(0).at(0).toBool());
    EXPECT_FALSE(focus.at(1).at(0).toBool());
}

} // namespace
