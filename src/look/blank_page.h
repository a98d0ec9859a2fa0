#pragma once

#include <QPointer>
#include <QWidget>

class AppLogo;
class QLabel;
class QSpacerItem;
class QVBoxLayout;

// The centred empty-state page: the application icon, a title, a message and
// the caller's actions.
class BlankPage final : public QWidget {
    Q_OBJECT

public:
    static constexpr int messageWidth = 330;

    BlankPage(const QString &title, const QString &message, QWidget *actions = nullptr, QWidget *parent = nullptr);

    QString title() const;
    void setTitle(const QString &title);
    QString message() const;
    void setMessage(const QString &message);
    QWidget *actions() const { return m_actions; }
    // Replaces the actions (the page takes ownership); null removes them.
    void setActions(QWidget *actions);

    AppLogo *logo() const { return m_logo; }
    QLabel *titleLabel() const { return m_title; }
    QLabel *messageLabel() const { return m_message; }

private:
    QVBoxLayout *m_column;
    AppLogo *m_logo;
    QLabel *m_title;
    QLabel *m_message;
    QSpacerItem *m_actionsGap;
    QPointer<QWidget> m_actions;
};
