#pragma once

#include "settings_form.h"

class QToolButton;

// The first settings tab: look, project and list order, task rows, Recently Deleted.
class GeneralSettings final : public SettingsPage {
    Q_OBJECT

public:
    static constexpr int minimumTextSize = 11;
    static constexpr int maximumTextSize = 24;

    explicit GeneralSettings(Defaults &defaults, QWidget *parent = nullptr);

    // The text-size row's text ("15 pt") and its step buttons.
    QString textSizeText() const;
    QToolButton *smallerButton() const { return m_smaller; }
    QToolButton *largerButton() const { return m_larger; }
    // The text size shown: the whole part of taskSize within the stepper's range.
    qint64 textSize() const;
    void stepTextSize(int steps);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void order(SettingsSection *section, const QString &key, const QString &title);

    QLabel *m_sizeText = nullptr;
    QWidget *m_stepper = nullptr;
    QToolButton *m_smaller = nullptr;
    QToolButton *m_larger = nullptr;
};
