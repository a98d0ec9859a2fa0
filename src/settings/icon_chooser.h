#pragma once

#include <QList>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <optional>

class QButtonGroup;
class QLineEdit;
class Alert;

// One emoji of the chooser's grid: the emoji on a tinted rounded square while it is the chosen one.
class EmojiCell final : public QPushButton {
    Q_OBJECT

public:
    static constexpr int minimumHeight = 35;
    static constexpr double emojiPixels = 21;
    static constexpr double cornerRadius = 9;
    static constexpr double markOpacity = 0.17;

    explicit EmojiCell(QWidget *parent = nullptr);

    QString emoji() const { return m_emoji; }
    void setEmoji(const QString &emoji);
    bool isMarked() const { return m_marked; }
    void setMarked(bool marked);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_emoji;
    bool m_marked = false;
};

// The project form's icon part: a logo button and its alert, "Use initial", the
// emoji field, the group picker and the grid of the group's emoji. It shows the
// form's state and reports what the user does; the form owns the state.
class IconChooser final : public QWidget {
    Q_OBJECT

public:
    static constexpr int columns = 8;
    static constexpr int gridSpacing = 4;
    static constexpr int fieldWidth = 45;

    explicit IconChooser(QWidget *parent = nullptr);

    // Shows the state: the emoji, whether a logo is chosen, the group and a logo error (none hides the alert).
    void setState(const QString &icon, bool hasLogo, int category, const std::optional<QString> &imageError);

    QPushButton *logoButton() const { return m_logoButton; }
    QPushButton *initialButton() const { return m_initialButton; }
    QLineEdit *field() const { return m_field; }
    QList<QPushButton *> groupButtons() const { return m_groupButtons; }
    QList<EmojiCell *> cells() const { return m_cells; }
    // The open "Could not open logo" alert, or null.
    Alert *alert() const { return m_alert; }

    // The last grapheme of text; empty for empty text.
    static QString lastCharacter(const QString &text);

Q_SIGNALS:
    void chooseLogo();
    void useInitial();
    // Typed or pasted into the field, already cut to one character.
    void iconEdited(const QString &icon);
    void emojiClicked(const QString &emoji);
    void categoryChosen(int category);
    // The alert closed, by its button or otherwise.
    void alertClosed();

private:
    void edited(const QString &text);
    void showAlert(const QString &message);

    QPushButton *m_logoButton;
    QPushButton *m_initialButton;
    QLineEdit *m_field;
    QButtonGroup *m_groups;
    QList<QPushButton *> m_groupButtons;
    QList<EmojiCell *> m_cells;
    Alert *m_alert = nullptr;
    int m_category = -1;
    QString m_icon;
};
