/*
 * Shows the icon state it is given and reports user actions as signals, without deciding the new
 * state itself. setState() is the way in: it fills the field, relabels the fixed set of grid cells
 * when the group changes, marks the chosen emoji and opens or closes the error alert. Clicks and
 * typing go out as signals, and the grid and its marks change when the owner answers with another
 * setState(). m_category starts at -1, so the first setState() call always fills the grid.
 */
#include "icon_chooser.h"

#include "alert.h"
#include "look.h"
#include "project_form.h"
#include "text.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>

namespace {

constexpr double headlinePixels = 13;
constexpr double fieldPixels = 13;
const QString alertTitle = QStringLiteral("Could not open logo");

} // namespace

EmojiCell::EmojiCell(QWidget *parent)
    : QPushButton(parent)
{
    // Keeps Return in a dialog from pressing whichever cell has focus as an auto-default button.
    // Focus by Tab alone means that a mouse click leaves the focus where it was, for example in
    // the icon field.
    setAutoDefault(false);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    setCursor(Qt::PointingHandCursor);
}

void EmojiCell::setEmoji(const QString &emoji)
{
    if (m_emoji == emoji)
        return;
    m_emoji = emoji;
    setAccessibleName(emoji);
    update();
}

void EmojiCell::setMarked(bool marked)
{
    if (m_marked == marked)
        return;
    m_marked = marked;
    update();
}

QSize EmojiCell::sizeHint() const
{
    return {minimumHeight, minimumHeight};
}

// The small width lets the eight columns shrink with the form, while the height stays at the full
// cell height.
QSize EmojiCell::minimumSizeHint() const
{
    return {10, minimumHeight};
}

// Paints the whole cell without the base class, so no button frame appears. The order matters:
// tint first, then the focus ring, then the emoji on top.
void EmojiCell::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Appearance appearance = Look::appearance(this);
    const QRectF box(rect());
    if (m_marked)
        p.fillPath(Look::continuousRoundedRect(box, cornerRadius),
                   Color::kelvorBlue().opacity(markOpacity).resolved(appearance));
    if (hasFocus()) {
        p.setPen(QPen(Color::kelvorBlue(appearance), 2));
        // The pen is two wide and centred on its path, so an inset of one keeps the ring inside
        // the cell; the radius shrinks by the same one to stay parallel to the tint's edge.
        p.drawPath(Look::continuousRoundedRect(box.adjusted(1, 1, -1, -1), cornerRadius - 1));
    }
    p.setFont(Look::emojiFont(emojiPixels));
    p.setPen(Color::system(SystemColor::label, appearance));
    p.drawText(box, Qt::AlignCenter, m_emoji);
}

IconChooser::IconChooser(QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto *header = new QHBoxLayout;
    auto *title = new QLabel(QStringLiteral("Project icon"), this);
    title->setFont(Look::font(headlinePixels, QFont::DemiBold));
    header->addWidget(title);
    header->addStretch(1);
    m_logoButton = new QPushButton(QStringLiteral("Choose Logo\u2026"), this);
    m_logoButton->setObjectName(QStringLiteral("chooseLogo"));
    m_logoButton->setAutoDefault(false);
    header->addWidget(m_logoButton);
    m_initialButton = new QPushButton(QStringLiteral("Use initial"), this);
    m_initialButton->setObjectName(QStringLiteral("useInitial"));
    m_initialButton->setAutoDefault(false);
    m_initialButton->setFlat(true);
    m_initialButton->setCursor(Qt::PointingHandCursor);
    Look::setForeground(m_initialButton, Color::kelvorBlue());
    header->addWidget(m_initialButton);
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("iconField"));
    m_field->setPlaceholderText(QStringLiteral("Icon"));
    m_field->setToolTip(QStringLiteral("Paste an emoji here"));
    m_field->setFixedWidth(fieldWidth);
    m_field->setAlignment(Qt::AlignCenter);
    m_field->setFont(Look::emojiFont(fieldPixels));
    header->addWidget(m_field);
    column->addLayout(header);

    auto *picker = new QWidget(this);
    picker->setObjectName(QStringLiteral("groups"));
    picker->setAccessibleName(QStringLiteral("Icons"));
    auto *segments = new QHBoxLayout(picker);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(0);
    m_groups = new QButtonGroup(this);
    m_groups->setExclusive(true);
    const QList<ProjectForm::Group> &groups = ProjectForm::groups();
    for (int i = 0; i < groups.size(); ++i) {
        auto *segment = new QPushButton(groups[i].name, picker);
        segment->setObjectName(QStringLiteral("group:") + groups[i].name);
        segment->setCheckable(true);
        segment->setAutoDefault(false);
        segment->setFocusPolicy(Qt::TabFocus);
        segment->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The button id is the group's index, so idClicked delivers the category directly.
        m_groups->addButton(segment, i);
        m_groupButtons.append(segment);
        segments->addWidget(segment);
    }
    column->addWidget(picker);
    // idClicked comes from user clicks and not from setChecked(), so setState() can check a
    // segment without reporting it back. A click on the group already shown is dropped.
    connect(m_groups, &QButtonGroup::idClicked, this, [this](int id) {
        if (id != m_category)
            Q_EMIT categoryChosen(id);
    });

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(gridSpacing);
    grid->setVerticalSpacing(gridSpacing);
    for (int c = 0; c < columns; ++c) {
        grid->setColumnStretch(c, 1);
        grid->setColumnMinimumWidth(c, 10);
    }
    // The cells are created once, as many as the first group has emoji, and setState() reuses them
    // for each group.
    const qsizetype count = ProjectForm::characters(groups.value(0).emoji).size();
    for (qsizetype i = 0; i < count; ++i) {
        auto *cell = new EmojiCell(this);
        cell->setObjectName(QStringLiteral("emoji:%1").arg(i));
        // Reads the emoji at the time of the click, because the cell's emoji changes with the
        // group.
        connect(cell, &QPushButton::clicked, this, [this, cell] { Q_EMIT emojiClicked(cell->emoji()); });
        m_cells.append(cell);
        // Fills row by row: with eight columns, cell 10 goes to row 1, column 2.
        grid->addWidget(cell, int(i / columns), int(i % columns));
    }
    column->addLayout(grid);

    connect(m_logoButton, &QPushButton::clicked, this, &IconChooser::chooseLogo);
    connect(m_initialButton, &QPushButton::clicked, this, &IconChooser::useInitial);
    // textEdited fires for user edits but not for setText(), so the corrections made in edited()
    // and setState() do not loop back.
    connect(m_field, &QLineEdit::textEdited, this, &IconChooser::edited);
}

