/*
 * Judges dark or light from a palette's window colour and builds palettes, text colours, fonts,
 * shapes and tooltips for the views. The static queries read a palette at the time of the call,
 * while the one Look object keeps the last result so that it can signal a switch. Widgets given a
 * foreground colour do not depend on that signal: each owns a filter object that resolves the
 * colour again when the widget's own palette changes. Tooltip text is shortened first and escaped
 * second.
 */
#include "look.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QTextDocument>
#include <QWidget>

#include <algorithm>

// Needs an existing application: without one the object gets no parent and no event filter, so
// appearanceChanged would never be emitted. The appearance stored here is what the first palette
// change is compared with.
Look::Look()
    : m_appearance(appearance())
{
    if (QCoreApplication *app = QCoreApplication::instance()) {
        setParent(app);
        app->installEventFilter(this);
    }
}

Look &Look::instance()
{
    static Look *look = new Look;
    return *look;
}

Appearance Look::appearance()
{
    return appearance(QGuiApplication::palette());
}

Appearance Look::appearance(const QPalette &palette)
{
    return palette.color(QPalette::Window).lightness() < 128 ? Appearance::dark : Appearance::light;
}

Appearance Look::appearance(const QWidget *widget)
{
    return widget ? appearance(widget->palette()) : appearance();
}

QColor Look::resolve(const DynamicColor &color, const QWidget *widget)
{
    return color.resolved(appearance(widget));
}

bool Look::eventFilter(QObject *watched, QEvent *event)
{
    // A filter on the application object sees the events of other objects too, so the watched test
    // limits this to the application's own event.
    if (watched == QCoreApplication::instance() && event->type() == QEvent::ApplicationPaletteChange) {
        const Appearance now = appearance();
        // A new palette of the same appearance emits nothing. The member is updated before the
        // signal, so a slot that changes the palette again is compared with the new state.
        if (now != m_appearance) {
            m_appearance = now;
            Q_EMIT appearanceChanged(now);
        }
    }
    return QObject::eventFilter(watched, event);
}

QPalette Look::palette(Appearance a)
{
    const QColor window = Color::system(SystemColor::windowBackground, a);
    const QColor base = Color::system(SystemColor::textBackground, a);
    const QColor button = Color::system(SystemColor::controlBackground, a);
    // Text is worked out against base and WindowText against window, the surfaces those roles are
    // drawn on, so the two can differ though both start from the label colour.
    const QColor text = Contrast::over(Color::system(SystemColor::label, a), base);
    const QColor windowText = Contrast::over(Color::system(SystemColor::label, a), window);
    const QColor disabled = Contrast::over(Color::system(SystemColor::tertiaryLabel, a), window);
    const QColor accent = Color::kelvorBlue(a);
    const bool dark = a == Appearance::dark;

    QPalette p;
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, windowText);
    p.setColor(QPalette::Base, base);
    // Alternate rows move away from base in the direction that shows: in light, a white base of
    // value 255 drops to about 245 (255 / 1.04).
    p.setColor(QPalette::AlternateBase, dark ? base.lighter(115) : base.darker(104));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, dark ? button.lighter(130) : button);
    p.setColor(QPalette::ButtonText, windowText);
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Highlight, accent);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, accent);
    p.setColor(QPalette::LinkVisited, accent.darker(120));
    p.setColor(QPalette::ToolTipBase, button);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, Color::prompt().resolved(a)); // translucent: it reads on any paper
    p.setColor(QPalette::Light, dark ? window.lighter(150) : Qt::white);
    p.setColor(QPalette::Midlight, dark ? window.lighter(125) : window.lighter(105));
    p.setColor(QPalette::Mid, dark ? window.lighter(110) : window.darker(125));
    p.setColor(QPalette::Dark, dark ? window.darker(130) : window.darker(150));
    p.setColor(QPalette::Shadow, Qt::black);
    // setColor without a group fills all groups, so the disabled colours must come after the
    // general ones or they would be overwritten.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        p.setColor(QPalette::Disabled, role, disabled);
    }
    p.setColor(QPalette::Disabled, QPalette::Highlight, Contrast::over(Color::system(SystemColor::gray, a), window));
    return p;
}

QFont Look::font(double pixels, QFont::Weight weight)
{
    QFont f = QGuiApplication::font();
    // Qt accepts only pixel sizes above zero; 0.4 would round to 0 and becomes 1.
    f.setPixelSize(std::max(1, qRound(pixels)));
    f.setWeight(weight);
    return f;
}

QFont Look::emojiFont(double pixels, QFont::Weight weight)
{
    QFont f = font(pixels, weight);
    f.setFamilies({QStringLiteral("Noto Color Emoji"), QGuiApplication::font().family()});
    return f;
}

