#pragma once

#include <QPlainTextEdit>
#include <QWidget>

class PlainButton;

// The composer's text field: plain text that grows from 2 to 8 lines and
// scrolls beyond. Return submits; Shift+Return or Alt+Return breaks the line.
class ComposerField final : public QPlainTextEdit {
    Q_OBJECT

public:
    static constexpr int minimumLines = 2;
    static constexpr int maximumLines = 8;
    static constexpr double fontPixels = 15;

    explicit ComposerField(QWidget *parent = nullptr);

    // The text's lines as laid out (wrapped lines count).
    int lineCount() const;
    int linesShown() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void submitted();
    void focusChanged(bool focused);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitHeight();
};

// The box above the ideas where a new one is written, with its "Add" button.
// A click anywhere on the box puts the caret into the field.
class IdeaComposer final : public QWidget {
    Q_OBJECT

public:
    static constexpr double radius = 12;

    explicit IdeaComposer(QWidget *parent = nullptr);

    ComposerField *field() const { return m_field; }
    PlainButton *addButton() const { return m_add; }
    QString draft() const;
    // Empties the field (and with it the field's typing history).
    void clear();
    // The field has the keyboard focus.
    bool composing() const { return m_composing; }

Q_SIGNALS:
    // Return in the field or "Add".
    void submitted();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void updateAdd();

    ComposerField *m_field;
    PlainButton *m_add;
    bool m_composing = false;
};
