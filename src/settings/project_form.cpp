/*
 * Shows a sheet that creates a project or edits an existing one. Fields hold the draft: name,
 * icon, logo, background and completed state. The constructor fills them, build() makes the
 * widgets and connects their signals, and the handlers change a field and, where the looks depend
 * on it, call refresh() to bring the widgets in line. The draft reaches the store only in save().
 * A logo takes precedence over an icon, and with neither the preview shows the name's initial.
 */
#include "project_form.h"

#include "elided_label.h"
#include "filled_button.h"
#include "icon_chooser.h"
#include "logo_image.h"
#include "look.h"
#include "project_logo.h"
#include "project_palette.h"
#include "project_paper.h"
#include "records.h"
#include "store.h"
#include "symbols.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>

namespace {

constexpr double titlePixels = 17;
constexpr double namePixels = 15;
constexpr double headlinePixels = 13;
constexpr double captionPixels = 10;
constexpr double previewTextPixels = 26;
constexpr double paperStrength = 0.21;
constexpr double swatchOpacity = 0.48;
constexpr double swatchBorderOpacity = 0.22;
// The draft holds a paper name even when the project has no background: the constructor turns an
// absent value into this name and save() turns it back. Swatches are matched by the same text, so
// the palette's default entry has to carry this name to be marked.
const QString defaultPaper = QStringLiteral("Default");

// The translucent fill behind the preview.
const DynamicColor &material()
{
    static const DynamicColor color(QColor(120, 120, 128, 30), QColor(80, 80, 86, 150));
    return color;
}

QLabel *label(const QString &text, double pixels, QFont::Weight weight, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setFont(Look::font(pixels, weight));
    return l;
}

} // namespace

// The header card: the project's paper under a rounded clip.
class FormCard final : public QWidget {
public:
    static constexpr double cornerRadius = 14;

    explicit FormCard(QWidget *parent)
        : QWidget(parent)
    {
    }

    void setPaper(const std::optional<QString> &paper)
    {
        if (m_paper == paper)
            return;
        m_paper = paper;
        setProperty("paper", paper ? QVariant(*paper) : QVariant());
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setClipPath(Look::continuousRoundedRect(QRectF(rect()), cornerRadius));
        ProjectPaper::paint(&p, QRectF(rect()), m_paper, paperStrength, Look::appearance(this));
    }

private:
    std::optional<QString> m_paper;
};

// The preview: the logo, else the emoji, else the initial, on a rounded square.
class FormPreview final : public QWidget {
public:
    static constexpr double cornerRadius = 13;
    static constexpr double logoPadding = 4;

    explicit FormPreview(QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(ProjectForm::previewSide, ProjectForm::previewSide);
    }

    // With a logo the text is dropped, so the accessible name is empty too. Bytes from which
    // LogoImage::image makes nothing mark the preview with the folder symbol. The emoji flag only
    // picks the font in paintEvent.
    void set(const std::optional<QByteArray> &logo, const QString &text, bool emoji)
    {
        m_logo = logo;
        m_text = logo ? QString() : text;
        m_emoji = emoji;
        setProperty("text", m_text);
        setProperty("logo", bool(logo));
        setAccessibleName(m_text);
        Symbols::mark(this, logo && !LogoImage::image(*logo) ? QStringLiteral("folder") : QString());
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const Appearance appearance = Look::appearance(this);
        const QRectF square(rect());
        p.fillPath(Look::continuousRoundedRect(square, cornerRadius), material().resolved(appearance));
        const QColor label = Color::system(SystemColor::label, appearance);
        if (m_logo) {
            LogoImage::paint(&p, square.adjusted(logoPadding, logoPadding, -logoPadding, -logoPadding), *m_logo,
                             label);
            return;
        }
        p.setFont(m_emoji ? Look::emojiFont(previewTextPixels, QFont::Medium)
                          : Look::font(previewTextPixels, QFont::Medium));
        p.setPen(label);
        p.drawText(square, Qt::AlignCenter, m_text);
    }

private:
    std::optional<QByteArray> m_logo;
    QString m_text;
    bool m_emoji = false;
};

