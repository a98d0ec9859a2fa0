/*
 * Builds settings pages whose controls mirror values in a shared Defaults object. Each bound
 * control gets two halves: a connection that writes the user's change, and a reader closure that
 * copies the stored value back into the widget. A change in Defaults runs the readers of a visible
 * page, while a hidden page catches up when it is shown. Readers silence a control's signals as
 * they update it, so refreshing doesn't turn into writing. The round colour button and the label
 * helper support the same forms.
 */
#include "settings_form.h"

#include "defaults.h"
#include "look.h"
#include "symbols.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr double sectionRadius = 8;

} // namespace

SettingsSection::SettingsSection(QWidget *parent)
    : QWidget(parent)
    , m_rows(new QFormLayout(this))
{
    m_rows->setContentsMargins(12, 8, 12, 8);
    m_rows->setHorizontalSpacing(16);
    m_rows->setVerticalSpacing(8);
    // Controls keep their natural width instead of stretching with the window.
    m_rows->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    m_rows->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_rows->setRowWrapPolicy(QFormLayout::DontWrapRows);
}

void SettingsSection::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Appearance appearance = Look::appearance(this);
    // The half-pixel inset centres the one-pixel border on whole pixels; on the raw edge it would
    // blur and be partly clipped.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Translucent rather than solid, so the window's background shows through: about 5% white in
    // dark appearance, about 3% black otherwise.
    const QColor fill = appearance == Appearance::dark ? QColor(255, 255, 255, 13) : QColor(0, 0, 0, 8);
    p.setPen(QPen(Color::system(SystemColor::separator).resolved(appearance), 1));
    p.setBrush(fill);
    p.drawPath(Look::continuousRoundedRect(box, sectionRadius));
}

// The page keeps only a reference to defaults, which must therefore outlive it.
SettingsPage::SettingsPage(Defaults &defaults, QWidget *parent)
    : QWidget(parent)
    , m_defaults(defaults)
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(20, 16, 20, 16);
    m_layout->setSpacing(6);
    // During construction the page isn't visible yet, so changes made then don't run the readers.
    connect(&m_defaults, &Defaults::changed, this, [this] {
        if (isVisible())
            refresh();
    });
}

void SettingsPage::refresh()
{
    // Readers run in the order they were registered, and each one runs whichever key changed.
    for (const auto &reader : std::as_const(m_readers))
        reader();
}

void SettingsPage::showEvent(QShowEvent *event)
{
    // Refreshing first means the controls hold current values before the page is painted.
    refresh();
    QWidget::showEvent(event);
}

SettingsSection *SettingsPage::section(const QString &header, const QString &footer)
{
    if (!header.isEmpty()) {
        auto *title = new QLabel(header, this);
        title->setFont(Look::font(13, QFont::DemiBold));
        title->setContentsMargins(4, 8, 0, 0);
        m_layout->addWidget(title);
    } else if (m_layout->count() > 0) {
        // Without a header, a gap separates this section from what is above; the first section
        // gets none and starts at the page margin.
        m_layout->addSpacing(10);
    }
    auto *box = new SettingsSection(this);
    m_layout->addWidget(box);
    if (!footer.isEmpty()) {
        QLabel *note = secondaryText(footer, this);
        note->setContentsMargins(4, 0, 4, 0);
        m_layout->addWidget(note);
    }
    return box;
}

void SettingsPage::addStretch()
{
    m_layout->addStretch(1);
}

QCheckBox *SettingsPage::toggle(SettingsSection *section, const QString &key, const QString &text)
{
    auto *box = new QCheckBox(text, section);
    box->setObjectName(key);
    section->rows()->addRow(box);
    // clicked comes from user actions and not from setChecked(), so a refresh can't write through
    // this connection. The blocker in the reader also keeps toggled from reaching other listeners.
    connect(box, &QCheckBox::clicked, this, [this, key](bool on) { m_defaults.set(key, on); });
    onRefresh([this, box, key] {
        const bool on = m_defaults.boolean(key);
        if (box->isChecked() != on) {
            const QSignalBlocker quiet(box);
            box->setChecked(on);
        }
    });
    return box;
}

QComboBox *SettingsPage::picker(SettingsSection *section, const QString &key, const QString &label,
                                const QList<Option> &options)
{
    auto *combo = new QComboBox(section);
    combo->setObjectName(key);
    combo->setAccessibleName(label);
    for (const Option &option : options)
        combo->addItem(option.first, option.second);
    section->rows()->addRow(label, combo);
    // activated fires for the user's choice even when the same item is picked again, but not for
    // setCurrentIndex().
    connect(combo, &QComboBox::activated, this, [this, combo, key](int index) {
        if (index >= 0)
            m_defaults.set(key, combo->itemData(index));
    });
    onRefresh([this, combo, key] {
        // findData() gives -1 when no option matches, and setting that index clears the selection.
        const int index = combo->findData(stored(key));
        if (combo->currentIndex() != index) {
            const QSignalBlocker quiet(combo);
            combo->setCurrentIndex(index);
        }
    });
    return combo;
}

