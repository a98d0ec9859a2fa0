#pragma once

#include "backup_settings.h"
#include "sound_settings.h"
#include "today_settings.h"

#include <QUrl>
#include <QWidget>

#include <memory>

class Defaults;
class NotificationProbe;
class QTabWidget;
class Store;
class TaskAppearance;

// The footer under the tabs: icon, name, version and the maker's link.
class AboutFooter final : public QWidget {
    Q_OBJECT

public:
    explicit AboutFooter(const QString &version, QWidget *parent = nullptr);

    QString versionText() const;
    QPushButton *link() const { return m_link; }

private:
    QLabel *m_version;
    QPushButton *m_link;
};

// The settings window: six tabs over one footer, 580 by 530, the first tab on
// each opening. Every control writes its preference at once.
class Preferences final : public QWidget {
    Q_OBJECT

public:
    static constexpr int fixedWidth = 580;
    static constexpr int fixedHeight = 530;

    // What the pages reach outside the process; empty members take the desktop's own.
    struct Services {
        NotificationProbe *probe = nullptr; // null: the session's desktop notification service
        TodaySettings::OpenSettings openSettings;
        SoundSettings::PlayerFactory players;
        BackupSettings::Reveal reveal;
    };

    Preferences(Store &store, Defaults &defaults, Services services, QWidget *parent = nullptr);
    ~Preferences() override;

    // A new settings window, shown and raised, deleted with its pages when closed.
    static Preferences *present(Store &store, Defaults &defaults, Services services);

    // The CMake project's version, else empty.
    static QString version();
    static QUrl makerAddress();

    QTabWidget *tabs() const { return m_tabs; }
    AboutFooter *footer() const { return m_footer; }

private:
    std::unique_ptr<NotificationProbe> m_ownProbe;
    std::unique_ptr<TaskAppearance> m_style;
    QTabWidget *m_tabs;
    AboutFooter *m_footer;
};