// One background choice: a tinted circle, marked when chosen.
class Swatch final : public QPushButton {
public:
    Swatch(const NamedColor &entry, QWidget *parent)
        : QPushButton(parent)
        , m_entry(entry)
    {
        setObjectName(QStringLiteral("swatch:") + entry.name);
        // An auto-default button takes over as the dialog's default while it has the focus, so
        // Return would press the swatch instead of Save. Tab-only focus means that clicking a
        // colour leaves the cursor in the name field.
        setAutoDefault(false);
        setFocusPolicy(Qt::TabFocus);
        setFixedSize(ProjectForm::swatchSide, ProjectForm::swatchSide);
        setToolTip(entry.name);
        setAccessibleName(entry.name);
        setCursor(Qt::PointingHandCursor);
        setChosen(false);
    }

    QString paperName() const { return m_entry.name; }

    // A chosen swatch gets the checkmark, an unchosen Default the nosign, and other unchosen
    // colours nothing. This changes one swatch alone; refresh() calls it on the whole row, so that
    // a new choice clears the last.
    void setChosen(bool chosen)
    {
        m_chosen = chosen;
        m_symbol = chosen ? QStringLiteral("checkmark")
                          : (m_entry.name == defaultPaper ? QStringLiteral("nosign") : QString());
        Symbols::mark(this, m_symbol);
        setProperty("chosen", chosen);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const Appearance appearance = Look::appearance(this);
        // Half a pixel in, so that the 1 pixel border, centred on the circle's edge, isn't cut off
        // at the widget's bounds. The focus ring is 2 wide and goes in by 1 for the same reason.
        const QRectF circle = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(Color::system(SystemColor::secondaryLabel).opacity(swatchBorderOpacity).resolved(appearance), 1));
        p.setBrush(m_entry.color.opacity(swatchOpacity).resolved(appearance));
        p.drawEllipse(circle);
        if (hasFocus()) {
            p.setPen(QPen(Color::kelvorBlue(appearance), 2));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        }
        if (m_symbol.isEmpty())
            return;
        const double side = Symbols::side(headlinePixels);
        const QRectF box(circle.center().x() - side / 2, circle.center().y() - side / 2, side, side);
        const SystemColor color = m_chosen ? SystemColor::label : SystemColor::secondaryLabel;
        Symbols::paint(&p, box, m_symbol, Color::system(color, appearance));
    }

private:
    NamedColor m_entry;
    bool m_chosen = false;
    QString m_symbol;
};

const QList<ProjectForm::Group> &ProjectForm::groups()
{
    // Explicit code points: variation selectors and the runner's joiner are part of the stored text.
    struct Table {
        const char *name;
        const char32_t *emoji;
    };
    static const Table table[] = {
        {"Favorites",
         U"\U0001F47B\U0001F680\U0001F3AF\U0001F48E\U0001FA90\U0001F308"
         U"\U00002728\U0001F9E0\U0001F3A8\U0001F331\U000026A1\U0000FE0F\U0001F52E"
         U"\U0001F98B\U0001F6F8\U0001F433\U0001F3D4\U0000FE0F\U0001FAE7\U0001F319"
         U"\U0001F9E9\U0001F4A1\U0001F4DA\U0001F3E1\U0001F3A7\U0001F4BC"},
        {"Work",
         U"\U0001F4BB\U0001F5A5\U0000FE0F\U0001F4F1\U00002328\U0000FE0F\U0001F6E0\U0000FE0F\U00002699\U0000FE0F"
         U"\U0001F4CB\U0001F5C2\U0000FE0F\U0001F4CA\U0001F4C8\U0001F4DD\U0001F5D3\U0000FE0F"
         U"\U0001F4CC\U0001F4CE\U0000270F\U0000FE0F\U0001F4D0\U0001F50D\U0001F9EA"
         U"\U0001F52C\U0001F511\U0001F4AC\U00002709\U0000FE0F\U0001F3C6\U0001F91D"},
        {"Nature",
         U"\U0001F30A\U0001F335\U0001F334\U0001F33B\U0001F337\U0001F338"
         U"\U0001F340\U0001F341\U0001F344\U0001F332\U0001F31E\U0001F525"
         U"\U00002744\U0000FE0F\U0001F4A7\U0001F423\U0001F41D\U0001F419\U0001F422"
         U"\U0001F98A\U0001F43C\U0001F431\U0001F436\U0001F99C\U0001F9A6"},
        {"Life",
         U"\U00002615\U0000FE0F\U0001F375\U0001F34A\U0001F353\U0001F352\U0001F355"
         U"\U0001F951\U0001F950\U0001F382\U0001F957\U0001F3C3\U0000200D\U00002640\U0000FE0F\U0001F9D8"
         U"\U0001F3BE\U000026BD\U0000FE0F\U0001F6B2\U00002708\U0000FE0F\U0001F3DD\U0000FE0F\U000026FA\U0000FE0F"
         U"\U0001F5FA\U0000FE0F\U0001F392\U0001F6CB\U0000FE0F\U0001FAB4\U0001F499\U00002764\U0000FE0F"},
        {"Creative",
         U"\U0001F4F7\U0001F3A5\U0001F3AC\U0001F3AE\U0001F579\U0000FE0F\U0001F3B2"
         U"\U0001F3B8\U0001F3A4\U0001F3B9\U0001F3BB\U0001F3B5\U0001F3AD"
         U"\U0001F58C\U0000FE0F\U0001F58D\U0000FE0F\U0001F4D6\U00002712\U0000FE0F\U0001FA84\U0001FAA9"
         U"\U0001F916\U0001F47E\U0001F9F8\U0001F9F5\U0001FAA1\U0001F9F6"},
    };
    static const QList<Group> list = [] {
        QList<Group> result;
        for (const Table &row : table) {
            // The view's length stops at the terminating zero. fromUcs4 writes code points above
            // U+FFFF as two code units, so the string's size isn't the number of emoji;
            // characters() can split it properly.
            const std::u32string_view text(row.emoji);
            result.append({QString::fromLatin1(row.name), QString::fromUcs4(text.data(), qsizetype(text.size()))});
        }
        return result;
    }();
    return list;
}

