/*
 * Shows a stored integer as minutes and changes it through buttons and keys. Input goes through
 * stepBy() and setValue() into Defaults, and the display is renewed by refresh() when
 * Defaults::changed names the same key, not by the setter itself. No copy of the number is kept
 * here: value() reads and clamps it on demand. The Defaults object is held by reference and must
 * outlive the widget.
 */
#include "minute_stepper.h"

#include "defaults.h"
#include "symbols.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>

#include <algorithm>

namespace {

// Presents the stepper to assistive technology as a spin box whose value is the spoken text, not
// the short label.
class AccessibleStepper final : public QAccessibleWidget {
public:
    explicit AccessibleStepper(MinuteStepper *stepper)
        : QAccessibleWidget(stepper, QAccessible::SpinBox)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return static_cast<MinuteStepper *>(widget())->accessibleValue();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface *stepperFactory(const QString &className, QObject *object)
{
    // The name is compared with the class name Qt reports, so renaming the class means changing
    // this string. Returning null for other objects leaves them to other factories.
    if (className == QLatin1String("MinuteStepper") && object && object->isWidgetType())
        return new AccessibleStepper(static_cast<MinuteStepper *>(object));
    return nullptr;
}

QToolButton *stepButton(const QString &symbol, const QString &name, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setIcon(Symbols::icon(symbol));
    Symbols::mark(button, symbol);
    button->setAccessibleName(name);
    button->setAutoRaise(true);
    // Holding the button down emits clicked repeatedly, one step each time.
    button->setAutoRepeat(true);
    // Focus stays on the stepper itself, where keyPressEvent() handles the arrow keys.
    button->setFocusPolicy(Qt::NoFocus);
    button->setIconSize(QSize(12, 12));
    return button;
}

} // namespace

MinuteStepper::MinuteStepper(Defaults &defaults, const QString &key, qint64 minimum, qint64 maximum, QWidget *parent)
    : QWidget(parent)
    , m_defaults(defaults)
    , m_key(key)
    , m_minimum(minimum)
    , m_maximum(std::max(minimum, maximum))
    , m_valueTemplate(QStringLiteral("%lld min"))
    , m_label(new QLabel(this))
    , m_down(stepButton(QStringLiteral("minus"), QStringLiteral("Decrement"), this))
    , m_up(stepButton(QStringLiteral("plus"), QStringLiteral("Increment"), this))
{
    // The factory is registered once per process, by the first stepper made.
    static const bool installed = [] {
        QAccessible::installFactory(stepperFactory);
        return true;
    }();
    Q_UNUSED(installed);

    setObjectName(QStringLiteral("minuteStepper"));
    m_label->setObjectName(QStringLiteral("stepperText"));
    m_label->setTextFormat(Qt::PlainText);
    m_down->setObjectName(QStringLiteral("stepDown"));
    m_up->setObjectName(QStringLiteral("stepUp"));
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    row->addWidget(m_label);
    row->addSpacing(4);
    row->addWidget(m_down);
    row->addWidget(m_up);

    connect(m_down, &QToolButton::clicked, this, [this] { stepBy(-1); });
    connect(m_up, &QToolButton::clicked, this, [this] { stepBy(1); });
    connect(&m_defaults, &Defaults::changed, this, [this](const QString &changed) {
        if (changed == m_key)
            refresh();
    });
    refresh();
}

qint64 MinuteStepper::value() const
{
    return std::clamp(m_defaults.integer(m_key), m_minimum, m_maximum);
}

void MinuteStepper::setValue(qint64 value)
{
    value = std::clamp(value, m_minimum, m_maximum);
    // Comparing with the shown value alone is not enough: with a range of 1 to 60 and 90 stored,
    // 60 is shown, and setting 60 must still replace the 90.
    if (value == this->value() && m_defaults.storedInteger(m_key) == value)
        return;
    m_defaults.set(m_key, value);
}

void MinuteStepper::stepBy(qint64 steps)
{
    // Steps start from the clamped value, so with 90 stored and a maximum of 60, one step down
    // gives 59.
    setValue(value() + steps);
}

QString MinuteStepper::text() const
{
    return m_label->text();
}

void MinuteStepper::setValueTemplate(const QString &pattern)
{
    m_valueTemplate = pattern;
}

QString MinuteStepper::accessibleValue() const
{
    // replace() edits in place, so a copy keeps the placeholder in the template for the next call.
    // "%lld minutes" with 5 gives "5 minutes"; a pattern without the placeholder comes back
    // unchanged.
    QString text = m_valueTemplate;
    return text.replace(QStringLiteral("%lld"), QString::number(value()));
}

void MinuteStepper::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Plus:
        stepBy(1);
        // Returning without the base class keeps the event accepted; other keys go to QWidget,
        // which lets the parent have them.
        return;
    case Qt::Key_Down:
    case Qt::Key_Minus:
        stepBy(-1);
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void MinuteStepper::refresh()
{
    const qint64 shown = value();
    const QString text = QStringLiteral("%1 min").arg(shown);
    if (m_label->text() != text)
        m_label->setText(text);
    // At an end of the range the button that would lead out of it is disabled.
    m_down->setEnabled(shown > m_minimum);
    m_up->setEnabled(shown < m_maximum);
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent change(this, accessibleValue());
        QAccessible::updateAccessibility(&change);
    }
}
