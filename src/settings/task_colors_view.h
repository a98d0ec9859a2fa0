#pragma once

#include "settings_form.h"

class QSlider;
class TaskAppearance;

// The Task Colors tab: the tints of completed, rejected and moved tasks, each
// from its palette with a preview strip, and their intensity.
class TaskColorsView final : public SettingsPage {
    Q_OBJECT

public:
    // style: the task look it edits (kept by the caller), over defaults.
    TaskColorsView(Defaults &defaults, TaskAppearance &style, QWidget *parent = nullptr);

    QSlider *slider() const { return m_slider; }
    QString intensityText() const;

private:
    void group(const QString &title, const QString &symbol, const Palette &palette, const QString &key);

    TaskAppearance &m_style;
    QSlider *m_slider = nullptr;
    QLabel *m_percent = nullptr;
};

// A strip tinted in a palette's colour at the current intensity, with a title and the chosen name.
class TintStrip final : public QWidget {
    Q_OBJECT

public:
    TintStrip(const QString &title, const QString &symbol, QWidget *parent = nullptr);

    void setTint(const DynamicColor &tint, const QString &name);
    DynamicColor tint() const { return m_tint; }
    QString name() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    DynamicColor m_tint;
    QLabel *m_name;
};
