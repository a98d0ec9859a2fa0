/*
 * Gives the eliding label and line edit names too long for their width, and short text, then
 * compares what they report as shown with the text they were given. The cut is checked from
 * outside: shown lines are measured with the label's own font, and the last one is matched against
 * what is left of the name after the lines above it. The tool tip is the counterpart of the cut,
 * so it must hold the whole text while something is elided and be empty otherwise.
 */
#include "elided_label.h"

#include "long_names.h"
#include "look.h"
#include "look_fixture.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QTextBoundaryFinder>

#include <gtest/gtest.h>

namespace {

using ElidedLabelTest = LookTest;

const QChar ellipsis(0x2026);

// The position counts UTF-16 units, so an index between the two halves of a surrogate pair gives
// false.
bool graphemeBoundary(const QString &text, qsizetype position)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(position);
    return finder.isAtBoundary();
}

// The kept part of a cut line is a start of rest that ends between two graphemes.
void expectCutAtGrapheme(const QString &shown, const QString &rest)
{
    // Without an ellipsis at the end, chopped(1) would remove a real character and the checks
    // below would judge the wrong text. The assertion leaves this helper only; the calling test
    // goes on.
    ASSERT_TRUE(shown.endsWith(ellipsis)) << shown.toStdString();
    const QString kept = shown.chopped(1);
    EXPECT_TRUE(rest.startsWith(kept)) << shown.toStdString();
    EXPECT_TRUE(graphemeBoundary(rest, kept.size())) << shown.toStdString();
}

TEST_F(ElidedLabelTest, LongNamesEndInAnEllipsisAtAGraphemeAndTheTipHoldsThemWhole)
{
    for (const QString &name : longNames()) {
        SCOPED_TRACE(name.toStdString());
        for (int lines : {1, 2}) {
            ElidedLabel label(name, nullptr);
            label.setFont(Look::font(15, QFont::DemiBold));
            label.setMaximumLines(lines);
            label.resize(180, 60);
            label.show();
            const QStringList shown = label.shownLines();
            ASSERT_EQ(shown.size(), lines);
            const QFontMetricsF metrics(label.font());
            // Advances are fractional and the width is whole, so up to half a pixel over passes:
            // 180.4 is accepted for a width of 180, 180.6 is not.
            for (const QString &line : shown)
                EXPECT_LE(metrics.horizontalAdvance(line), label.width() + 0.5) << line.toStdString();
            EXPECT_TRUE(label.isElided());
            EXPECT_EQ(label.toolTip(), Look::plainToolTip(name));
            // The last line is the rest of the name after the lines above, cut.
            qsizetype start = 0;
            // With one line, mid(0, 0) is empty and start stays 0, so the whole name is the rest.
            for (const QString &line : shown.mid(0, lines - 1)) {
                start = name.indexOf(line, start) + line.size();
                ASSERT_GT(start, 0);
            }
            // Trimming drops the space at which the line above broke, which the last line does not
            // show.
            expectCutAtGrapheme(shown.last(), name.mid(start).trimmed());
            // A family emoji (four people joined, 11 UTF-16 units) is never split.
            if (name.startsWith(QChar::highSurrogate(0x1F468))) {
                // Without its ellipsis a line must be a multiple of 11 units long: 33 are three
                // whole families, 30 would mean a split one.
                for (const QString &line : shown)
                    EXPECT_EQ(line.chopped(line.endsWith(ellipsis) ? 1 : 0).size() % 11, 0);
            }
            if (lines > 1) {
                EXPECT_GE(label.heightForWidth(label.width()), 2 * metrics.height());
            }
        }
    }
}

TEST_F(ElidedLabelTest, TextThatFitsIsWholeWithoutATip)
{
    ElidedLabel label(QStringLiteral("<b>Home</b>"), nullptr);
    label.resize(400, 20);
    label.show();
    EXPECT_EQ(label.shownLines(), QStringList{QStringLiteral("<b>Home</b>")});
    EXPECT_FALSE(label.isElided());
    EXPECT_TRUE(label.toolTip().isEmpty());
    // Made narrow, it is cut and tells the whole text, literally.
    label.resize(30, 20);
    EXPECT_TRUE(label.isElided());
    EXPECT_EQ(label.toolTip(), Look::plainToolTip(QStringLiteral("<b>Home</b>")));
    EXPECT_LT(label.minimumSizeHint().width(), 30);
}

TEST_F(ElidedLabelTest, LineEditElidesOnlyWithoutFocus)
{
    QWidget window;
    auto *edit = new ElidedLineEdit(&window);
    auto *other = new QLineEdit(&window);
    other->move(0, 40);
    edit->resize(160, 30);
    const QString name = longNames().first();
    edit->setText(name);
    window.show();
    // Takes the focus away from edit, because the checks that follow expect the cut text of an
    // unfocused field.
    other->setFocus();
    EXPECT_TRUE(edit->isElided());
    EXPECT_EQ(edit->toolTip(), Look::plainToolTip(name));
    edit->setFocus();
    QCoreApplication::processEvents();
    // Whether the focus arrives depends on the platform activating the window, so the focused
    // state is checked only when it did.
    if (edit->hasFocus()) {
        EXPECT_FALSE(edit->isElided());
    }
    edit->setText(QStringLiteral("Short"));
    EXPECT_FALSE(edit->isElided());
    EXPECT_TRUE(edit->toolTip().isEmpty());
}

} // namespace
