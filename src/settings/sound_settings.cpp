/*
 * Lays out the page for the completion sound, the break length and idle detection, and plays the
 * chosen sound on request. The sound and volume rows are wired by hand because each combines two
 * widgets and greys out with its check box; their changes go to the preferences, and a reader
 * brings stored values back. The player comes from a supplied factory at the first preview and is
 * kept afterwards. A flag records that this page started playback, and replaying, hiding or
 * destroying the page uses it to decide whether to stop the player.
 */
#include "sound_settings.h"

#include "date_text.h"
#include "defaults.h"
#include "look.h"
#include "minute_stepper.h"
#include "sound_player.h"
#include "symbols.h"
#include "system_sounds.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>
#include <cmath>

namespace {

// The keys also serve as object names of the controls they are bound to.
const QString soundKey = QStringLiteral("completionSound");
const QString nameKey = QStringLiteral("soundName");
const QString volumeKey = QStringLiteral("soundVolume");
const QString idleKey = QStringLiteral("idleDetection");

// Returns an empty row; callers add widgets to its layout themselves, since parenting alone
// doesn't place them.
QWidget *rowOf(QWidget *parent, const QString &name)
{
    auto *row = new QWidget(parent);
    row->setObjectName(name);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    return row;
}

} // namespace

SoundSettings::SoundSettings(Defaults &defaults, PlayerFactory players, QWidget *parent)
    : SettingsPage(defaults, parent)
    , m_players(std::move(players))
{
    setObjectName(QStringLiteral("soundSettings"));

    SettingsSection *sound = section(QStringLiteral("Completion sound"));
    toggle(sound, soundKey, QStringLiteral("Play a sound when a task is completed"));

    m_soundRow = rowOf(sound, QStringLiteral("soundRow"));
    m_sound = new QComboBox(m_soundRow);
    m_sound->setObjectName(nameKey);
    m_sound->setAccessibleName(QStringLiteral("Sound"));
    m_sound->setFixedWidth(135);
    // The name is stored as item data as well as text, which lets the reader find the saved sound
    // with findData().
    for (const QString &name : SystemSounds::names())
        m_sound->addItem(name, name);
    m_preview = new QPushButton(QStringLiteral("Preview"), m_soundRow);
    m_preview->setObjectName(QStringLiteral("preview"));
    m_preview->setIcon(Symbols::icon(QStringLiteral("play.fill")));
    Symbols::mark(m_preview, QStringLiteral("play.fill"));
    m_soundRow->layout()->addWidget(m_sound);
    m_soundRow->layout()->addWidget(m_preview);
    sound->rows()->addRow(QStringLiteral("Sound"), m_soundRow);

    m_volumeRow = rowOf(sound, QStringLiteral("volumeRow"));
    m_volume = new QSlider(Qt::Horizontal, m_volumeRow);
    m_volume->setObjectName(volumeKey);
    m_volume->setAccessibleName(QStringLiteral("Completion sound volume"));
    // Twenty steps make each one 5% of full volume, so position 13 is stored as 0.65.
    m_volume->setRange(0, 20);
    m_volume->setPageStep(2);
    m_volume->setFixedWidth(185);
    m_volumeText = new QLabel(m_volumeRow);
    m_volumeText->setObjectName(QStringLiteral("volumeText"));
    QFont digits = Look::font(13);
    m_volumeText->setFont(digits);
    m_volumeText->setFixedWidth(42);
    m_volumeText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_volumeRow->layout()->addWidget(m_volume);
    m_volumeRow->layout()->addWidget(m_volumeText);
    sound->rows()->addRow(QStringLiteral("Volume"), m_volumeRow);

    // Inside the constructor, the parameter named defaults hides the accessor, so the lambdas need
    // this-> to reach it.
    connect(m_sound, &QComboBox::activated, this,
            [this](int index) { this->defaults().set(nameKey, m_sound->itemData(index)); });
    // Unlike activated above, valueChanged also fires for setValue() calls from code, so the
    // reader has to block signals.
    connect(m_volume, &QSlider::valueChanged, this,
            [this](int position) { this->defaults().set(volumeKey, position / 20.0); });
    connect(m_preview, &QPushButton::clicked, this, &SoundSettings::playPreview);

    onRefresh([this] {
        const bool on = this->defaults().boolean(soundKey);
        m_soundRow->setEnabled(on);
        m_volumeRow->setEnabled(on);
        // The form layout's label is a separate widget outside the row, so it must be disabled on
        // its own. The cast relies on the row's parent being a section, whose layout is a
        // QFormLayout.
        if (QWidget *label = static_cast<QFormLayout *>(m_soundRow->parentWidget()->layout())->labelForField(m_soundRow))
            label->setEnabled(on);
        if (QWidget *label = static_cast<QFormLayout *>(m_volumeRow->parentWidget()->layout())->labelForField(m_volumeRow))
            label->setEnabled(on);
        const int index = m_sound->findData(this->defaults().text(nameKey));
        if (m_sound->currentIndex() != index) {
            const QSignalBlocker quiet(m_sound);
            m_sound->setCurrentIndex(index);
        }
        const double volume = this->defaults().number(volumeKey);
        // Out-of-range volumes are pinned to the ends, and others go to the nearest step: 0.33
        // gives 6.6, so position 7. Without the blocker below, merely showing the page would then
        // overwrite 0.33 with 0.35.
        const int position = int(std::lround(std::clamp(volume, 0.0, 1.0) * 20));
        if (m_volume->value() != position) {
            const QSignalBlocker quiet(m_volume);
            m_volume->setValue(position);
        }
        // Made from the stored volume rather than the slider's rounded position.
        const QString text = DateText::percent(volume);
        if (m_volumeText->text() != text)
            m_volumeText->setText(text);
    });

    SettingsSection *timer = section(QStringLiteral("Timer"));
    // The stepper receives the preferences and its key directly, so this page registers no reader
    // for its value.
    auto *breakLength = new MinuteStepper(defaults, QStringLiteral("breakMinutes"), 1, 180, timer);
    breakLength->setObjectName(QStringLiteral("breakStepper"));
    breakLength->setAccessibleName(QStringLiteral("Break duration"));
    breakLength->setValueTemplate(QStringLiteral("%lld minutes"));
    timer->rows()->addRow(QStringLiteral("Break duration"), breakLength);

    // The empty header adds just a gap, so these rows still read as part of the Timer group.
    SettingsSection *away = section(
        {}, QStringLiteral("Away means no keyboard or mouse use, or a sleeping computer. The timer resumes when you "
                           "return and asks whether to count the time."));
    toggle(away, idleKey, QStringLiteral("Pause the timer when I\u2019m away"));
    auto *awayAfter = new MinuteStepper(defaults, QStringLiteral("idleMinutes"), 1, 120, away);
    awayAfter->setObjectName(QStringLiteral("awayStepper"));
    awayAfter->setAccessibleName(QStringLiteral("Away after"));
    awayAfter->setValueTemplate(QStringLiteral("%lld minutes"));
    away->rows()->addRow(QStringLiteral("Away after"), awayAfter);
    m_awayRow = awayAfter;
    // Only the stepper and its label follow the setting; the check box stays usable so it can be
    // switched on again.
    onRefresh([this, away] {
        const bool on = this->defaults().boolean(idleKey);
        m_awayRow->setEnabled(on);
        if (QWidget *label = away->rows()->labelForField(m_awayRow))
            label->setEnabled(on);
    });

    addStretch();
    // Must come after every onRefresh() call, so that all the controls start from stored values.
    refresh();
}

