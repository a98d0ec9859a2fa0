#pragma once

#include <QPlainTextEdit>
#include <QTextDocument>

#include <optional>

// The multi-line plain-text field of a list's note. It grows with its text
// from one line (24 px) to 88 px and then scrolls, keeps its own typing undo
// history, and knows nothing of lists: it edits a text and reports its focus.
class NoteText final : public QPlainTextEdit {
    Q_OBJECT

public:
    static constexpr int minimumFieldHeight = 24;
    static constexpr int maximumFieldHeight = 88;
    static constexpr int verticalInset = 3;
    static constexpr double fontPixels = 13;

    explicit NoteText(QWidget *parent = nullptr);

    // The whole text, also while a huge one shows only its first part.
    QString text() const;
    // A change made elsewhere. Left alone while an input method composes;
    // otherwise replaces the text, empties the typing history and keeps the
    // caret where it was (or at the end when the text got shorter).
    void setText(const QString &text);

    // Whether the field holds, or asks for, the keyboard focus. Setting it to
    // true asks for the focus on a later turn of the event loop, taken only
    // while the window is active; the focus is never taken away here.
    bool focused() const { return m_focused; }
    void setFocused(bool focused);

    // Whether the field shows the whole text. Until it is first focused, scrolled or
    // wheeled, a text longer than Look::shownCharacters shows its first part, so that
    // showing it lays out no more; the whole text, with its typing history, is the
    // field's document from then on.
    bool showsWhole() const;

    // An input method is composing text in the field.
    bool isComposing() const;

    // The content's height at a width, measured on a document of its own
    // (without the insets, trailing empty line included). Exact while the
    // field is not full; for a long text, the height of a prefix that
    // already fills the field.
    double contentHeight(int width) const;
    // The field's height at a width: content plus insets, within 24...88.
    int fieldHeight(int width) const;
    // Whether the text is taller than the field and the scroll bar shows.
    bool showsScroller() const { return m_scroller; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // The user changed the text (typing, or undo and redo in the field).
    void textEdited(const QString &text);
    void focusedChanged(bool focused);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void requestFocus();
    void showWhole();
    void relayout();

    QTextDocument *m_whole;
    QTextDocument *m_preview;
    // A huge text not yet laid out, while the field shows its first part.
    std::optional<QString> m_pending;
    bool m_used = false;
    mutable QTextDocument m_measurement;
    // Counts the document's changes; the measurement is refilled when it moved.
    quint64 m_revision = 0;
    mutable quint64 m_measuredRevision = ~quint64(0);
    mutable bool m_measuredWhole = true;
    bool m_focused = false;
    bool m_updating = false;
    bool m_scroller = false;
};