// Splits text into what a reader sees as single characters. U+26A1 followed by U+FE0F is two code
// units but one entry; cutting by QChar would part the selector from its sign or break a surrogate
// pair.
QStringList ProjectForm::characters(const QString &text)
{
    QStringList result;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    // Past the end toNextBoundary returns -1, which is below start and ends the loop. Empty text
    // doesn't enter it and gives an empty list.
    for (qsizetype end = finder.toNextBoundary(); end > start; end = finder.toNextBoundary()) {
        result.append(text.mid(start, end - start));
        start = end;
    }
    return result;
}

// A blank name yields A, and "  paint shop" yields P. Taking a whole grapheme keeps a letter and
// its combining accent together. Upper-casing can lengthen the result, as ß becomes SS.
QString ProjectForm::initial(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("A");
    return characters(trimmed).value(0).toUpper();
}

// The project is copied into the draft and the pointer isn't kept, so it only has to be valid
// during this call. A null project means a new one: m_projectID stays empty, and that decides the
// mode later on.
ProjectForm::ProjectForm(Store *store, const Project *project, const QString &suggested, Select select,
                         QWidget *parent)
    : QDialog(parent, Qt::Sheet)
    , m_store(store)
    , m_select(std::move(select))
{
    if (project) {
        m_projectID = project->id;
        m_name = project->name;
        m_icon = project->emoji.value_or(QString());
        m_logo = project->logo;
        m_paper = project->background.value_or(defaultPaper);
        m_completed = project->isCompleted;
    } else {
        m_icon = suggested;
        m_paper = defaultPaper;
    }
    setObjectName(QStringLiteral("projectForm"));
    setWindowModality(Qt::WindowModal);
    // build() reads the draft for its starting values, so it comes after the fields are filled.
    // refresh() uses the widgets, so neither it nor the store's signal may come before build().
    build();
    // Whether the name is free depends on every project's name.
    connect(m_store, &Store::edited, this, [this](const Store::Edit &edit) {
        // The draft isn't reloaded here, so what the user has typed survives edits made elsewhere.
        if (edit.touchesProjects())
            refresh();
    });
    refresh();
    m_nameField->setFocus();
}

ProjectForm *ProjectForm::present(Store *store, std::optional<QUuid> projectID, const QString &suggested,
                                  Select select, QWidget *parent)
{
    // Without an ID, or when the lookup gives null, the sheet opens for a new project. open()
    // returns at once, so a new project's ID reaches the caller through select and not through the
    // returned form, which deletes itself on closing.
    const Project *project = projectID ? findByID(store->committed().projects, *projectID) : nullptr;
    auto *form = new ProjectForm(store, project, suggested, std::move(select), parent);
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->open();
    return form;
}

