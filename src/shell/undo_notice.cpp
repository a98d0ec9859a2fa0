/*
 * Lays the store's current notice over a host widget as a child that places itself, outside any
 * layout of the host. refresh works out whether the capsule should show and starts a transition
 * when that differs from m_showing; the store's signal, focus changes and filtered window events
 * all lead there. The fade drives an opacity effect, and the widget is hidden once a fade-out has
 * finished.
 */
#include "undo_notice.h"

#include "colors.h"
#include "look.h"
#include "reduced_motion.h"
#include "store.h"
#include "undo_commands.h"

#include <QApplication>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>

UndoNotice::UndoNotice(Store *store, QWidget *host, ReducedMotion *motion)
    : QWidget(host)
    , m_store(store)
    , m_host(host)
    , m_motion(motion ? motion : &ReducedMotion::shared())
    , m_label(new QLabel(this))
    , m_undo(new QPushButton(QStringLiteral("Undo"), this))
    , m_opacity(new QGraphicsOpacityEffect(this))
    , m_fade(new QPropertyAnimation(m_opacity, "opacity", this))
{
    setObjectName(QStringLiteral("undoNotice"));
    setAttribute(Qt::WA_TranslucentBackground);
    auto *row = new QHBoxLayout(this);
    // The capsule is drawn 4 px inside the sides, 2 above and 6 below, room for its shadow.
    row->setContentsMargins(20, 12, 20, 16);
    row->setSpacing(14);
    m_label->setTextFormat(Qt::PlainText);
    m_undo->setObjectName(QStringLiteral("noticeUndo"));
    m_undo->setFlat(true);
    m_undo->setCursor(Qt::PointingHandCursor);
    m_undo->setFont(Look::font(13, QFont::DemiBold));
    m_undo->setAutoDefault(false);
    m_undo->setFocusPolicy(Qt::TabFocus);
    row->addWidget(m_label);
    row->addWidget(m_undo);
    Look::setForeground(m_undo, Color::kelvorBlue());
    connect(m_undo, &QPushButton::clicked, this, [this] {
        UndoCommands::clearTyping();
        m_store->undo();
    });

    setGraphicsEffect(m_opacity);
    m_opacity->setOpacity(0);
    m_fade->setDuration(200);
    m_fade->setEasingCurve(QEasingCurve::OutCubic);
    // A completed fade-in ends here too, so m_showing decides whether to hide. A fade cut short by
    // stop does not emit finished.
    connect(m_fade, &QPropertyAnimation::finished, this, [this] {
        if (!m_showing)
            hide();
    });
    // An explicit hide keeps Qt from showing this child along with its host.
    hide();

    connect(m_store, &Store::noticeChanged, this, &UndoNotice::refresh);
    host->installEventFilter(this);
    if (QWidget *window = host->window(); window != host)
        window->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, &UndoNotice::refresh);
    refresh();
}

QString UndoNotice::text() const
{
    return m_label->text();
}

void UndoNotice::refresh()
{
    const std::optional<Store::Notice> &notice = m_store->notice();
    const bool active = m_host && m_host->isActiveWindow();
    const bool showing = notice.has_value() && active;
    // The label keeps its last text when the notice goes, so the capsule is not blank while it
    // fades out.
    if (notice && m_label->text() != notice->text)
        m_label->setText(notice->text);
    // No transition is due, but a new text may have changed the width, so a visible capsule is
    // centred again.
    if (showing == m_showing) {
        if (showing)
            place();
        return;
    }
    m_showing = showing;
    // Stopped before either branch below, as a fade still running would overwrite the opacity set
    // directly under reduced motion.
    m_fade->stop();
    if (showing) {
        // Placed before it is shown, so it does not appear at its former spot; raise then puts it
        // above its siblings.
        place();
        show();
        raise();
    }
    const double target = showing ? 1 : 0;
    if (m_motion->reduced()) {
        m_opacity->setOpacity(target);
        if (!showing)
            hide();
        return;
    }
    // A reversal goes on from the present opacity: a fade-in stopped at 0.4 fades out from 0.4
    // instead of jumping to 1.
    m_fade->setStartValue(m_opacity->opacity());
    m_fade->setEndValue(target);
    m_fade->start();
}

void UndoNotice::place()
{
    if (!m_host)
        return;
    adjustSize();
    const QSize size = sizeHint();
    // The 6 px under the capsule are added back so that the capsule, not the widget, ends 16 px
    // above the host's bottom. With a host 600 high and a notice 50 high, the top is 540 and the
    // capsule ends at 584.
    move((m_host->width() - size.width()) / 2, m_host->height() - size.height() + 6 - 16);
}

bool UndoNotice::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Resize:
        if (watched == m_host)
            place();
        break;
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
        refresh();
        break;
    default:
        break;
    }
    // The events are observed, not consumed, so host and window still receive them.
    return QWidget::eventFilter(watched, event);
}

void UndoNotice::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Appearance appearance = Look::appearance(this);
    const QRectF capsule = QRectF(rect()).adjusted(4, 2, -4, -6);
    // The shadow: black at 14 %, 3 down, softened by a few widening rings.
    for (int ring = 4; ring >= 1; --ring) {
        // The alpha is 35.7 / 4 cut to 8 of 255; where all four rings overlap it builds up to
        // about 12 %.
        QColor shadow(0, 0, 0, int(0.14 * 255 / 4));
        painter.setPen(Qt::NoPen);
        painter.setBrush(shadow);
        painter.drawPath(Look::continuousRoundedRect(capsule.translated(0, 3).adjusted(-ring, -ring, ring, ring),
                                                     capsule.height() / 2 + ring));
    }
    QColor material = Color::system(SystemColor::windowBackground, appearance);
    material.setAlphaF(0.96f);
    const QPainterPath path = Look::continuousRoundedRect(capsule, capsule.height() / 2);
    painter.setBrush(material);
    painter.drawPath(path);
    QColor border = Color::system(SystemColor::label, appearance);
    border.setAlphaF(0.1f);
    painter.setPen(QPen(border, 1));
    painter.setBrush(Qt::NoBrush);
    // Half a pixel in, the 1 px pen covers whole pixels along the straight edges.
    painter.drawPath(Look::continuousRoundedRect(capsule.adjusted(0.5, 0.5, -0.5, -0.5), capsule.height() / 2));
}