QWidget *SettingsPage::segmented(SettingsSection *section, const QString &key, const QString &label,
                                 const QList<Option> &options)
{
    auto *row = new QWidget(section);
    row->setObjectName(key);
    row->setAccessibleName(label);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *group = new QButtonGroup(row);
    QList<QPair<QToolButton *, QVariant>> buttons;
    for (const Option &option : options) {
        auto *button = new QToolButton(row);
        button->setText(mnemonicSafe(option.first));
        // The object name keeps the raw label; only the displayed text has its ampersands doubled.
        button->setObjectName(option.first);
        button->setCheckable(true);
        button->setMinimumWidth(64);
        group->addButton(button);
        layout->addWidget(button);
        buttons.append({button, option.second});
        connect(button, &QToolButton::clicked, this, [this, key, value = option.second] { m_defaults.set(key, value); });
    }
    section->rows()->addRow(label, row);
    onRefresh([this, group, buttons, key] {
        const QVariant value = stored(key);
        // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted while
        // the states are set. Otherwise a stored value matching no option would leave the old
        // button checked.
        group->setExclusive(false);
        for (const auto &[button, option] : buttons) {
            const QSignalBlocker quiet(button);
            button->setChecked(option == value);
        }
        group->setExclusive(true);
    });
    return row;
}

// Only stores the closure; it first runs at the next refresh. Closures capture raw widget
// pointers, so those widgets must live as long as the page.
void SettingsPage::onRefresh(std::function<void()> reader)
{
    m_readers.append(std::move(reader));
}

QVariant SettingsPage::stored(const QString &key) const
{
    const Defaults::Key *entry = Defaults::find(key);
    // A key missing from the table is read as text. Typed values matter because pickers and
    // segmented rows compare them with their options as QVariants.
    switch (entry ? entry->type : Defaults::Type::text) {
    case Defaults::Type::boolean:
        return m_defaults.boolean(key);
    case Defaults::Type::integer:
        return m_defaults.integer(key);
    case Defaults::Type::number:
        return m_defaults.number(key);
    default:
        return m_defaults.text(key);
    }
}

QLabel *SettingsPage::secondaryText(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // Keeps Qt from interpreting markup in the text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(Look::font(11));
    Look::setForeground(label, Color::system(SystemColor::secondaryLabel));
    return label;
}

ColorSwatch::ColorSwatch(const QString &name, const DynamicColor &color, int diameter, QWidget *parent)
    : QAbstractButton(parent)
    , m_name(name)
    , m_color(color)
    , m_diameter(diameter)
{
    setObjectName(name);
    // The name and selection are mirrored as dynamic properties, so they can be read without
    // knowing this class.
    setProperty("name", name);
    setProperty("selected", false);
    setToolTip(name);
    setCursor(Qt::PointingHandCursor);
    // Tab reaches the swatch, but a mouse click doesn't move focus to it.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ColorSwatch::setSelectedSwatch(bool selected)
{
    if (m_selected == selected)
        return;
    // The member drives painting and the property is its mirror, so both must change together.
    m_selected = selected;
    setProperty("selected", selected);
    update();
}

void ColorSwatch::setSymbol(const QString &symbol)
{
    m_symbol = symbol;
    Symbols::mark(this, symbol);
    update();
}

QSize ColorSwatch::sizeHint() const
{
    // The extra 6 pixels leave 3 on each side for the rings: a diameter of 20 gives a 26-pixel
    // widget with the circle from 3 to 23.
    return {m_diameter + 6, m_diameter + 6};
}

void ColorSwatch::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(3, 3, m_diameter, m_diameter);
    p.setPen(Qt::NoPen);
    p.setBrush(m_color.resolved(Look::appearance(this)));
    p.drawEllipse(circle);
    const QColor primary = Look::resolve(Color::system(SystemColor::label), this);
    if (!m_symbol.isEmpty())
        Symbols::paint(&p, circle.adjusted(2, 2, -2, -2), m_symbol, primary);
    // A 2-pixel pen centred 1 pixel inside the edge covers pixels 0 to 2, leaving a 1-pixel gap
    // before the circle.
    if (m_selected) {
        p.setPen(QPen(primary, 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
    if (hasFocus()) {
        p.setPen(QPen(Color::kelvorBlue(Look::appearance(this)), 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
}

// Only the coloured circle accepts clicks; the ring area and the corners of the square widget
// don't.
bool ColorSwatch::hitButton(const QPoint &pos) const
{
    const QPointF centre = QRectF(rect()).center();
    const double radius = m_diameter / 2.0;
    const QPointF d = QPointF(pos) - centre;
    return d.x() * d.x() + d.y() * d.y() <= radius * radius;
}

// Qt reads a single & in button text as a shortcut marker, so "R&D" becomes "R&&D" and is
// displayed as "R&D".
QString mnemonicSafe(const QString &text)
{
    QString doubled = text;
    return doubled.replace(QLatin1Char('&'), QStringLiteral("&&"));
}
