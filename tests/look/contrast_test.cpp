// Text against its background, computed from the palette: at least 4.5:1 (3:1 for large bold
// text) in both appearances for filled buttons, prompts and badges; a colour moved to get there
// keeps its hue and moves the least.
#include "colors.h"
#include "filled_button.h"
#include "look.h"
#include "look_fixture.h"
#include "project_palette.h"
#include "screenshots.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <iostream>

namespace {

using ContrastTest = LookTest;

// Tests loop over both, as a colour that reads in one appearance can fail in the other.
const QList<Appearance> appearances = {Appearance::light, Appearance::dark};

const char *named(Appearance a)
{
    return a == Appearance::light ? "light" : "dark";
}

// Collects the surfaces a prompt is checked on: three system backgrounds, then each project colour
// that isn't clear, thinned to paper strength and laid over the text background. Both the minimum
// check and the check that the prompt is no stronger than needed use this list, so a colour added
// to the palette tightens both.
QList<QColor> promptBackgrounds(Appearance a)
{
    const QColor base = Color::system(SystemColor::textBackground, a);
    QList<QColor> backgrounds = {base, Color::system(SystemColor::windowBackground, a),
                                 Color::system(SystemColor::controlBackground, a)};
    for (const NamedColor &choice : ProjectPalette::choices())
        if (!choice.color.isClear())
            backgrounds.append(over(choice.color.opacity(Color::paperStrength).resolved(a), base));
    return backgrounds;
}

TEST_F(ContrastTest, RatiosFollowTheGuidelinesFormula)
{
    // The formula is (lighter + 0.05) / (darker + 0.05) on relative luminance. White on black
    // gives 1.05 / 0.05 = 21, the highest ratio there is, and equal colours give 1, the lowest.
    EXPECT_NEAR(Contrast::ratio(Qt::black, Qt::white), 21.0, 1e-6);
    EXPECT_NEAR(Contrast::ratio(Qt::white, Qt::white), 1.0, 1e-6);
    // The accent of light appearance under white text, as the design gives it.
    EXPECT_NEAR(Contrast::ratio(Color::kelvorBlue(Appearance::light), Qt::white), 5.68, 0.01);
    // Far below 4.5, so this accent can't carry white text as it is; the filled button needs a
    // darker one in dark appearance.
    EXPECT_NEAR(Contrast::ratio(Color::kelvorBlue(Appearance::dark), Qt::white), 2.26, 0.01);
    // Black at half opacity laid over white is mid grey.
    EXPECT_NEAR(Contrast::ratio(QColor(0, 0, 0, 128), Qt::white, Qt::white), 4.00, 0.01);
}

TEST_F(ContrastTest, FilledButtonsBadgesAndPromptsReadInBothAppearances)
{
    // One text and background pair with the ratio it has to reach; the label names it in a
    // failure.
    struct Case {
        const char *what;
        QColor text;
        QColor background;
        double minimum;
    };
    for (const Appearance a : appearances) {
        SCOPED_TRACE(named(a));
        // The pressed fill is tested apart from the resting one because it is a different colour,
        // made by darker(115). Under white text, darkening can only raise the ratio.
        QList<Case> cases = {
            {"filled button", Qt::white, Filled::accent(a), Contrast::normal},
            {"pressed filled button", Qt::white, Filled::accent(a).darker(115), Contrast::normal},
            {"rail badge", Qt::white, Filled::badge(), Contrast::normal},
            {"prominent round button", Qt::white, Color::rgb(0.16, 0.38, 0.81), Contrast::normal},
            {"placeholder in the palette", Look::palette(a).color(QPalette::PlaceholderText),
             Look::palette(a).color(QPalette::Base), Contrast::normal},
        };
        // The prompt colour is translucent, so what is seen changes with the surface below it and
        // each background needs a case of its own.
        for (const QColor &background : promptBackgrounds(a))
            cases.append({"prompt", Color::prompt().resolved(a), background, Contrast::normal});
        for (const Case &c : cases) {
            // The background is also passed as the third argument, as in the half-opaque black
            // check above, so that translucent text is measured as it looks on that surface.
            const double ratio = Contrast::ratio(c.text, c.background, c.background);
            EXPECT_GE(ratio, c.minimum) << c.what << " on " << c.background.name().toStdString();
        }
        // Printed for the reader of the log only; nothing here can fail the test.
        std::cout << named(a) << ": accent fill " << Filled::accent(a).name().toStdString() << " ("
                  << Contrast::ratio(Qt::white, Filled::accent(a)) << ":1, was "
                  << Color::kelvorBlue(a).name().toStdString() << " "
                  << Contrast::ratio(Qt::white, Color::kelvorBlue(a)) << ":1); prompt alpha "
                  << Color::prompt().resolved(a).alphaF() << " (was "
                  << Color::system(SystemColor::tertiaryLabel, a).alphaF() << ")\n";
    }
    std::cout << "badge " << Filled::badge().name().toStdString() << " " << Contrast::ratio(Qt::white, Filled::badge())
              << ":1, was " << Color::rgb(0.9, 0.18, 0.2).name().toStdString() << " "
              << Contrast::ratio(Qt::white, Color::rgb(0.9, 0.18, 0.2)) << ":1\n";
}

TEST_F(ContrastTest, MovedColoursKeepTheirHueAndMoveTheLeast)
{
    // A colour that reads already stays as it is.
    EXPECT_EQ(Filled::accent(Appearance::light), Color::kelvorBlue(Appearance::light));
    // Each pair holds the colour as given and the one made from it. The light accent is absent
    // because it already reaches 5.68 and must not move.
    const QList<std::pair<QColor, QColor>> moved = {{Color::kelvorBlue(Appearance::dark), Filled::accent(Appearance::dark)},
                                                    {Color::rgb(0.9, 0.18, 0.2), Filled::badge()}};
    for (const auto &[given, made] : moved) {
        SCOPED_TRACE(given.name().toStdString());
        // Hue runs from 0 to 1, so 0.005 is 1.8 degrees. Some slack is needed because converting
        // between RGB and HSL rounds.
        EXPECT_NEAR(made.toHsl().hslHueF(), given.toHsl().hslHueF(), 0.005);
        EXPECT_NEAR(made.toHsl().hslSaturationF(), given.toHsl().hslSaturationF(), 0.01);
        // White text needs a darker fill, so only the lightness may change, and only downwards.
        EXPECT_LT(made.toHsl().lightnessF(), given.toHsl().lightnessF());
        // A shade lighter no longer reads.
        const QColor lighter = QColor::fromHslF(made.toHsl().hslHueF(), made.toHsl().hslSaturationF(),
                                                made.toHsl().lightnessF() + 0.01f);
        // Together with the minimum checked in the previous test this pins the colour to the
        // limit: it passes, and one hundredth more lightness fails.
        EXPECT_LT(Contrast::ratio(Qt::white, lighter), Contrast::normal);
    }
    // The prompt is the tertiary label made just opaque enough for its faintest background.
    for (const Appearance a : appearances) {
        QColor fainter = Color::prompt().resolved(a);
        // The same idea with opacity: a prompt at alpha 0.60 would be tried at 0.59.
        fainter.setAlphaF(fainter.alphaF() - 0.01f);
        // One failing background is enough, since the opacity is set by the hardest surface and
        // the others may have room to spare.
        bool fails = false;
        for (const QColor &background : promptBackgrounds(a))
            fails = fails || Contrast::ratio(fainter, background, background) < Contrast::normal;
        EXPECT_TRUE(fails) << named(a);
        // rgb() leaves alpha out, so this compares the colour channels alone; the opacity is meant
        // to differ.
        EXPECT_EQ(Color::prompt().resolved(a).rgb(), Color::system(SystemColor::tertiaryLabel, a).rgb());
    }
    // Against a dark background a colour is lightened instead.
    const QColor lifted = Contrast::meet(QColor(60, 60, 160), QColor(30, 30, 30), Contrast::normal);
    // HSL lightness is the mean of the largest and smallest channel: (160 + 60) / 2 / 255 is about
    // 0.43, and the result must lie above that.
    EXPECT_GT(lifted.toHsl().lightnessF(), QColor(60, 60, 160).toHsl().lightnessF());
    EXPECT_GE(Contrast::ratio(lifted, QColor(30, 30, 30)), Contrast::normal);
}

TEST_F(ContrastTest, FilledButtonDrawsItsReadableFill)
{
    QWidget page;
    auto *row = new QHBoxLayout(&page);
    auto *start = new FilledButton(QStringLiteral("play.fill"), QStringLiteral("Start Timer"), &page);
    start->setFont(Look::font(14, QFont::DemiBold));
    start->setMinimumHeight(32);
    row->addWidget(start);
    for (const char *text : {"Start", "New Project", "Create"})
        row->addWidget(new FilledButton(QString::fromLatin1(text), &page));
    // Not checked in the loop below; it is there for the screenshot, next to the enabled ones.
    auto *disabled = new FilledButton(QStringLiteral("Create"), &page);
    disabled->setEnabled(false);
    row->addWidget(disabled);
    page.resize(page.sizeHint());
    page.show();
    // The page is already on screen when the appearance changes, so this also shows that an
    // existing button picks up the new fill.
    for (const Appearance a : appearances) {
        useAppearance(a);
        const QImage image = render(start);
        // The sample lies six pixels in at half height, where the fill is expected and not the
        // icon or text. The drawn pixel may be off by a little, while fill() and ink() must match
        // exactly.
        EXPECT_TRUE(colorNear(image.pixelColor(6, start->height() / 2), Filled::accent(a), 3)) << named(a);
        EXPECT_EQ(start->fill(), Filled::accent(a));
        EXPECT_EQ(start->ink(), QColor(Qt::white));
    }
    // The loop ends in dark appearance, so light is set again before the screenshots.
    useAppearance(Appearance::light);
    saveScreenshots(&page, QStringLiteral("filled-buttons"), QStringLiteral("enabled-disabled"));
}

} // namespace