SoundSettings::~SoundSettings()
{
    // A player that never previewed anything is left alone.
    if (m_player && m_previewing)
        m_player->stop();
}

QString SoundSettings::volumeText() const
{
    return m_volumeText->text();
}

void SoundSettings::playPreview()
{
    // Stops the previous preview first, so repeated clicks restart the sound instead of
    // overlapping it.
    if (m_player && m_previewing)
        m_player->stop();
    // Cleared before the early returns below, so a preview that can't start leaves no stale flag.
    m_previewing = false;
    const std::optional<QString> event = SystemSounds::eventId(defaults().text(nameKey));
    if (!event)
        return;
    // Created on demand, so opening the page alone makes no player. Both an empty factory and one
    // that returns null end in silence.
    if (!m_player && m_players)
        m_player = m_players();
    if (!m_player)
        return;
    const double volume = std::clamp(defaults().number(volumeKey), 0.0, 1.0);
    m_player->play(*event, float(volume));
    // Nothing here resets the flag when the sound ends by itself, so stop() can reach a player
    // that has already finished.
    m_previewing = true;
}

void SoundSettings::hideEvent(QHideEvent *event)
{
    // Leaving the page cuts the preview short but keeps the player for the next one.
    if (m_player && m_previewing)
        m_player->stop();
    m_previewing = false;
    SettingsPage::hideEvent(event);
}
