/*
 * Fits a plain-text field's height to its text and puts off laying out a huge one. The editor
 * switches between two documents: m_preview is shown just while m_pending holds a text that
 * m_whole has not received, and showWhole moves it across once the field is used. Text set from
 * code runs under m_updating, so that textEdited reports user changes alone. Changes of text,
 * width or font end in relayout, which sizes the field from contentHeight, measured on a separate
 * document and cached by m_revision.
 */
#include "note_text.h"

#include "colors.h"
#include "look.h"
#include "slim_scroller.h"
#include "undo_commands.h"

#include <QFocusEvent>
#include <QPointer>
#include <QPlainTextDocumentLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>

#include <algorithm>
#include <cmath>

NoteText::NoteText(QWidget *parent)
    : QPlainTextEdit(parent)
    , m_whole(new QTextDocument(this))
    , m_preview(new QTextDocument(this))
{
    setFrameShape(QFrame::NoFrame);
    setBackgroundVisible(false);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(false);
    setUndoRedoEnabled(true);
    setFont(Look::font(fontPixels));
    // QPlainTextEdit accepts only documents laid out by a QPlainTextDocumentLayout, so both get
    // one before setDocument is called.
    for (QTextDocument *shown : {m_whole, m_preview}) {
        shown->setDocumentLayout(new QPlainTextDocumentLayout(shown));
        shown->setDefaultFont(font());
        shown->setDocumentMargin(0);
    }
    m_updating = true;
    setDocument(m_whole);
    m_updating = false;
    setViewportMargins(0, verticalInset, 0, verticalInset);
    setSizePolicy(QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed, QSizePolicy::LineEdit));
    setAccessibleName(QStringLiteral("List note"));
    // Its typing history outlives focus changes: Undo reaches it while focused.
    setProperty(UndoCommands::ownHistory, true);

    // This document keeps the default layout, whose size is in pixels; QPlainTextDocumentLayout
    // gives its height in lines. Margin, font and text option must match the shown documents, or
    // the text would wrap differently here.
    m_measurement.setDocumentMargin(0);
    m_measurement.setDefaultFont(font());
    m_measurement.setDefaultTextOption(m_whole->defaultTextOption());

    QPalette p = palette();
    p.setColor(QPalette::Base, Qt::transparent);
    setPalette(p);
    Look::setForeground(this, Color::system(SystemColor::label));
    slimScroller(this);

    connect(m_whole, &QTextDocument::contentsChange, this, [this] { ++m_revision; });
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_updating && document() == m_whole)
            Q_EMIT textEdited(m_whole->toPlainText());
        relayout();
    });
    // Scrolling a preview shows the whole text first.
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, [this] { showWhole(); });
    relayout();
}

void NoteText::setText(const QString &text)
{
    if (isComposing() || this->text() == text)
        return;
    const int caret = textCursor().position();
    m_updating = true;
    // Replacing the whole text also empties the typing history.
    if (!hasFocus() && !m_used && text.size() > Look::shownCharacters) {
        // Out of use, a huge text shows its first part; the whole is laid out when the field is used.
        m_pending = text;
        // From here m_pending is the only holder of the full text, which is why text() looks there
        // first.
        m_whole->clear();
        m_whole->clearUndoRedoStacks();
        ++m_revision;
        m_preview->setPlainText(Look::shownPart(text));
        if (document() != m_preview)
            setDocument(m_preview);
    } else {
        m_pending.reset();
        if (document() != m_whole)
            setDocument(m_whole);
        m_whole->setPlainText(text);
        m_whole->clearUndoRedoStacks();
    }
    m_updating = false;
    QTextCursor cursor = textCursor();
    // characterCount includes the final block separator, so count - 1 is the last valid position:
    // a caret at 12 goes to min(12, 6 - 1) = 5 in a new text of 5 characters, and to 0 in an empty
    // one.
    cursor.setPosition(std::min<int>(caret, document()->characterCount() - 1));
    setTextCursor(cursor);
    relayout();
}

QString NoteText::text() const
{
    return m_pending ? *m_pending : m_whole->toPlainText();
}

bool NoteText::showsWhole() const
{
    return document() == m_whole;
}

void NoteText::showWhole()
{
    // Set even when there is nothing to switch: from now on setText puts a huge text straight into
    // m_whole, and the field never returns to a preview.
    m_used = true;
    if (document() == m_whole)
        return;
    const int caret = textCursor().position();
    const int scrolled = verticalScrollBar()->value();
    m_updating = true;
    setDocument(m_whole);
    if (m_pending) {
        m_whole->setPlainText(*m_pending);
        m_whole->clearUndoRedoStacks();
        m_pending.reset();
    }
    m_updating = false;
    QTextCursor cursor = textCursor();
    cursor.setPosition(std::min<int>(caret, m_whole->characterCount() - 1));
    setTextCursor(cursor);
    // Restored after the caret, since setting the text cursor can scroll the field to make it
    // visible.
    verticalScrollBar()->setValue(scrolled);
    relayout();
}

