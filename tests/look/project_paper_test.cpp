/*
 * Checks the project colour laid over the text background of a view. The expected pixel is worked
 * out by blending the palette colour at the given strength over the system paper colour, then
 * compared with the rendered centre of the view.
 */
#include "project_paper.h"

#include "look_fixture.h"
#include "project_palette.h"

#include <gtest/gtest.h>

namespace {

class ProjectPaperTest : public LookTest {};

TEST_F(ProjectPaperTest, ProjectColourAtStrengthOverTheTextBackground)
{
    QWidget view;
    view.resize(80, 40);
    view.show();
    const QColor paper = Color::system(SystemColor::textBackground, Appearance::light);
    projectPaper(&view, QStringLiteral("Peach"), 0.3);
    EXPECT_TRUE(colorNear(render(&view).pixelColor(40, 20),
                          over(ProjectPalette::color(QStringLiteral("Peach")).opacity(0.3).light(), paper)));

    // No name, "Default" or an unknown name: the text background alone.
    for (const std::optional<QString> &name :
         {std::optional<QString>(), std::optional<QString>(QStringLiteral("Default")),
          std::optional<QString>(QStringLiteral("Ocean"))}) {
        projectPaper(&view, name, 0.3);
        EXPECT_TRUE(colorNear(render(&view).pixelColor(40, 20), paper));
    }
    // Four calls so far have left one ProjectPaper child, so a repeated call updates the existing
    // one.
    EXPECT_EQ(view.findChildren<ProjectPaper *>().size(), 1);

    useAppearance(Appearance::dark);
    projectPaper(&view, QStringLiteral("Mint"), 1.0);
    // At strength 1.0 the paper is covered completely, so no blending is needed here.
    EXPECT_TRUE(colorNear(render(&view).pixelColor(40, 20), ProjectPalette::color(QStringLiteral("Mint")).dark()));
}

} // namespace
