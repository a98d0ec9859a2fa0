// Screenshots of the shared look, light and dark, written to the screenshot folder
// for a person to look at: task fields, icons, symbols, tints, slim scroll bars,
// the application logo and a blank page.
#include "app_logo.h"
#include "blank_page.h"
#include "highlight_tint.h"
#include "logo_image.h"
#include "look.h"
#include "look_fixture.h"
#include "panel_tint.h"
#include "project_icon.h"
#include "project_paper.h"
#include "records.h"
#include "screenshots.h"
#include "selection_highlight.h"
#include "slim_scroller.h"
#include "symbols.h"
#include "task_appearance.h"
#include "task_field.h"
#include "today_icon.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFileInfo>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A rounded swatch of a colour that follows the appearance, holding children.
class Swatch final : public QWidget {
public:
    explicit Swatch(const DynamicColor &color, QWidget *parent = nullptr)
        : QWidget(parent)
        , m_color(color)
    {
    }

protected:
    // The colour is resolved at each paint and not in the constructor, so a swatch repainted after
    // a palette change uses the shade for the new appearance.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(Look::continuousRoundedRect(rect(), 8), Look::resolve(m_color, this));
    }

private:
    DynamicColor m_color;
};

// Every highlight tint as a selected row.
class TintStrip final : public QWidget {
public:
    TintStrip()
    {
        // Eight tints at a step of 78 make 624. The last row starts at 6 + 7 * 78 = 552 and ends
        // at 616, so a ninth tint would need a wider strip.
        setFixedSize(8 * 78, 30);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const Appearance a = Look::appearance(this);
        int x = 6;
        for (const NamedColor &tint : HighlightTint::choices()) {
            const QRectF row(x, 2, 64, 26);
            // Rows are 64 wide on a step of 78, which leaves 14 between them, and 26 high in a
            // strip of 30, which leaves 2 above and below.
            SelectionHighlight::paint(&p, SelectionHighlight::highlightRect(row), tint.color, a);
            p.setPen(Look::resolve(Color::system(SystemColor::label), this));
            p.setFont(Look::font(12));
            p.drawText(row, Qt::AlignCenter, tint.name);
            x += 78;
        }
    }
};

QLabel *caption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(Look::font(11, QFont::DemiBold));
    // Set through Look so that the caption keeps following the appearance, which a colour put
    // straight into the palette would not do.
    Look::setForeground(label, Color::system(SystemColor::secondaryLabel));
    return label;
}

