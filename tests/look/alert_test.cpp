/*
 * Opens alerts over one shared owner window and checks what a user meets: size, line breaks,
 * literal text, button order and keyboard answers. The size test runs several titles and messages
 * through the same checks, while the hyphen test lays the label's text out itself at a chosen
 * width. The last test follows an alert from opening to its answer, by Escape, by Return and by a
 * click. Alerts that must still be read after they close live on the stack; the one that deletes
 * itself is made with new.
 */
#include "alert.h"

#include "look_fixture.h"
#include "screenshots.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Gives each test a visible parent window. The alerts made on the stack are children of it, and
// they are gone before the fixture releases it, because a test body's locals end first.
class AlertTest : public LookTest {
protected:
    void SetUp() override
    {
        // The base set-up runs before any widget of this fixture is made.
        LookTest::SetUp();
        owner = std::make_unique<QWidget>();
        owner->resize(900, 600);
        owner->show();
    }

    std::unique_ptr<QWidget> owner;
};

// Where the message's lines start, as the label lays it out at its width.
QList<int> lineStarts(const QLabel *label)
{
    // Uses the label's own text and font, so the breaks found here match the label only while it
    // wraps by words too.
    QTextLayout layout(label->text(), label->font());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    QList<int> starts;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width has to be set before the next createLine(), since it decides how much text
        // this line takes and so where the next one starts.
        line.setLineWidth(label->contentsRect().width());
        starts.append(line.textStart());
    }
    layout.endLayout();
    return starts;
}

TEST_F(AlertTest, WideEnoughForItsTitleAndWrapsTheMessageBetweenWords)
{
    const int screen = QGuiApplication::primaryScreen()->availableGeometry().width();
    // Sixty letters without a space give the last title no place to wrap, and it may be wider than
    // a small screen. The width and heading checks below therefore depend on what fits.
    const QString longName(60, QLatin1Char('m'));
    const QList<std::pair<QString, QString>> cases = {
        {QStringLiteral("Storage problem"),
         QStringLiteral("The library could not be saved: Read-only file system. Your last change was not stored, and "
                        "every later change will fail until the folder can be written again.")},
        {QStringLiteral("Delete \u201CGarden\u201D?"),
         QStringLiteral("Its lists, ideas and recorded time move to Recently Deleted, where you can restore them.")},
        {QStringLiteral("Could not open logo"),
         QStringLiteral("This image couldn\u2019t be opened. Choose a valid PNG, JPEG, HEIC, TIFF, WebP, or SVG file.")},
        {QStringLiteral("Delete \u201CA garden of many summers and a much longer name\u201D permanently?"),
         QStringLiteral("You can\u2019t undo this. It also clears your undo history.")},
        {QStringLiteral("Delete \u201C") + longName + QStringLiteral("\u201D?"), QStringLiteral("Short.")},
    };
    for (const auto &[title, message] : cases) {
        SCOPED_TRACE(title.toStdString());
        Alert alert(title, message, owner.get());
        alert.addButton(QStringLiteral("OK"));
        alert.open();
        ASSERT_TRUE(alert.isVisible());
        EXPECT_EQ(alert.windowTitle(), title);
        EXPECT_EQ(alert.titleLabel()->text(), title);
        EXPECT_EQ(alert.windowModality(), Qt::WindowModal);

        // The window is wide enough for the title bar to hold the whole title with its buttons.
        const double titleWidth = QFontMetricsF(alert.titleLabel()->font()).horizontalAdvance(title);
        // The base width is a floor for short titles, and the screen is a ceiling even for the
        // longest one.
        EXPECT_GE(alert.width(), Alert::baseWidth);
        EXPECT_LE(alert.width(), screen);
        if (titleWidth + 160 <= screen) {
            // A title 400 wide asks for a window of at least 560. On a screen narrower than that
            // sum only the floor and the ceiling above apply.
            EXPECT_GE(alert.width(), titleWidth + 160);
        }
        // The heading stays on one line when it fits; the message is shown whole, lines break between words.
        if (titleWidth + 48 <= alert.width()) {
            // One and a half line heights tell one line from two: with a font height of 20 the
            // limit is 30, and a second line would bring the label to about 40.
            EXPECT_LE(alert.titleLabel()->height(), alert.titleLabel()->fontMetrics().height() * 1.5);
        }
        // Must come after open(), because the breaks depend on the width the label was given in
        // the shown window.
        const QList<int> starts = lineStarts(alert.messageLabel());
        ASSERT_FALSE(starts.isEmpty());
        // The first line starts at 0 and has no character before it, so it is skipped. Each later
        // line must follow a space; a break after the hyphen of "Read-only" would leave "-" there
        // and fail.
        for (int start : starts.mid(1))
            EXPECT_TRUE(alert.messageLabel()->text()[start - 1].isSpace())
                << "line starts inside a word at " << start;
        // A label lower than its height for this width would cut off its last lines.
        EXPECT_GE(alert.messageLabel()->height(), alert.messageLabel()->heightForWidth(alert.messageLabel()->width()));
        EXPECT_GE(alert.titleLabel()->height(), alert.titleLabel()->heightForWidth(alert.titleLabel()->width()));
        for (QPushButton *button : alert.buttons())
            EXPECT_LE(button->geometry().bottom(), alert.height());
    }
}

