/*
 * Builds the card once in the constructor, as a heading row over the note field, and paints the
 * tinted, outlined background by hand beneath those children. The card itself handles no edits or
 * clicks: they are signals of the two child widgets, reachable through field() and removeButton().
 * The background colours are looked up at each paint, for the appearance in force then.
 */
#include "note_card.h"

#include "colors.h"
#include "look.h"
#include "note_text.h"
#include "plain_button.h"
#include "symbols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

NoteCard::NoteCard(QWidget *parent)
    : QWidget(parent)
    , m_field(new NoteText(this))
    , m_remove(new PlainButton(QStringLiteral("xmark.circle.fill"), QString(), this))
{
    setObjectName(QStringLiteral("noteCard"));
    m_field->setObjectName(QStringLiteral("noteField"));
    m_remove->setObjectName(QStringLiteral("removeNote"));
    m_remove->setToolTip(QStringLiteral("Remove note"));
    m_remove->setAccessibleName(QStringLiteral("Remove note"));
    m_remove->setForeground(Color::system(SystemColor::secondaryLabel));
    m_remove->setSymbolSide(15);

    const DynamicColor secondary = Color::system(SystemColor::secondaryLabel);
    auto *symbol = new SymbolView(QStringLiteral("note.text"), 12, this);
    symbol->setColor(secondary);
    auto *label = new QLabel(QStringLiteral("Note"), this);
    label->setFont(Look::font(12, QFont::Medium));
    Look::setForeground(label, secondary);

    auto *heading = new QHBoxLayout;
    heading->setContentsMargins(0, 0, 0, 0);
    heading->setSpacing(4);
    heading->addWidget(symbol);
    heading->addWidget(label);
    heading->addStretch(1);
    heading->addWidget(m_remove);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(6);
    column->addLayout(heading);
    column->addWidget(m_field);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void NoteCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Appearance appearance = Look::appearance(this);
    // The half-pixel inset keeps the 1 px outline inside the widget and on whole pixels: the left
    // stroke covers x = 0 to 1 instead of -0.5 to 0.5, where half of it would be cut off.
    const QPainterPath shape = Look::continuousRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius);
    QColor fill = Color::system(SystemColor::yellow, appearance);
    fill.setAlphaF(0.12f);
    QColor outline = Color::system(SystemColor::orange, appearance);
    outline.setAlphaF(0.2f);
    p.fillPath(shape, fill);
    p.setPen(QPen(outline, 1));
    p.drawPath(shape);
}
