#pragma once

#include "menu_label.h"
#include "settings_form.h"

class QCheckBox;
class Store;

// The Menu Bar tab: the tray item, what its title shows, the ghost's mood and
// the panel's project order, with a live preview of the label.
class MenuBarSettings final : public SettingsPage {
    Q_OBJECT

public:
    MenuBarSettings(Store &store, Defaults &defaults, QWidget *parent = nullptr);


    // What the preview shows.
    QString previewTitle() const { return m_title; }
    GhostMood previewMood() const { return m_mood; }
    bool previewGhost() const { return m_ghost; }
    QLabel *preview() const { return m_preview; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void drawPreview();

    Store &m_store;
    QLabel *m_preview;
    QString m_title;
    GhostMood m_mood = GhostMood::calm;
    bool m_ghost = true;
};