TEST_F(AlertTest, AHyphenatedWordStaysOnOneLine)
{
    Alert alert(QStringLiteral("Storage problem"), QStringLiteral("aaaa Read-only file system"), owner.get());
    // Read back from the label, not repeated from the literal, because the layout has to run over
    // the characters the label really holds.
    const QString shown = alert.messageLabel()->text();
    const QFontMetricsF metrics(alert.messageLabel()->font());
    // Wide enough for "aaaa Read-" but not for "aaaa Read-only": the whole word moves down.
    QTextLayout layout(shown, alert.messageLabel()->font());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine first = layout.createLine();
    // The extra "o" leaves room for the hyphen and one more letter, so a break after "Read-" would
    // be possible if the text allowed it.
    first.setLineWidth(metrics.horizontalAdvance(QStringLiteral("aaaa Read-o")));
    layout.endLayout();
    // The line's length includes the space it ends with, hence the trimming. A break at the hyphen
    // would give "aaaa Read-" instead.
    EXPECT_EQ(shown.left(first.textLength()).trimmed(), QStringLiteral("aaaa"));
}

TEST_F(AlertTest, ShowsTitleAndMessageAsPlainText)
{
    const QString title = QStringLiteral("Delete \u201C<b>Bold</b> & <i>co</i>\u201D?");
    const QString message = QStringLiteral("<a href=\"x\">link</a> &amp; [*] stays as typed");
    Alert alert(title, message, owner.get());
    QPushButton *ok = alert.addButton(QStringLiteral("Fish & Chips"));
    EXPECT_EQ(alert.titleLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(alert.messageLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(alert.title(), title);
    EXPECT_EQ(alert.message(), message);
    EXPECT_EQ(alert.messageLabel()->text(), message);
    // Qt reads a single "&" in a button's text as a shortcut mark, so it is doubled to be drawn.
    // Lookup by button() still takes the text as it was given.
    EXPECT_EQ(ok->text(), QStringLiteral("Fish && Chips"));
    EXPECT_EQ(alert.button(QStringLiteral("Fish & Chips")), ok);

    // Qt treats "[*]" in a window title as the place of its modified mark; title() has to return
    // it untouched.
    Alert marked(QStringLiteral("Rename [*] here"), QString(), owner.get());
    EXPECT_EQ(marked.title(), QStringLiteral("Rename [*] here"));
    // This alert is never opened, so isVisible() would be false in any case. isVisibleTo() tells
    // whether the label would show along with its alert, which it must not for an empty message.
    EXPECT_FALSE(marked.messageLabel()->isVisibleTo(&marked));
}

TEST_F(AlertTest, ButtonsInOrderWithEscapeAndDefault)
{
    auto *alert = new Alert(QStringLiteral("Remove this note?"), QStringLiteral("This will delete the note from this list."),
                            owner.get());
    // Closing deletes the alert, so it has to come from new; a stack object would be destroyed
    // twice.
    alert->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton *remove = alert->addButton(QStringLiteral("Remove"), Alert::Role::destructive);
    QPushButton *cancel = alert->addButton(QStringLiteral("Cancel"), Alert::Role::cancel);
    alert->setDefaultButton(cancel);
    // Both spies are attached before the alert opens, and their records stay readable after it is
    // deleted.
    QSignalSpy clicked(alert, &Alert::buttonClicked);
    QSignalSpy finished(alert, &QDialog::finished);
    alert->open(); // returns at once: nothing waits on it
    ASSERT_TRUE(QTest::qWaitForWindowExposed(alert));
    EXPECT_EQ(alert->buttons(), (QList<QPushButton *>{remove, cancel}));
    // Buttons stand from left to right in the order they were added, with the last one reaching
    // into the right half.
    EXPECT_LT(remove->geometry().right(), cancel->geometry().left());
    EXPECT_GT(cancel->geometry().right(), alert->width() / 2);
    EXPECT_TRUE(cancel->isDefault());
    EXPECT_EQ(alert->escapeButton(), cancel);
    saveScreenshots(alert, QStringLiteral("alert"), QStringLiteral("remove-note"));

    // Becomes null when the alert is destroyed. Deletion on close is deferred to the event loop,
    // so the test waits for it instead of checking at once.
    QPointer<Alert> guard(alert);
    QTest::keyClick(alert, Qt::Key_Escape);
    ASSERT_EQ(clicked.size(), 1);
    EXPECT_EQ(clicked[0][0].value<QAbstractButton *>(), cancel);
    ASSERT_EQ(finished.size(), 1);
    EXPECT_TRUE(waitFor([&] { return guard.isNull(); }));

    // Return presses the default button; a click presses its own.
    Alert second(QStringLiteral("Storage problem"), QStringLiteral("Disk full."), owner.get());
    QPushButton *ok = second.addButton(QStringLiteral("OK"));
    // No default was set here: the only button takes that part by itself.
    EXPECT_EQ(second.defaultButton(), ok);
    second.open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&second));
    QTest::keyClick(&second, Qt::Key_Return);
    EXPECT_EQ(second.clickedButton(), ok);
    EXPECT_FALSE(second.isVisible());

    Alert third(QStringLiteral("Restore this backup?"), QStringLiteral("Sure?"), owner.get());
    QPushButton *restore = third.addButton(QStringLiteral("Restore"), Alert::Role::destructive);
    // Cancel is the default, so getting Restore back below shows that the click counted and not
    // the default.
    third.setDefaultButton(third.addButton(QStringLiteral("Cancel"), Alert::Role::cancel));
    third.open();
    QTest::mouseClick(restore, Qt::LeftButton);
    EXPECT_EQ(third.clickedButton(), restore);
    // A destructive button accepts the dialog like a plain confirmation would.
    EXPECT_EQ(third.result(), QDialog::Accepted);
}

} // namespace
