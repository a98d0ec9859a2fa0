#pragma once

#include "settings_form.h"

#include <functional>
#include <memory>

class QComboBox;
class QPushButton;
class QSlider;
class SoundPlayer;

// The Sound & Timer tab: the completion sound with a preview, the break length
// and away detection.
class SoundSettings final : public SettingsPage {
    Q_OBJECT

public:
    // Makes the page's own preview player, on the first preview.
    using PlayerFactory = std::function<std::unique_ptr<SoundPlayer>()>;

    SoundSettings(Defaults &defaults, PlayerFactory players, QWidget *parent = nullptr);
    ~SoundSettings() override;

    QComboBox *soundPicker() const { return m_sound; }
    QSlider *volumeSlider() const { return m_volume; }
    QPushButton *previewButton() const { return m_preview; }
    QString volumeText() const;
    QWidget *soundRow() const { return m_soundRow; }
    QWidget *volumeRow() const { return m_volumeRow; }
    QWidget *awayRow() const { return m_awayRow; }

    // Stops the preview, then plays the chosen sound at the chosen volume; a
    // name without a theme sound plays nothing.
    void playPreview();

protected:
    void hideEvent(QHideEvent *event) override;

private:
    PlayerFactory m_players;
    std::unique_ptr<SoundPlayer> m_player;
    bool m_previewing = false;
    QComboBox *m_sound;
    QSlider *m_volume;
    QLabel *m_volumeText;
    QPushButton *m_preview;
    QWidget *m_soundRow;
    QWidget *m_volumeRow;
    QWidget *m_awayRow = nullptr;
};
