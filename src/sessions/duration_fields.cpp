/*
 * Edits a duration as an hours field and a minutes field, each a line edit with two step buttons.
 * Typed text becomes a value only in commit(), which runs when editing finishes, on Return and
 * before each step. Commits and steps end in write(), which clamps, redraws and reports a change;
 * setValue() bypasses it. DurationFields forwards both fields' changes as edited().
 */
#include "duration_fields.h"

#include "look.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace {

QToolButton *stepButton(Qt::ArrowType arrow, const QString &name, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setArrowType(arrow);
    button->setAutoRaise(true);
    button->setFixedSize(16, 11);
    // A click leaves the focus in the line edit, so editingFinished does not fire; step()
    // therefore commits the typed text itself.
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoRepeat(true);
    return button;
}

} // namespace

// A negative maximum becomes 0, which keeps the bounds of the later clamps in order.
DurationField::DurationField(const QString &label, qint64 maximum, QWidget *parent)
    : QWidget(parent)
    , m_edit(new QLineEdit(this))
    , m_maximum(std::max<qint64>(0, maximum))
{
    setObjectName(label.toLower() + QStringLiteral("Field"));
    m_edit->setObjectName(label.toLower() + QStringLiteral("Edit"));
    m_edit->setAccessibleName(label);
    m_edit->setFixedWidth(44);
    m_edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_edit->installEventFilter(this);
    m_up = stepButton(Qt::UpArrow, label.toLower() + QStringLiteral("Up"), this);
    m_down = stepButton(Qt::DownArrow, label.toLower() + QStringLiteral("Down"), this);
    m_up->setAccessibleName(QStringLiteral("Increase ") + label);
    m_down->setAccessibleName(QStringLiteral("Decrease ") + label);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    row->addWidget(m_edit);
    auto *stepper = new QVBoxLayout;
    stepper->setContentsMargins(0, 0, 0, 0);
    stepper->setSpacing(0);
    stepper->addWidget(m_up);
    stepper->addWidget(m_down);
    row->addLayout(stepper);

    connect(m_edit, &QLineEdit::editingFinished, this, &DurationField::commit);
    connect(m_up, &QToolButton::clicked, this, [this] { step(1); });
    connect(m_down, &QToolButton::clicked, this, [this] { step(-1); });
    display(m_value);
}

// Tries the user's locale, then plain digits, then digits too long for 64 bits. With a range of 0
// to 59, "250" gives 59, "-5" gives 0 and "abc" gives none. minimum must not exceed maximum.
std::optional<qint64> DurationField::clampedValue(const QString &text, qint64 minimum, qint64 maximum)
{
    const QLocale locale;
    const QString trimmed = text.trimmed();
    bool ok = false;
    qint64 value = locale.toLongLong(trimmed, &ok);
    if (!ok)
        value = trimmed.toLongLong(&ok);
    if (!ok) {
        // Digits past the 64-bit range still say which end they are near.
        QString digits = trimmed;
        bool negative = false;
        if (digits.startsWith(QLatin1Char('-')) || digits.startsWith(locale.negativeSign())) {
            negative = true;
            digits.remove(0, 1);
        } else if (digits.startsWith(QLatin1Char('+'))) {
            digits.remove(0, 1);
        }
        if (digits.isEmpty() || !std::all_of(digits.cbegin(), digits.cend(), [](QChar c) { return c.isDigit(); }))
            return std::nullopt;
        // Stands in for the number that did not fit; the clamp below turns it into the nearer end
        // of the range.
        value = negative ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    }
    return std::clamp(value, minimum, maximum);
}

// Stores the value unclamped and emits nothing, so a value from outside the range survives until
// the user edits it.
void DurationField::setValue(qint64 value)
{
    m_value = value;
    display(value);
}

void DurationField::commit()
{
    // For example, a stored 75 in a field with a maximum of 59 is shown as 75 and is not cut to 59
    // just because focus leaves.
    if (m_edit->text() == text(m_value))
        return; // untouched: the stored value stays as it is, in range or not
    const std::optional<qint64> typed = clampedValue(m_edit->text(), 0, m_maximum);
    if (!typed) {
        // Unreadable text is replaced by the last value.
        display(m_value);
        return;
    }
    write(*typed);
}

void DurationField::step(int by)
{
    commit();
    // Saturating: a stored value past the range steps from its nearest end.
    const qint64 from = std::clamp<qint64>(m_value, 0, m_maximum);
    // With 75 stored and a maximum of 59, up gives 59 and down gives 58. Comparing before adding
    // also avoids overflow at the largest maximum.
    const qint64 next = by > 0 ? (from < m_maximum ? from + 1 : from) : (from > 0 ? from - 1 : from);
    write(next);
}

void DurationField::write(qint64 value)
{
    const qint64 clamped = std::clamp<qint64>(value, 0, m_maximum);
    const bool changed = clamped != m_value;
    m_value = clamped;
    // Redraws even when the value is unchanged, so a typed "007" turns into "7".
    display(clamped);
    if (changed)
        Q_EMIT valueEdited(clamped);
}

QString DurationField::text(qint64 value)
{
    QLocale locale;
    // Without separators 1000 is shown as plain digits. commit() compares against this same form
    // to tell whether the text was touched.
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value);
}

void DurationField::display(qint64 value)
{
    const QString shown = text(value);
    // setText() moves the cursor to the end, so it is skipped when the text is already right.
    if (m_edit->text() != shown)
        m_edit->setText(shown);
}

bool DurationField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
            step(key->key() == Qt::Key_Up ? 1 : -1);
            return true;
        }
        // The key still reaches the line edit. If that leads to a second commit(), it finds the
        // text matching the value and returns.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            commit(); // the form then takes Return as Save
    }
    return QWidget::eventFilter(watched, event);
}

DurationFields::DurationFields(qint64 hours, qint64 minutes, qint64 maxHours, QWidget *parent)
    : QWidget(parent)
    , m_hours(new DurationField(QStringLiteral("Hours"), maxHours, this))
    , m_minutes(new DurationField(QStringLiteral("Minutes"), 59, this))
{
    setObjectName(QStringLiteral("durationFields"));
    m_hours->setValue(hours);
    m_minutes->setValue(minutes);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(m_hours);
    row->addWidget(new QLabel(QStringLiteral("hr"), this));
    row->addWidget(m_minutes);
    row->addWidget(new QLabel(QStringLiteral("min"), this));
    row->addStretch(1);
    connect(m_hours, &DurationField::valueEdited, this, &DurationFields::edited);
    connect(m_minutes, &DurationField::valueEdited, this, &DurationFields::edited);
}

// Takes over text still being typed in either field, so call it before relying on the values. Each
// field that changes emits edited() separately.
void DurationFields::commit()
{
    m_hours->commit();
    m_minutes->commit();
}