void ProjectForm::build()
{
    const QString title = m_projectID ? QStringLiteral("Project Settings") : QStringLiteral("New Project");
    setWindowTitle(title);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(16);

    m_title = label(title, titlePixels, QFont::Bold, this);
    m_title->setObjectName(QStringLiteral("title"));
    column->addWidget(m_title);

    // The header card: preview, name and warning.
    m_card = new FormCard(this);
    m_card->setObjectName(QStringLiteral("card"));
    auto *cardRow = new QHBoxLayout(m_card);
    cardRow->setContentsMargins(12, 12, 12, 12);
    cardRow->setSpacing(12);
    m_preview = new FormPreview(m_card);
    m_preview->setObjectName(QStringLiteral("preview"));
    cardRow->addWidget(m_preview, 0, Qt::AlignVCenter);
    auto *nameColumn = new QVBoxLayout;
    nameColumn->setSpacing(4);
    m_nameField = new ElidedLineEdit(m_card);
    m_nameField->setText(m_name);
    m_nameField->setObjectName(QStringLiteral("name"));
    m_nameField->setPlaceholderText(QStringLiteral("Project name"));
    m_nameField->setFont(Look::font(namePixels, QFont::DemiBold));
    m_nameField->setFrame(false);
    // With no frame and a transparent base, the card's paper shows through behind the name.
    QPalette clear = m_nameField->palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    m_nameField->setPalette(clear);
    nameColumn->addWidget(m_nameField);
    m_warning = label(QStringLiteral("A project with this name already exists. It may be among your completed ones."),
                      captionPixels, QFont::Normal, m_card);
    m_warning->setObjectName(QStringLiteral("warning"));
    m_warning->setWordWrap(true);
    Look::setForeground(m_warning, Color::system(SystemColor::red));
    m_warning->hide();
    nameColumn->addWidget(m_warning);
    cardRow->addLayout(nameColumn, 1);
    column->addWidget(m_card);

    m_chooser = new IconChooser(this);
    m_chooser->setObjectName(QStringLiteral("iconChooser"));
    column->addWidget(m_chooser);

    // The background section.
    auto *background = new QVBoxLayout;
    background->setSpacing(10);
    auto *backgroundHeader = new QHBoxLayout;
    backgroundHeader->addWidget(label(QStringLiteral("Project background"), headlinePixels, QFont::DemiBold, this));
    backgroundHeader->addStretch(1);
    m_paperName = label(m_paper, headlinePixels, QFont::Normal, this);
    m_paperName->setObjectName(QStringLiteral("paperName"));
    Look::setForeground(m_paperName, Color::system(SystemColor::secondaryLabel));
    backgroundHeader->addWidget(m_paperName);
    background->addLayout(backgroundHeader);
    auto *swatchRow = new QHBoxLayout;
    swatchRow->setSpacing(12);
    swatchRow->addStretch(1);
    for (const NamedColor &entry : ProjectPalette::choices()) {
        auto *swatch = new Swatch(entry, this);
        connect(swatch, &QPushButton::clicked, this, [this, name = entry.name] { setPaper(name); });
        m_swatches.append(swatch);
        swatchRow->addWidget(swatch);
    }
    swatchRow->addStretch(1);
    background->addLayout(swatchRow);
    column->addLayout(background);

    // Only an existing project gets this part, so code that uses m_completedSwitch has to allow
    // for its absence. Toggling changes the draft alone; the store hears of it in save().
    if (m_projectID) {
        auto *divider = new QFrame(this);
        divider->setFrameShape(QFrame::HLine);
        divider->setFrameShadow(QFrame::Plain);
        divider->setFixedHeight(1);
        Look::setForeground(divider, Color::system(SystemColor::separator));
        column->addWidget(divider);
        m_completedSwitch = new QCheckBox(QStringLiteral("Completed project"), this);
        m_completedSwitch->setObjectName(QStringLiteral("completed"));
        m_completedSwitch->setToolTip(QStringLiteral("Stop tracking time and hide this project from the menu bar."));
        m_completedSwitch->setChecked(m_completed);
        connect(m_completedSwitch, &QCheckBox::toggled, this, [this](bool on) { m_completed = on; });
        column->addWidget(m_completedSwitch);
    }

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("cancel"));
    m_cancel->setAutoDefault(false);
    buttons->addWidget(m_cancel);
    m_default = new FilledButton(m_projectID ? QStringLiteral("Save") : QStringLiteral("Create"), this);
    m_default->setObjectName(QStringLiteral("save"));
    m_default->setDefault(true);
    buttons->addWidget(m_default);
    column->addLayout(buttons);

    connect(m_nameField, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_name = text;
        refresh();
    });
    // An emptied icon field leaves the logo alone, while a filled one replaces it. Together with
    // the handlers below and chooseLogo(), this leaves at most one of icon and logo set after a
    // choice.
    connect(m_chooser, &IconChooser::iconEdited, this, [this](const QString &icon) {
        m_icon = icon;
        if (!icon.isEmpty())
            m_logo.reset();
        refresh();
    });
    connect(m_chooser, &IconChooser::emojiClicked, this, [this](const QString &emoji) {
        m_logo.reset();
        m_icon = emoji;
        refresh();
    });
    connect(m_chooser, &IconChooser::useInitial, this, [this] {
        m_logo.reset();
        m_icon.clear();
        refresh();
    });
    connect(m_chooser, &IconChooser::chooseLogo, this, &ProjectForm::chooseLogo);
    connect(m_chooser, &IconChooser::categoryChosen, this, [this](int category) {
        m_category = category;
        refresh();
    });
    // refresh() hands m_imageError to the chooser each time, so without the reset an alert already
    // closed would be passed on again.
    connect(m_chooser, &IconChooser::alertClosed, this, [this] {
        m_imageError.reset();
        refresh();
    });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_default, &QPushButton::clicked, this, &ProjectForm::save);
}