bool NoteText::isComposing() const
{
    const QTextLayout *layout = textCursor().block().layout();
    return layout && !layout->preeditAreaText().isEmpty();
}

void NoteText::setFocused(bool focused)
{
    // The flag changes before the focus does. focusInEvent then finds it set and emits no
    // focusedChanged for a focus asked for here, and clearing it before the timer fires cancels
    // the request.
    m_focused = focused;
    if (focused && !hasFocus())
        requestFocus();
}

void NoteText::requestFocus()
{
    QPointer<NoteText> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self || !self->m_focused || self->hasFocus())
            return;
        QWidget *top = self->window();
        if (top && top->isActiveWindow() && self->isVisible())
            self->setFocus(Qt::OtherFocusReason);
    });
}

double NoteText::contentHeight(int width) const
{
    if (m_measuredRevision != m_revision) {
        m_measuredRevision = m_revision;
        // Adding text never makes plain text shorter, and a prefix wraps like the whole
        // up to its last line: a prefix taller than the field tells all the field needs.
        QString text;
        qsizetype whole = 0;
        if (m_pending) {
            whole = m_pending->size();
            text = Look::shownPart(*m_pending);
        } else if (whole = m_whole->characterCount() - 1; whole <= Look::shownCharacters) {
            text = m_whole->toPlainText();
        } else {
            const QTextBlock first = m_whole->firstBlock();
            // Gathers just enough blocks for the prefix instead of joining the whole document.
            // Each block is cut too, so one very long paragraph adds at most shownCharacters.
            for (QTextBlock block = first; block.isValid() && text.size() < Look::shownCharacters; block = block.next()) {
                if (block != first)
                    text += QLatin1Char('\n');
                text += block.text().left(Look::shownCharacters);
            }
            text = Look::shownPart(text);
        }
        m_measurement.setPlainText(text);
        m_measuredWhole = text.size() == whole;
    }
    if (m_measurement.textWidth() != width)
        m_measurement.setTextWidth(width);
    double height = m_measurement.size().height();
    // Content has 88 - 2 * 3 = 82 px. A prefix 80 px high leaves room for more, so the rest must
    // be measured; one of 90 px already means a full field.
    if (!m_measuredWhole && height + 2 * verticalInset <= maximumFieldHeight) {
        // A field so wide that the prefix fits: measure the whole text.
        m_measurement.setPlainText(text());
        m_measuredWhole = true;
        height = m_measurement.size().height();
    }
    return height;
}

int NoteText::fieldHeight(int width) const
{
    const int height = int(std::ceil(contentHeight(width))) + 2 * verticalInset;
    return std::clamp(height, minimumFieldHeight, maximumFieldHeight);
}

int NoteText::heightForWidth(int width) const
{
    return fieldHeight(std::max(1, width));
}

QSize NoteText::sizeHint() const
{
    const int width = std::max(1, this->width());
    return {width, fieldHeight(width)};
}

QSize NoteText::minimumSizeHint() const
{
    return {0, minimumFieldHeight};
}

void NoteText::relayout()
{
    const int width = std::max(1, viewport()->width());
    const int unbounded = int(std::ceil(contentHeight(width))) + 2 * verticalInset;
    const bool scroller = unbounded > maximumFieldHeight;
    if (scroller != m_scroller) {
        // Stored before the policy changes, because a scroll bar that comes or goes can resize the
        // viewport and call relayout again through resizeEvent.
        m_scroller = scroller;
        setVerticalScrollBarPolicy(scroller ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    }
    const int height = std::clamp(unbounded, minimumFieldHeight, maximumFieldHeight);
    if (height != this->height() || minimumHeight() != height) {
        setFixedHeight(height);
        updateGeometry();
    }
}

void NoteText::wheelEvent(QWheelEvent *event)
{
    showWhole();
    QPlainTextEdit::wheelEvent(event);
}

void NoteText::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    relayout();
}

void NoteText::changeEvent(QEvent *event)
{
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // setFont in the constructor can already lead here, so both documents must be created in
        // the initializer list.
        m_whole->setDefaultFont(font());
        m_preview->setDefaultFont(font());
        m_measurement.setDefaultFont(font());
        // The text is the same but its height may not be: resetting the measured revision makes
        // the next contentHeight fill and measure again.
        m_measuredRevision = ~quint64(0);
        relayout();
    }
}

void NoteText::focusInEvent(QFocusEvent *event)
{
    // The whole text is in place before the base class handles the focus, so editing does not
    // start on the preview.
    showWhole();
    QPlainTextEdit::focusInEvent(event);
    if (!m_focused) {
        m_focused = true;
        Q_EMIT focusedChanged(true);
    }
}

void NoteText::focusOutEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusOutEvent(event);
    // A menu or another window taking the keys leaves the focus where it is.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    if (m_focused) {
        m_focused = false;
        Q_EMIT focusedChanged(false);
    }
}
