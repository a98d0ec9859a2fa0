#pragma once

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QPushButton>

class QAbstractButton;
class QHBoxLayout;
class QLabel;

// The one alert of the application: a window-modal dialog whose title is both its heading and
// its window title, with a message below and a row of buttons. It is about 420 pixels wide,
// wider for a long title (up to the screen's width), so that a window manager shows the whole
// title and the message wraps at a readable measure. Title and message are plain text. It is
// shown with open(), never exec(): nothing waits on it.
class Alert final : public QDialog {
    Q_OBJECT

public:
    enum class Role { normal, cancel, destructive };

    static constexpr int baseWidth = 420;

    Alert(const QString &title, const QString &message, QWidget *parent);

    QString title() const { return m_title; }
    QString message() const { return m_message; }
    void setMessage(const QString &message);

    // Buttons sit at the trailing edge in the order they are added.
    QPushButton *addButton(const QString &text, Role role = Role::normal);
    QList<QPushButton *> buttons() const { return m_buttons; }
    QPushButton *button(const QString &text) const;

    // Return presses the default button; Escape and closing the window press the escape button.
    void setDefaultButton(QPushButton *button);
    QPushButton *defaultButton() const { return m_default; }
    void setEscapeButton(QPushButton *button);
    QPushButton *escapeButton() const { return m_escape; }

    // The button that closed the alert, none while it is open or when it closed otherwise.
    QAbstractButton *clickedButton() const { return m_clicked; }

    QLabel *titleLabel() const { return m_titleLabel; }
    QLabel *messageLabel() const { return m_messageLabel; }

    // The width an alert with this title takes on a screen of the given available width.
    static int widthFor(const QString &title, const QFont &titleFont, int available);

    void reject() override;

Q_SIGNALS:
    void buttonClicked(QAbstractButton *button);

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void press(QPushButton *button);
    void fit();

    QString m_title;
    QString m_message;
    QLabel *m_titleLabel;
    QLabel *m_messageLabel;
    QHBoxLayout *m_buttonRow;
    QList<QPushButton *> m_buttons;
    QPointer<QPushButton> m_default;
    QPointer<QPushButton> m_escape;
    QPointer<QAbstractButton> m_clicked;
};