// Draws an ellipse with a diagonal gradient and returns it encoded as PNG, giving a logo that is
// wider than tall and has transparent corners.
QByteArray gradientLogo()
{
    QImage image(96, 64, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so it has to be cleared before the ellipse is drawn
    // over part of it.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 96, 64);
    g.setColorAt(0, QColor(255, 120, 40));
    g.setColorAt(1, QColor(140, 40, 200));
    p.setBrush(g);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(4, 4, 88, 56));
    // Painting is finished explicitly because the image is read by save() while the painter is
    // still in scope.
    p.end();
    QByteArray bytes;
    // The buffer writes straight into bytes, so the array holds the whole PNG once save() returns.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Builds a project with a fresh id. The optional arguments keep "not set" apart from "set but
// empty": std::nullopt for the emoji is a different case from QString(), and the icon row shows
// both.
Project project(const QString &name, std::optional<QString> emoji, std::optional<QString> background,
                std::optional<QByteArray> logo = std::nullopt)
{
    Project p;
    p.id = QUuid::createUuid();
    p.name = name;
    p.emoji = std::move(emoji);
    p.background = std::move(background);
    p.logo = std::move(logo);
    return p;
}

// Stacks all the sections in one column, built entirely in the constructor. The test reaches back
// into it through the public members: the task fields in the order they were added, the scroll
// area to move, and the tuner to wait for.
class Gallery final : public QWidget {
public:
    // The appearance member is ready before the body runs, since the first section already asks it
    // for highlights and text colours. The themed pixmaps come in finished, so the icon theme need
    // not be active here.
    Gallery(Defaults &defaults, const QList<QPixmap> &themed)
        : appearance(defaults)
    {
        setAutoFillBackground(true);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(20, 16, 20, 16);
        column->setSpacing(8);

        // Task fields on their highlights.
        column->addWidget(caption(QStringLiteral("TASK FIELDS (struck three-line, rejected, open, empty)"), this));
        auto *fields = new QHBoxLayout;
        TodoItem done;
        done.isDone = true;
        TodoItem rejected;
        rejected.isRejected = true;
        const QString text = QStringLiteral("Write the quarterly report for the board and send it to everyone");
        // Has to stay the first field added: the test reads fieldsShown.first() and expects three
        // strike lines. The swatch is 200 wide with margins of 8 on both sides, so the text wraps
        // within 184, and a change to the text, width or margins can change the line count.
        fields->addWidget(fieldOn(appearance.highlight(done), appearance.text(done), text, true, 200));
        fields->addWidget(fieldOn(appearance.highlight(rejected), appearance.text(rejected),
                                  QStringLiteral("Call the plumber"), true, 150));
        fields->addWidget(fieldOn(Color::clear(), appearance.text(TodoItem{}),
                                  QStringLiteral("Book the venue for the spring meetup"), false, 150));
        TaskField *empty = nullptr;
        // The extra argument hands the field back, because the prompt is set only on this one.
        // With no text in the field, the prompt has room to show.
        fields->addWidget(fieldOn(Color::clear(), appearance.text(TodoItem{}), QString(), true, 110, &empty));
        empty->setPrompt(QStringLiteral("Add a task"));
        fields->addStretch(1);
        column->addLayout(fields);

        // Project and Today icons.
        column->addWidget(caption(QStringLiteral("ICONS (emoji, heart, logo, initial, empty emoji, Default, "
                                                 "broken logo, Today) at 28 and 44"),
                                  this));
        // One project for each way an icon can be chosen, in the order the caption lists them.
        // "Logo" has both an emoji and a logo, so it shows which of the two wins, and "Broken"
        // carries bytes that are no image. The first entry is used again for the tinted rows
        // further down.
        const QList<Project> projects = {
            project(QStringLiteral("Rocket"), QStringLiteral("🚀"), QStringLiteral("Blue")),
            project(QStringLiteral("Love"), QStringLiteral("❤️"), QStringLiteral("Pink")),
            project(QStringLiteral("Logo"), QStringLiteral("🚀"), QStringLiteral("Mint"), gradientLogo()),
            project(QStringLiteral("apple"), std::nullopt, std::nullopt),
            project(QStringLiteral("Empty"), QString(), QStringLiteral("Peach")),
            project(QStringLiteral("zebra"), std::nullopt, QStringLiteral("Default")),
            project(QStringLiteral("Broken"), std::nullopt, QStringLiteral("Slate"), QByteArray("nope")),
        };
        for (double size : {28.0, 44.0}) {
            auto *icons = new QHBoxLayout;
            icons->setSpacing(10);
            for (const Project &p : projects)
                icons->addWidget(new ProjectIcon(p, size, this));
            icons->addWidget(new TodayIcon(size, this));
            icons->addStretch(1);
            column->addLayout(icons);
        }

        // Symbols: ours, in the accent, and the theme's where it has them.
        column->addWidget(caption(QStringLiteral("SYMBOLS (ours, accent, Adwaita where mapped)"), this));
        auto *ours = new QHBoxLayout;
        auto *accent = new QHBoxLayout;
        // Both rows are filled in the same pass, so each accent symbol stands in the same position
        // as its plain twin.
        for (const QString &name : Symbols::names()) {
            ours->addWidget(new SymbolView(name, 16, this));
            auto *blue = new SymbolView(name, 16, this);
            blue->setColor(Color::kelvorBlue());
            accent->addWidget(blue);
        }
        ours->addStretch(1);
        accent->addStretch(1);
        column->addLayout(ours);
        column->addLayout(accent);
        auto *theme = new QHBoxLayout;
        // The list may be empty or shorter than the two rows above, so these pixmaps do not line
        // up with them by position.
        for (const QPixmap &pixmap : themed) {
            auto *label = new QLabel(this);
            label->setPixmap(pixmap);
            theme->addWidget(label);
        }
        theme->addStretch(1);
        column->addLayout(theme);

        // Tints: every selection tint, a selected and an unselected row, a panel, paper.
        column->addWidget(caption(QStringLiteral("TINTS (selection tints; selected row; unselected row; "
                                                 "panel tint; Peach paper at 0.3)"),
                                  this));
        column->addWidget(new TintStrip);
        auto *tints = new QHBoxLayout;
        tints->setSpacing(14);
        // The selected row comes first, to match the order given in the caption.
        for (bool selected : {true, false}) {
            auto *row = new QWidget(this);
            row->setFixedSize(170, 30);
            auto *rowLayout = new QHBoxLayout(row);
            rowLayout->setContentsMargins(0, 0, 0, 0);
            rowLayout->addWidget(new ProjectIcon(projects[0], 20, row));
            rowLayout->addWidget(new QLabel(selected ? QStringLiteral("Selected row") : QStringLiteral("Row"), row), 1);
            // Applied to both rows with only the flag differing, so the unselected one shows what
            // the same call draws when nothing is selected.
            selectionHighlight(row, selected, defaults);
            tints->addWidget(row);
        }
        auto *panel = new QLabel(QStringLiteral("Panel"), this);
        panel->setAlignment(Qt::AlignCenter);
        panel->setFixedSize(120, 44);
        panelTint(panel, defaults);
        tints->addWidget(panel);
        auto *paper = new QLabel(QStringLiteral("Paper"), this);
        paper->setAlignment(Qt::AlignCenter);
        paper->setFixedSize(120, 44);
        projectPaper(paper, QStringLiteral("Peach"), 0.3);
        tints->addWidget(paper);
        tints->addStretch(1);
        column->addLayout(tints);

        // A slim scroller, the logo and a blank page.
        column->addWidget(caption(QStringLiteral("SLIM SCROLLER; APP LOGO; BLANK PAGE"), this));
        auto *bottom = new QHBoxLayout;
        scroller = new QScrollArea(this);
        scroller->setFixedSize(180, 200);
        scroller->setFrameShape(QFrame::NoFrame);
        // Made without a parent because setWidget() below hands it to the scroll area, which then
        // owns it.
        auto *list = new QWidget;
        auto *listLayout = new QVBoxLayout(list);
        // Thirty rows are far taller than the 200 the area offers, so there is something to
        // scroll.
        for (int i = 1; i <= 30; ++i)
            listLayout->addWidget(new QLabel(QStringLiteral("Row %1 with some text").arg(i), list));
        // The layout is already in place at this point, as QScrollArea requires of a widget it is
        // given.
        scroller->setWidget(list);
        scroller->setWidgetResizable(true);
        // Called once the list sits inside its scroll area. The tuner is kept because the test
        // waits until it has nothing pending.
        tuner = slimScroller(list);
        bottom->addWidget(scroller);
        bottom->addWidget(new AppLogo(64, this), 0, Qt::AlignTop);
        auto *page = new BlankPage(QStringLiteral("No Project Selected"),
                                   QStringLiteral("Choose a project in the sidebar, or create a new one to keep its "
                                                  "lists, ideas and time together."),
                                   new QPushButton(QStringLiteral("New Project")), this);
        // A fixed size keeps the page from being stretched or squeezed by its neighbours in the
        // row.
        page->setFixedSize(380, 330);
        bottom->addWidget(page);
        bottom->addStretch(1);
        column->addLayout(bottom);
        column->addStretch(1);
    }

    // Puts a task field on a swatch of the highlight colour and returns the swatch, which owns the
    // field. The margins take 16 off the width, so a swatch of 150 leaves 134 for the text. Every
    // field is also recorded in fieldsShown, and out, when given, receives it for further set-up.
    QWidget *fieldOn(const DynamicColor &highlight, const DynamicColor &color, const QString &text, bool struck,
                     int width, TaskField **out = nullptr)
    {
        auto *swatch = new Swatch(highlight, this);
        swatch->setFixedWidth(width);
        auto *layout = new QVBoxLayout(swatch);
        layout->setContentsMargins(8, 5, 8, 5);
        auto *field = new TaskField(swatch);
        field->setSize(appearance.size());
        field->setText(text);
        // The saved text equals the shown text, so the field does not stand for an edit in
        // progress.
        field->setSaved(text);
        field->setColor(color);
        field->setStruck(struck);
        layout->addWidget(field);
        // The swatches in a row share the height of the tallest, and the stretch keeps a short
        // field at the top of its swatch.
        layout->addStretch(1);
        fieldsShown.append(field);
        if (out)
            *out = field;
        return swatch;
    }

    TaskAppearance appearance;
    // In the order fieldOn() was called. The swatches own the fields, so the pointers are good
    // only while the gallery lives.
    QList<TaskField *> fieldsShown;
    QScrollArea *scroller = nullptr;
    ScrollTuner *tuner = nullptr;
};

// Renders the symbols that Adwaita provides, in the given colour. The icon theme is global to the
// application, so it is switched only for the loop, and the results are finished pixmaps that no
// longer depend on it. Without Adwaita on the machine the list is empty and the gallery just has
// an empty row.
QList<QPixmap> themedSymbols(const QColor &color)
{
    QList<QPixmap> result;
    if (!QDir(QStringLiteral("/usr/share/icons/Adwaita")).exists())
        return result;
    // Remembered before the change so that the same list can be put back at the end.
    const QStringList paths = QIcon::themeSearchPaths();
    QIcon::setThemeSearchPaths(paths + QStringList{QStringLiteral("/usr/share/icons")});
    QIcon::setThemeName(QStringLiteral("Adwaita"));
    for (const QString &name : Symbols::names()) {
        // Names the theme has no icon for are left out, which is why the result can be shorter
        // than Symbols::names().
        if (Symbols::fromTheme(name))
            result.append(QPixmap::fromImage(Symbols::image(name, QSize(20, 20), color)));
    }
    QIcon::setThemeName(QString());
    QIcon::setThemeSearchPaths(paths);
    return result;
}

class GalleryTest : public LookTest {};

// Builds a new gallery for each appearance and takes two pictures of it, one just after scrolling
// and one after the bar has faded. The set-up steps are ASSERTs, since the pictures mean nothing
// if the folder, the tuner or a save fails.
TEST_F(GalleryTest, Screenshots)
{
    const QString folder = screenshotFolder();
    ASSERT_TRUE(QDir().mkpath(folder));
    for (Appearance a : {Appearance::light, Appearance::dark}) {
        const QString name = a == Appearance::dark ? QStringLiteral("dark") : QStringLiteral("light");
        // Comes before the gallery is built, because the themed pixmaps are rendered in one fixed
        // colour and could not follow a later change.
        useAppearance(a);
        // Declared before the gallery so that it is destroyed after it; the gallery's widgets are
        // given these preferences.
        TempDefaults defaults;
        Gallery gallery(*defaults, themedSymbols(Color::system(SystemColor::label, a)));
        gallery.resize(900, 860);
        gallery.show();
        // The scroll area must be set up by its tuner before it is scrolled, or the first picture
        // might be taken without the slim bar.
        ASSERT_TRUE(waitFor([&] { return !gallery.tuner->pending(); }));
        QCoreApplication::processEvents();

        // The struck field wraps onto three lines, one strike line each.
        EXPECT_EQ(gallery.fieldsShown.first()->strikeLines().size(), 3);

        // Scrolling brings the bar into view, and the picture is taken at once, before it has time
        // to fade.
        gallery.scroller->verticalScrollBar()->setValue(60);
        const QString busy = folder + QStringLiteral("/look-gallery-scrolling-%1.png").arg(name);
        ASSERT_TRUE(gallery.grab().save(busy));

        // After a moment without scrolling the bar has faded away: its lane shows
        // the same as the content beside it.
        QScrollArea *area = gallery.scroller;
        // Compares each pixel of the lane with the one just left of it in the same row, so the
        // background may vary from row to row. The area is grabbed anew on every call, which lets
        // waitFor() follow the fade. It relies on the row texts ending short of the lane.
        auto laneClear = [area] {
            const QImage shot = area->grab().toImage();
            const int left = area->width() - ScrollTuner::extent;
            for (int y = 0; y < shot.height(); ++y)
                for (int x = left; x < shot.width(); ++x)
                    if (shot.pixel(x, y) != shot.pixel(left - 1, y))
                        return false;
            return true;
        };
        // Checked first to prove that the bar was visible and that the comparison can fail;
        // otherwise the wait below would pass even if no bar had ever been drawn.
        EXPECT_FALSE(laneClear());
        // Allows 3000 ms instead of the default 2000, as the pause and the fade both have to pass.
        EXPECT_TRUE(waitFor(laneClear, 3000));
        const QString idle = folder + QStringLiteral("/look-gallery-idle-%1.png").arg(name);
        ASSERT_TRUE(gallery.grab().save(idle));
        // An almost empty picture compresses to a very small PNG, so a minimum size catches a
        // gallery that was saved without its content.
        EXPECT_GT(QFileInfo(busy).size(), 10000);
        std::cout << "wrote " << busy.toStdString() << " and " << idle.toStdString() << std::endl;
    }
}

} // namespace
