#pragma once

#include "alert.h"
#include "store.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QTreeWidget;

// The Backups tab: the store's automatic backups, newest first, to reveal in
// the file manager or restore after a confirmation.
class BackupSettings final : public QWidget {
    Q_OBJECT

public:
    // Shows a file selected in the file manager.
    using Reveal = std::function<void(const QString &path)>;

    BackupSettings(Store &store, Reveal reveal, QWidget *parent = nullptr);

    const QList<Store::Backup> &backups() const { return m_backups; }
    std::optional<QString> selectedID() const { return m_selectedID; }
    const Store::Backup *selected() const;
    std::optional<QString> result() const { return m_result; }

    // Lists the backups again, newest first, and repairs the selection.
    void reload();

    // "1 project", "3 projects".
    static QString countText(const Store::Backup &backup);
    // The abbreviated date and standard time in the user's locale.
    static QString dateText(const Store::Backup &backup, const QTimeZone &zone = QTimeZone::systemTimeZone());

    QTreeWidget *list() const { return m_list; }
    QPushButton *revealButton() const { return m_reveal; }
    QPushButton *restoreButton() const { return m_restore; }
    QPushButton *refreshButton() const { return m_refresh; }
    QLabel *resultLabel() const { return m_resultLabel; }
    Alert *confirmation() const { return m_confirm; }

    // The confirmation for the selected backup (window-modal, not blocking).
    void confirmRestore();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void restore(const Store::Backup &backup);
    void showList();
    void setResult(std::optional<QString> text);
    void updateActions();

    Store &m_store;
    Reveal m_reveal_;
    QList<Store::Backup> m_backups;
    std::optional<QString> m_selectedID;
    std::optional<QString> m_result;

    QPushButton *m_refresh;
    QTreeWidget *m_list;
    QLabel *m_empty;
    QLabel *m_resultLabel;
    QPushButton *m_reveal;
    QPushButton *m_restore;
    QPointer<Alert> m_confirm;
};
