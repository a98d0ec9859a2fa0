#pragma once

#include <QString>
#include <QWidget>

class Defaults;
class QLabel;
class QToolButton;

// A whole number of minutes bound to a stored integer: the text "%lld min" and
// step buttons, no typed entry. Up and Down (and the buttons) step by one within
// the range; a value stored out of range shows clamped. Follows Defaults::changed,
// so every stepper of the key moves together.
class MinuteStepper final : public QWidget {
    Q_OBJECT

public:
    MinuteStepper(Defaults &defaults, const QString &key, qint64 minimum, qint64 maximum, QWidget *parent = nullptr);

    qint64 value() const;
    qint64 minimum() const { return m_minimum; }
    qint64 maximum() const { return m_maximum; }
    // Writes value, clamped to the range, unless it equals the shown one.
    void setValue(qint64 value);
    void stepBy(qint64 steps);

    QString text() const;
    // The accessibility value; "%lld min" unless set ("%lld minutes" fills in the number).
    void setValueTemplate(const QString &pattern);
    QString accessibleValue() const;

    QToolButton *decrementButton() const { return m_down; }
    QToolButton *incrementButton() const { return m_up; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void refresh();

    Defaults &m_defaults;
    QString m_key;
    qint64 m_minimum;
    qint64 m_maximum;
    QString m_valueTemplate;
    QLabel *m_label;
    QToolButton *m_down;
    QToolButton *m_up;
};
