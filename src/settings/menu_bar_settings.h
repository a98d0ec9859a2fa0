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

    // Done tasks of the projects that are not completed, and done plus open ones.
    static qint64 doneCount(const Store &store);
    // Happy above half done, sad below 30 %, else calm; calm without tasks or moods.
    static GhostMood mood(qint64 done, qint64 total, bool moods);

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