QPainterPath Look::continuousRoundedRect(const QRectF &rect, double radius)
{
    QPainterPath path;
    if (rect.isEmpty())
        return path;
    // Each corner is three cubic curves whose curvature grows smoothly out of
    // the straight edge; a corner uses 1.52866 × radius of each edge.
    constexpr double reach = 1.52866483;
    // Limits the radius so that two corners fit on the shorter side. For a 40 × 20 rectangle and
    // radius 9 the limit is 10 / 1.52866, about 6.54, and each corner then takes exactly half the
    // height. A negative radius becomes 0 and gives a plain rectangle.
    const double r = std::clamp(radius, 0.0, std::min(rect.width(), rect.height()) / 2.0 / reach);
    if (r <= 0) {
        path.addRect(rect);
        return path;
    }
    const double l = rect.left(), t = rect.top(), rt = rect.right(), b = rect.bottom();
    // Offsets along the edge / across it for the corner's control points.
    const double a0 = reach * r, a1 = 1.08849323 * r, a2 = 0.86840689 * r, a3 = 0.63149399 * r,
                 a4 = 0.07491139 * r, a5 = 0.37282383 * r, a6 = 0.16905536 * r;

    path.moveTo(l + a0, t);
    // top right
    path.lineTo(rt - a0, t);
    // The first and third curves mirror each other across the corner's diagonal, and the middle
    // one joins them. With r = 10 this one starts about 15.3 before the corner and ends 6.3 before
    // it and 0.75 down.
    path.cubicTo(rt - a1, t, rt - a2, t, rt - a3, t + a4);
    path.cubicTo(rt - a5, t + a6, rt - a6, t + a5, rt - a4, t + a3);
    path.cubicTo(rt, t + a2, rt, t + a1, rt, t + a0);
    // bottom right
    path.lineTo(rt, b - a0);
    path.cubicTo(rt, b - a1, rt, b - a2, rt - a4, b - a3);
    path.cubicTo(rt - a6, b - a5, rt - a5, b - a6, rt - a3, b - a4);
    path.cubicTo(rt - a2, b, rt - a1, b, rt - a0, b);
    // bottom left
    path.lineTo(l + a0, b);
    path.cubicTo(l + a1, b, l + a2, b, l + a3, b - a4);
    path.cubicTo(l + a5, b - a6, l + a6, b - a5, l + a4, b - a3);
    path.cubicTo(l, b - a2, l, b - a1, l, b - a0);
    // top left
    path.lineTo(l, t + a0);
    path.cubicTo(l, t + a1, l, t + a2, l + a4, t + a3);
    path.cubicTo(l + a6, t + a5, l + a5, t + a6, l + a3, t + a4);
    path.cubicTo(l + a2, t, l + a1, t, l + a0, t);
    path.closeSubpath();
    return path;
}

namespace {

// Holds one widget's text colour. It is a child of the widget, so the raw pointer stays valid for
// as long as the filter lives.
class Foreground final : public QObject {
    Q_OBJECT

public:
    Foreground(QWidget *widget, const DynamicColor &color)
        : QObject(widget)
        , m_widget(widget)
        , m_color(color)
    {
        widget->installEventFilter(this);
    }

    void setColor(const DynamicColor &color)
    {
        m_color = color;
        apply();
    }

    void apply()
    {
        const QColor c = Look::resolve(m_color, m_widget);
        QPalette p = m_widget->palette();
        // setPalette sends another PaletteChange, which comes back here through the filter; this
        // early return ends that loop.
        if (p.color(QPalette::WindowText) == c && p.color(QPalette::Text) == c && p.color(QPalette::ButtonText) == c)
            return;
        p.setColor(QPalette::WindowText, c);
        p.setColor(QPalette::Text, c);
        p.setColor(QPalette::ButtonText, c);
        m_widget->setPalette(p);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_widget && event->type() == QEvent::PaletteChange)
            apply();
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget *m_widget;
    DynamicColor m_color;
};

} // namespace

void Look::setForeground(QWidget *widget, const DynamicColor &color)
{
    if (!widget)
        return;
    // One Foreground per widget: two with different colours would keep overwriting each other.
    // Only direct children are searched, so one belonging to a nested widget is not taken by
    // mistake.
    auto *existing = widget->findChild<Foreground *>(QString(), Qt::FindDirectChildrenOnly);
    if (!existing)
        existing = new Foreground(widget, color);
    // The constructor does not apply the colour, so this call is needed for a new object as well.
    existing->setColor(color);
}

QFrame *Look::divider(QWidget *parent, Qt::Orientation orientation)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(orientation == Qt::Vertical ? QFrame::VLine : QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setLineWidth(1);
    if (orientation == Qt::Vertical)
        line->setFixedWidth(1);
    else
        line->setFixedHeight(1);
    // A plain frame draws its line in WindowText, one of the roles setForeground controls.
    setForeground(line, Color::system(SystemColor::separator));
    return line;
}

QString Look::shownPart(const QString &text)
{
    if (text.size() <= shownCharacters)
        return text;
    // Sizes count UTF-16 units: if unit 4000 is the first half of a pair, the cut falls at 3999
    // and drops the whole character.
    const qsizetype cut = text.at(shownCharacters - 1).isHighSurrogate() ? shownCharacters - 1 : shownCharacters;
    return text.left(cut);
}

QString Look::plainToolTip(const QString &whole)
{
    // Shortening comes before escaping, so an entity such as &lt; is never cut in two.
    const QString text = shownPart(whole);
    if (!Qt::mightBeRichText(text))
        return text;
    // pre-wrap keeps the line breaks and repeated spaces that rich text would otherwise collapse.
    return QStringLiteral("<p style=\"white-space:pre-wrap\">") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

void Look::setHelp(QWidget *widget, const QString &text, bool named)
{
    const QString tip = plainToolTip(text);
    // Compares with the converted tip, since that is what the widget stores; the accessible name
    // below takes the full, unescaped text.
    if (widget->toolTip() != tip)
        widget->setToolTip(tip);
    if (named && widget->accessibleName() != text)
        widget->setAccessibleName(text);
}

#include "look.moc"
