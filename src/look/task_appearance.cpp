/*
 * Reads and writes the task-row settings through one shared Defaults store and works out row
 * colours from them. An item is first reduced to a kind; the kind picks a palette and a stored
 * colour name, and the stored intensity sets how strongly that colour covers the window grey. Text
 * colour follows from the luminance of that blend, worked out separately for light and dark.
 * Nothing is cached here, so each getter sees the store's present value, and change signals come
 * from the store rather than from the setters.
 */
#include "task_appearance.h"

#include "defaults.h"
#include "records.h"
#include "task_palette.h"

#include <algorithm>
#include <cmath>

TaskAppearance::TaskAppearance(QObject *parent)
    : TaskAppearance(Defaults::shared(), parent)
{
}

// Keeps a reference to defaults, so the store must outlive this object.
TaskAppearance::TaskAppearance(Defaults &defaults, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
{
    connect(&m_defaults, &Defaults::changed, this, [this](const QString &key) {
        // The store may hold other settings too; only keys in keys() are passed on. A new setting
        // must be added there or its listeners hear nothing.
        if (keys().contains(key))
            Q_EMIT changed(key);
    });
}

const QStringList &TaskAppearance::keys()
{
    static const QStringList list = {
        QStringLiteral("highlight"),    QStringLiteral("rejectedHighlight"), QStringLiteral("movedHighlight"),
        QStringLiteral("taskIntensity"), QStringLiteral("taskSize"),         QStringLiteral("compactTasks"),
        QStringLiteral("strikeDone"),   QStringLiteral("showDividers"),      QStringLiteral("finishedLast"),
    };
    return list;
}

QString TaskAppearance::completed() const { return m_defaults.text(QStringLiteral("highlight")); }
// The name is stored unchecked; one that matches no palette entry later gives a clear highlight.
void TaskAppearance::setCompleted(const QString &name) { m_defaults.set(QStringLiteral("highlight"), name); }
QString TaskAppearance::rejected() const { return m_defaults.text(QStringLiteral("rejectedHighlight")); }
void TaskAppearance::setRejected(const QString &name) { m_defaults.set(QStringLiteral("rejectedHighlight"), name); }
QString TaskAppearance::moved() const { return m_defaults.text(QStringLiteral("movedHighlight")); }
void TaskAppearance::setMoved(const QString &name) { m_defaults.set(QStringLiteral("movedHighlight"), name); }
double TaskAppearance::intensity() const { return m_defaults.number(QStringLiteral("taskIntensity")); }
void TaskAppearance::setIntensity(double intensity) { m_defaults.set(QStringLiteral("taskIntensity"), intensity); }
double TaskAppearance::size() const { return m_defaults.number(QStringLiteral("taskSize")); }
void TaskAppearance::setSize(double size) { m_defaults.set(QStringLiteral("taskSize"), size); }
bool TaskAppearance::compact() const { return m_defaults.boolean(QStringLiteral("compactTasks")); }
void TaskAppearance::setCompact(bool compact) { m_defaults.set(QStringLiteral("compactTasks"), compact); }
bool TaskAppearance::strike() const { return m_defaults.boolean(QStringLiteral("strikeDone")); }
void TaskAppearance::setStrike(bool strike) { m_defaults.set(QStringLiteral("strikeDone"), strike); }
bool TaskAppearance::dividers() const { return m_defaults.boolean(QStringLiteral("showDividers")); }
void TaskAppearance::setDividers(bool dividers) { m_defaults.set(QStringLiteral("showDividers"), dividers); }
bool TaskAppearance::sinkFinished() const { return m_defaults.boolean(QStringLiteral("finishedLast")); }
void TaskAppearance::setSinkFinished(bool sink) { m_defaults.set(QStringLiteral("finishedLast"), sink); }

DynamicColor TaskAppearance::tint(const Palette &palette, const QString &name) const
{
    return paletteColor(palette, name).value_or(Color::clear()).opacity(intensity());
}

// The order decides when several marks are set: an item both done and rejected counts as rejected,
// and a moved one is moved whatever else it is.
TaskAppearance::Kind TaskAppearance::kind(const TodoItem &item)
{
    if (item.movedTo)
        return Kind::moved;
    if (item.isRejected)
        return Kind::rejected;
    if (item.isDone)
        return Kind::completed;
    return Kind::open;
}

DynamicColor TaskAppearance::highlight(const TodoItem &item) const
{
    switch (kind(item)) {
    case Kind::moved:
        return tint(TaskPalette::moved(), moved());
    case Kind::rejected:
        return tint(TaskPalette::rejected(), rejected());
    case Kind::completed:
        return tint(TaskPalette::completed(), completed());
    case Kind::open:
        break;
    }
    return Color::clear();
}

DynamicColor TaskAppearance::text(const TodoItem &item) const
{
    const Palette *palette = nullptr;
    QString name;
    switch (kind(item)) {
    case Kind::open:
        return Color::system(SystemColor::label);
    case Kind::moved:
        palette = &TaskPalette::moved();
        name = moved();
        break;
    case Kind::rejected:
        palette = &TaskPalette::rejected();
        name = rejected();
        break;
    case Kind::completed:
        palette = &TaskPalette::completed();
        name = completed();
        break;
    }
    // Passes the palette colour without the intensity applied, because luminance() multiplies it
    // in; passing tint() would count it twice.
    return readable(paletteColor(*palette, name).value_or(Color::clear()), intensity());
}

namespace {

// Undoes the sRGB curve for a channel in 0 to 1, since luminance weights hold only for linear
// light: 0.5 becomes about 0.214.
double linear(double c)
{
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

QColor readableOn(const QColor &color, double opacity, Appearance appearance)
{
    // At about 0.179 black and white text contrast equally: 0.229 / 0.05 and 1.05 / 0.229 are both
    // near 4.6.
    if (TaskAppearance::luminance(color, opacity, appearance) > 0.179) {
        QColor black(Qt::black);
        black.setAlphaF(0.85f);
        return black;
    }
    return QColor(Qt::white);
}

} // namespace

double TaskAppearance::luminance(const QColor &color, double opacity, Appearance appearance)
{
    // Zero falls below the threshold in readableOn(), so an invalid colour gets white text.
    if (!color.isValid())
        return 0;
    const QColor c = color.toRgb();
    // The clamp keeps 1 - a from going negative when opacity exceeds 1.
    const double a = std::clamp(c.alphaF() * opacity, 0.0, 1.0);
    const double base = appearance == Appearance::dark ? 0.12 : 1.0;
    // Blends first, then linearises. Pure red at opacity 0.5 gives channels 1, 0.5, 0.5 in light,
    // luminance about 0.38, so black text; in dark 0.56, 0.06, 0.06, about 0.06, so white.
    auto channel = [&](double v) { return linear(v * a + (1 - a) * base); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

DynamicColor TaskAppearance::readable(const DynamicColor &on, double opacity)
{
    return {readableOn(on.light(), opacity, Appearance::light), readableOn(on.dark(), opacity, Appearance::dark)};
}
