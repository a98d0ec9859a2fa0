/*
 * Lays out the alert and turns whatever closes it into one answer. Clicks go through press(),
 * which records the button, emits buttonClicked and then closes the dialog; reject() sends Escape
 * and closing the window down the same path when there is an escape button. fit() sets a fixed
 * size from the title, the message and the fonts, and runs again when the message or font changes
 * and when the alert is shown.
 */
#include "alert.h"

#include "look.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int margin = 24;
// Room a title bar takes beside its text: the window icon and the window buttons.
constexpr int titleBarChrome = 160;

// The message as laid out: no line breaks after a hyphen inside a word ("Read-only").
QString unbroken(const QString &message)
{
    QString shown;
    shown.reserve(message.size() + 4);
    for (qsizetype i = 0; i < message.size(); ++i) {
        shown.append(message[i]);
        // Only a hyphen between two letters or digits gets a joiner: "Read-only" does, while "a -
        // b" and a hyphen at either end keep their break. The joiners go into the label alone;
        // message() returns the text as given.
        if (message[i] == QLatin1Char('-') && i > 0 && message[i - 1].isLetterOrNumber() && i + 1 < message.size()
            && message[i + 1].isLetterOrNumber())
            shown.append(QChar(0x2060)); // word joiner
    }
    return shown;
}

QLabel *textLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Has to follow the line above, because making a label's text selectable by mouse also lets it
    // take the focus on a click.
    label->setFocusPolicy(Qt::NoFocus);
    return label;
}

} // namespace

Alert::Alert(const QString &title, const QString &message, QWidget *parent)
    : QDialog(parent)
    , m_titleLabel(textLabel(this))
    , m_messageLabel(textLabel(this))
    , m_buttonRow(new QHBoxLayout)
{
    setObjectName(QStringLiteral("alert"));
    setWindowModality(Qt::WindowModal);
    // Kept apart from the window title, where the placeholder may be doubled.
    m_title = title;
    // "[*]" is Qt's modified-state placeholder; doubled, it shows as written.
    setWindowTitle(QString(title).replace(QStringLiteral("[*]"), QStringLiteral("[*][*]")));
    setSizeGripEnabled(false);
    m_titleLabel->setObjectName(QStringLiteral("alertTitle"));
    m_titleLabel->setFont(Look::font(15, QFont::Bold));
    m_titleLabel->setText(title);
    m_messageLabel->setObjectName(QStringLiteral("alertMessage"));
    m_messageLabel->setFont(Look::font(13));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(margin, 20, margin, 18);
    column->setSpacing(8);
    column->addWidget(m_titleLabel);
    column->addWidget(m_messageLabel);
    column->addSpacing(10);
    m_buttonRow->setSpacing(8);
    m_buttonRow->addStretch();
    column->addLayout(m_buttonRow);
    // Comes last: it runs fit(), which needs the title, its font and the finished layout.
    setMessage(message);
}

void Alert::setMessage(const QString &message)
{
    m_message = message;
    m_messageLabel->setText(unbroken(message));
    // A hidden label takes no room, so an alert without a message closes up.
    m_messageLabel->setVisible(!message.isEmpty());
    fit();
}

QPushButton *Alert::addButton(const QString &text, Role role)
{
    // A single "&" would mark a shortcut letter: "Save & Close" is stored as "Save && Close".
    // button() turns this back before comparing.
    QString escaped = text;
    auto *button = new QPushButton(escaped.replace(QLatin1Char('&'), QStringLiteral("&&")), this);
    // Return then presses the default button even when Tab has moved the focus to another one.
    button->setAutoDefault(false);
    button->setMinimumWidth(80);
    button->setProperty("role", role == Role::destructive ? QStringLiteral("destructive")
                                : role == Role::cancel    ? QStringLiteral("cancel")
                                                          : QStringLiteral("normal"));
    m_buttonRow->addWidget(button);
    m_buttons.append(button);
    // The first cancel button becomes the escape button, and the first button of whatever role the
    // default, until the setters choose others.
    if (role == Role::cancel && !m_escape)
        m_escape = button;
    if (!m_default)
        setDefaultButton(button);
    connect(button, &QPushButton::clicked, this, [this, button] { press(button); });
    return button;
}

QPushButton *Alert::button(const QString &text) const
{
    for (QPushButton *b : m_buttons) {
        if (b->text().replace(QStringLiteral("&&"), QStringLiteral("&")) == text)
            return b;
    }
    return nullptr;
}

void Alert::setDefaultButton(QPushButton *button)
{
    if (m_default)
        m_default->setDefault(false);
    m_default = button;
    if (button) {
        button->setDefault(true);
        button->setFocus();
    }
}

void Alert::setEscapeButton(QPushButton *button)
{
    m_escape = button;
}

// Without an escape button the dialog closes with no clickedButton() and no buttonClicked signal.
void Alert::reject()
{
    if (m_escape && !m_clicked)
        press(m_escape);
    else
        QDialog::reject();
}

void Alert::press(QPushButton *button)
{
    // Only the first press counts. m_clicked is not cleared again, so an Alert object gives one
    // answer in its life.
    if (m_clicked)
        return;
    // Set before the signal, so that receivers can already ask clickedButton(). They must not
    // delete the alert directly, since done() still runs on it.
    m_clicked = button;
    Q_EMIT buttonClicked(button);
    done(button == m_escape ? QDialog::Rejected : QDialog::Accepted);
}

int Alert::widthFor(const QString &title, const QFont &titleFont, int available)
{
    const int text = int(std::ceil(QFontMetricsF(titleFont).horizontalAdvance(title)));
    // A title 300.2 wide counts as 301 and asks for 301 + 160 = 461; one of 200 asks for 360 and
    // gets the base width of 420. On a screen with 400 available both end at 400.
    const int wanted = std::max({baseWidth, text + 2 * margin, text + titleBarChrome});
    return std::max(1, std::min(wanted, available));
}

void Alert::fit()
{
    const QWidget *anchor = parentWidget() ? parentWidget()->window() : nullptr;
    QScreen *screen = anchor && anchor->screen() ? anchor->screen() : QGuiApplication::primaryScreen();
    // With no screen known, 65536 stands for no limit.
    const int available = screen ? screen->availableGeometry().width() : 1 << 16;
    const int width = widthFor(m_title, m_titleLabel->font(), available);
    setFixedWidth(width);
    // Brings the layout up to date with changed texts and a hidden message before the height for
    // the fixed width is read.
    layout()->activate();
    setFixedHeight(layout()->totalHeightForWidth(width));
}

void Alert::showEvent(QShowEvent *event)
{
    // Buttons may have been added since the last fit, and addButton() does not measure.
    fit();
    QDialog::showEvent(event);
    if (m_default)
        m_default->setFocus();
}

void Alert::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        fit();
}
