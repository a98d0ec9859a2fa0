#pragma once

#include "colors.h"

#include <QLineF>
#include <QList>
#include <QTextEdit>

#include <functional>

class QKeyEvent;
class QTextCursor;

// The editable text of one task or idea: a plain, frameless field that wraps
// long text onto further lines and grows to fit it. While struck, a line is
// drawn through each wrapped line of the saved text.
class TaskField final : public QTextEdit {
    Q_OBJECT

public:
    static constexpr double strikeOpacity = 0.75;

    explicit TaskField(QWidget *parent = nullptr);

    QString prompt() const { return placeholderText(); }
    void setPrompt(const QString &prompt);
    QString saved() const { return m_saved; }
    void setSaved(const QString &saved);
    // The edited text; setting it rewrites the field only when it differs, keeping the caret.
    QString text() const;
    void setText(const QString &text);
    bool struck() const { return m_struck; }
    void setStruck(bool struck);
    double size() const { return m_size; }
    void setSize(double pixels);
    DynamicColor color() const { return m_color; }
    void setColor(const DynamicColor &color);

    // The strike lines in widget coordinates, one per wrapped line of saved
    // text that holds any; empty while not struck.
    QList<QLineF> strikeLines() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // The user changed the text.
    void textEdited(const QString &text);
    // Return was pressed (without Shift or Alt, which insert a line break).
    void submitted();
    void focusChanged(bool focused);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void applyColors();
    void fitHeight();
    void invalidateStrike();

    QString m_saved;
    bool m_struck = false;
    double m_size = 15;
    DynamicColor m_color = Color::system(SystemColor::label);
    bool m_updating = false;
    mutable bool m_strikeValid = false;
    mutable QList<QLineF> m_strike; // in document coordinates
};

// Return in a task's or an idea's field: plain Return submits, Shift or Alt
// with Return breaks the line, Ctrl+Return is left to the window. True when
// the key was taken.
bool takeReturnKey(QKeyEvent *event, QTextCursor cursor, const std::function<void()> &submit);
