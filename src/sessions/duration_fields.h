#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

// One whole-number field with a stepper over a range. A written value is
// stored as the nearest value inside the range (overlong digits too); text
// that is no number leaves the value as it was. Typing commits on focus loss,
// a step and Return.
class DurationField final : public QWidget {
    Q_OBJECT

public:
    DurationField(const QString &label, qint64 maximum, QWidget *parent = nullptr);

    qint64 value() const { return m_value; }
    // Stores the value unchanged (reads give it back as it is); the field shows it.
    void setValue(qint64 value);
    qint64 maximum() const { return m_maximum; }
    QLineEdit *edit() const { return m_edit; }
    QToolButton *upButton() const { return m_up; }
    QToolButton *downButton() const { return m_down; }

    // The range's nearest value to text, or none when text is no whole number.
    static std::optional<qint64> clampedValue(const QString &text, qint64 minimum, qint64 maximum);
    // The value as the field shows it: the locale's digits, no grouping.
    static QString text(qint64 value);
    // Commits the typed text.
    void commit();
    void step(int by);

Q_SIGNALS:
    // The value changed by the user's typing or stepping.
    void valueEdited(qint64 value);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void write(qint64 value);
    void display(qint64 value);

    QLineEdit *m_edit;
    QToolButton *m_up;
    QToolButton *m_down;
    qint64 m_maximum;
    qint64 m_value = 0;
};

// Hours and minutes: "[h] hr [m] min", hours 0...maxHours, minutes 0...59.
class DurationFields final : public QWidget {
    Q_OBJECT

public:
    DurationFields(qint64 hours, qint64 minutes, qint64 maxHours, QWidget *parent = nullptr);

    qint64 hours() const { return m_hours->value(); }
    qint64 minutes() const { return m_minutes->value(); }
    DurationField *hoursField() const { return m_hours; }
    DurationField *minutesField() const { return m_minutes; }
    // Commits what is typed in either field.
    void commit();

Q_SIGNALS:
    void edited();

private:
    DurationField *m_hours;
    DurationField *m_minutes;
};