bool ProjectForm::nameAvailable() const
{
    return m_store->projectNameAvailable(m_name, m_projectID);
}

void ProjectForm::setPaper(const QString &paper)
{
    m_paper = paper;
    refresh();
}

void ProjectForm::chooseLogo()
{
    // No result changes nothing. An error is kept for the chooser and leaves the present logo and
    // icon as they were. Otherwise the image becomes the logo and the icon is cleared, so the two
    // don't compete.
    ProjectLogo::select(this, [this](const std::optional<ProjectLogo::Result> &result) {
        if (!result)
            return;
        if (result->error) {
            m_imageError = result->error;
        } else {
            m_logo = result->png;
            m_icon.clear();
        }
        refresh();
    });
}

void ProjectForm::save()
{
    // The button is disabled while the name isn't available, but the check is repeated because
    // save() can also be called without the button.
    if (!nameAvailable())
        return;
    const QString trimmed = m_name.trimmed();
    // A new project has to exist before it can be configured, so addProject comes first and
    // supplies the ID. Both cases then go through the same configureProject call.
    const QUuid id = m_projectID ? *m_projectID : m_store->addProject(trimmed);
    // Empty and default values are written as absent, the reverse of what the constructor did. An
    // empty icon and the paper Default both become nullopt, so opening and saving a project
    // without them doesn't add them.
    const std::optional<QString> emoji = m_icon.isEmpty() ? std::nullopt : std::optional<QString>(m_icon);
    const std::optional<QString> background =
        m_paper == defaultPaper ? std::nullopt : std::optional<QString>(m_paper);
    m_store->configureProject(id, trimmed, emoji, m_completed, background, m_logo);
    // Runs after configureProject, so that the receiver is called once the project's settings have
    // been handed over. Saving an existing project doesn't call it.
    if (!m_projectID && m_select)
        m_select(id);
    accept();
}

// Can be run again at any time after build(). It doesn't write to the name field, so the cursor
// stays where the user is typing.
void ProjectForm::refresh()
{
    m_preview->set(m_logo, m_icon.isEmpty() ? initial() : m_icon, !m_icon.isEmpty());
    m_card->setPaper(m_paper == defaultPaper ? std::nullopt : std::optional<QString>(m_paper));
    const bool available = nameAvailable();
    // A blank name gets no warning, though the button still follows availability alone. If "Home"
    // is taken, typing it shows the warning and disables Create.
    const bool warn = !m_name.trimmed().isEmpty() && !available;
    m_default->setEnabled(available);
    m_chooser->setState(m_icon, m_logo.has_value(), m_category, m_imageError);
    m_paperName->setText(m_paper);
    for (Swatch *swatch : std::as_const(m_swatches))
        swatch->setChosen(swatch->paperName() == m_paper);
    // isVisibleTo leaves aside whether the sheet itself is shown yet. isVisible would be false
    // during the constructor's refresh, whatever the warning's own state.
    if (warn != m_warning->isVisibleTo(this)) {
        m_warning->setVisible(warn);
    }
    // The sheet keeps its width and takes the height its content needs.
    layout()->activate();
    // The warning wraps, so the height can depend on the width. Showing or hiding it only marks
    // the layout as outdated; without activate() first, the sizes read here could be the old ones.
    const int height = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(sheetWidth)
                                                     : layout()->totalSizeHint().height();
    setFixedSize(sheetWidth, height);
}