// Steps back one grapheme boundary from the end, so an emoji made of several code points stays
// whole. For "ab" the boundary before the end is 1, giving "b".
QString IconChooser::lastCharacter(const QString &text)
{
    if (text.isEmpty())
        return {};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.toEnd();
    const qsizetype start = finder.toPreviousBoundary();
    return text.mid(start < 0 ? 0 : start);
}

void IconChooser::edited(const QString &text)
{
    // Typing after an existing icon replaces it: "A" followed by "B" arrives as "AB" and is cut to
    // "B" before the signal goes out.
    const QString icon = lastCharacter(text);
    if (icon != text)
        m_field->setText(icon);
    m_icon = icon;
    Q_EMIT iconEdited(icon);
}

void IconChooser::setState(const QString &icon, bool hasLogo, int category, const std::optional<QString> &imageError)
{
    m_icon = icon;
    // Setting equal text again would still move the cursor and clear the undo history, so it is
    // skipped.
    if (m_field->text() != icon)
        m_field->setText(icon);
    m_logoButton->setText(hasLogo ? QStringLiteral("Replace Logo\u2026") : QStringLiteral("Choose Logo\u2026"));

    const QList<ProjectForm::Group> &groups = ProjectForm::groups();
    // An index out of range shows the nearest group: with six groups, 9 becomes 5 and -2 becomes
    // 0.
    const int shown = std::clamp(category, 0, int(groups.size()) - 1);
    if (shown != m_category) {
        m_category = shown;
        m_groupButtons[shown]->setChecked(true);
        const QStringList emoji = ProjectForm::characters(groups[shown].emoji);
        for (qsizetype i = 0; i < m_cells.size(); ++i) {
            // Past the end of a shorter group, value() gives an empty string, and the cell is
            // hidden.
            m_cells[i]->setEmoji(emoji.value(i));
            m_cells[i]->setVisible(i < emoji.size());
        }
    }
    // Runs on each call, since the icon can change while the group stays. The test for an empty
    // icon keeps cells with no emoji from being marked as a match.
    for (EmojiCell *cell : std::as_const(m_cells))
        cell->setMarked(!icon.isEmpty() && textEqual(cell->emoji(), icon));

    // An alert that is already open stays as it is, so repeated calls with an error do not stack
    // alerts. A call without an error closes it.
    if (imageError && !m_alert)
        showAlert(*imageError);
    else if (!imageError && m_alert)
        m_alert->close();
}

void IconChooser::showAlert(const QString &message)
{
    auto *alert = new Alert(alertTitle, message, window());
    alert->setObjectName(QStringLiteral("logoAlert"));
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setEscapeButton(alert->addButton(QStringLiteral("OK")));
    m_alert = alert;
    connect(alert, &QDialog::finished, this, [this, alert] {
        // The pointer is cleared before the signal, so a slot that calls setState() in response no
        // longer sees this alert as open. It must also be cleared here because WA_DeleteOnClose
        // destroys the alert and m_alert is a plain pointer.
        if (m_alert == alert)
            m_alert = nullptr;
        Q_EMIT alertClosed();
    });
    alert->open();
}
