/*
 * Builds the settings page for task tints and keeps it in step with the stored preferences. Data
 * runs in a circle: a swatch click writes a colour name under its group's key, the slider and the
 * reset button write through the task style, and the resulting refresh reads everything back into
 * the controls. Controls therefore never update themselves on a click; the readers registered with
 * onRefresh do it. Each reader compares or blocks signals where an update could otherwise cause
 * needless work or a write.
 */
#include "task_colors_view.h"

#include "date_text.h"
#include "defaults.h"
#include "look.h"
#include "symbols.h"
#include "task_appearance.h"
#include "task_palette.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

TintStrip::TintStrip(const QString &title, const QString &symbol, QWidget *parent)
    : QWidget(parent)
    , m_name(new QLabel(this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 8, 10, 8);
    row->setSpacing(6);
    auto *icon = new SymbolView(symbol, 13, this);
    auto *label = new QLabel(title, this);
    label->setFont(Look::font(13, QFont::DemiBold));
    m_name->setObjectName(QStringLiteral("chosenName"));
    // Plain text keeps a stored name that looks like markup from being rendered as such.
    m_name->setTextFormat(Qt::PlainText);
    row->addWidget(icon);
    row->addWidget(label);
    row->addStretch(1);
    row->addWidget(m_name);
}

// Name and tint are compared separately because either can change alone: moving the intensity
// alters the tint while the name stays.
void TintStrip::setTint(const DynamicColor &tint, const QString &name)
{
    if (m_name->text() != name)
        m_name->setText(name);
    if (m_tint == tint)
        return;
    m_tint = tint;
    setProperty("tintAlpha", tint.light().alphaF());
    update();
}

QString TintStrip::name() const
{
    return m_name->text();
}

void TintStrip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // The colour is resolved at painting time, so a repaint after a switch between light and dark
    // picks the right variant.
    p.setBrush(m_tint.resolved(Look::appearance(this)));
    p.drawPath(Look::continuousRoundedRect(QRectF(rect()), 8));
}

TaskColorsView::TaskColorsView(Defaults &defaults, TaskAppearance &style, QWidget *parent)
    : SettingsPage(defaults, parent)
    , m_style(style)
{
    setObjectName(QStringLiteral("taskColorsView"));
    group(QStringLiteral("Completed"), QStringLiteral("checkmark.circle.fill"), TaskPalette::completed(),
          QStringLiteral("highlight"));
    group(QStringLiteral("Rejected"), QStringLiteral("xmark.circle.fill"), TaskPalette::rejected(),
          QStringLiteral("rejectedHighlight"));
    group(QStringLiteral("Moved"), QStringLiteral("arrow.right.circle.fill"), TaskPalette::moved(),
          QStringLiteral("movedHighlight"));

    layout()->addWidget(Look::divider(this));

    auto *row = new QWidget(this);
    auto *intensity = new QHBoxLayout(row);
    intensity->setContentsMargins(0, 0, 0, 0);
    intensity->setSpacing(12);
    intensity->addWidget(new QLabel(QStringLiteral("Intensity"), row));
    m_slider = new QSlider(Qt::Horizontal, row);
    m_slider->setObjectName(QStringLiteral("intensity"));
    m_slider->setAccessibleName(QStringLiteral("Intensity"));
    m_slider->setRange(0, 100);
    m_slider->setSingleStep(1);
    m_slider->setPageStep(10);
    m_percent = new QLabel(row);
    m_percent->setObjectName(QStringLiteral("intensityText"));
    QFont digits = Look::font(13);
    m_percent->setFont(digits);
    // The minimum width keeps the slider's length steady while the number of digits changes, as
    // long as the text fits.
    m_percent->setMinimumWidth(42);
    m_percent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *reset = new QPushButton(QStringLiteral("Reset Colors"), row);
    reset->setObjectName(QStringLiteral("resetColors"));
    intensity->addWidget(m_slider, 1);
    intensity->addWidget(m_percent);
    intensity->addWidget(reset);
    layout()->addWidget(row);
    addStretch();

    // Dividing by 100.0 keeps the fraction, so 40 gives 0.4; an integer division would give 0 for
    // every position below 100.
    connect(m_slider, &QSlider::valueChanged, this, [this](int position) { m_style.setIntensity(position / 100.0); });
    // These names must be spelled as in the palettes, because the readers find the swatch to
    // outline by comparing names.
    connect(reset, &QPushButton::clicked, this, [this] {
        m_style.setCompleted(QStringLiteral("Jade"));
        m_style.setRejected(QStringLiteral("Red"));
        m_style.setMoved(QStringLiteral("Blue"));
        m_style.setIntensity(0.4);
    });
    onRefresh([this] {
        const double value = m_style.intensity();
        // Rounding matters as 0.29 * 100 falls just below 29 in floating point and would be cut to
        // 28. The clamp keeps a stored value such as 1.3 at the slider's end.
        const int position = int(std::lround(std::clamp(value, 0.0, 1.0) * 100));
        if (m_slider->value() != position) {
            // Without the blocker, showing a stored 0.256 at position 26 would emit valueChanged
            // and write 0.26 over it.
            const QSignalBlocker quiet(m_slider);
            m_slider->setValue(position);
        }
        const QString text = DateText::percent(value);
        if (m_percent->text() != text)
            m_percent->setText(text);
    });
    // Comes last, when the controls and their readers exist, so that the page holds the stored
    // values from the start.
    refresh();
}

QString TaskColorsView::intensityText() const
{
    return m_percent->text();
}

// The key names both the stored preference and the block's object name. The reader holds palette
// by reference, so the palette must outlive this page.
void TaskColorsView::group(const QString &title, const QString &symbol, const Palette &palette, const QString &key)
{
    auto *block = new QWidget(this);
    block->setObjectName(key);
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 6);
    column->setSpacing(8);
    auto *strip = new TintStrip(title, symbol, block);
    strip->setObjectName(key + QStringLiteral("Strip"));
    column->addWidget(strip);
    auto *swatches = new QWidget(block);
    auto *row = new QHBoxLayout(swatches);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(7);
    QList<ColorSwatch *> all;
    for (const NamedColor &entry : palette) {
        auto *swatch = new ColorSwatch(entry.name, entry.color, 21, swatches);
        swatch->setAccessibleName(title + QStringLiteral(", ") + entry.name);
        if (entry.name == QLatin1String("None"))
            swatch->setSymbol(QStringLiteral("nosign"));
        row->addWidget(swatch, 0, Qt::AlignVCenter);
        all.append(swatch);
        // The click only stores the name; the outline and the strip follow through the reader
        // below. The name is captured by value for use after the loop.
        connect(swatch, &ColorSwatch::clicked, this,
                [this, key, name = entry.name] { this->defaults().set(key, name); });
    }
    row->addStretch(1);
    column->addWidget(swatches);
    layout()->addWidget(block);
    onRefresh([this, all, strip, key, &palette] {
        const QString chosen = this->defaults().text(key);
        // Every swatch is set, so the previous choice loses its outline. A stored name outside the
        // palette outlines none, yet the strip still shows that name.
        for (ColorSwatch *swatch : all)
            swatch->setSelectedSwatch(swatch->name() == chosen);
        strip->setTint(m_style.tint(palette, chosen), chosen);
    });
}
