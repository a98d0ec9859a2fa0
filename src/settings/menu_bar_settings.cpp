/*
 * Builds the menu bar page from rows bound to settings keys and keeps a preview of the resulting
 * label up to date. A refresh callback enables the rows that currently matter, corrects the
 * progress picker and calls drawPreview(). The preview is also redrawn after project edits in the
 * store and after palette changes, so drawPreview() reads the settings and counts afresh each
 * time.
 */
#include "menu_bar_settings.h"

#include "defaults.h"
#include "look.h"
#include "menu_progress.h"
#include "store.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QLabel>
#include <QPainter>
#include <QSignalBlocker>

namespace {

const QString itemKey = QStringLiteral("menuBarItem");
const QString ghostKey = QStringLiteral("menuGhost");
const QString moodsKey = QStringLiteral("menuMoods");
const QString progressKey = QStringLiteral("menuProgress");

// A stored value that fromRaw() does not recognise falls back to full, so callers always get a
// usable style.
MenuProgress progressOf(const Defaults &defaults)
{
    return MenuProgress::fromRaw(defaults.text(progressKey)).value_or(MenuProgress::full);
}

// All examples describe the same state, two of five tasks done: 2 / 5 is 40%, and 5 - 2 leaves 3.
QString exampleOf(MenuProgress progress)
{
    switch (progress.style()) {
    case MenuProgress::full:
        return QStringLiteral("2 of 5 done");
    case MenuProgress::fraction:
        return QStringLiteral("2/5");
    case MenuProgress::percent:
        return QStringLiteral("40%");
    case MenuProgress::left:
        return QStringLiteral("3 left");
    case MenuProgress::none:
        break;
    }
    return QStringLiteral("Nothing");
}

} // namespace

MenuBarSettings::MenuBarSettings(Store &store, Defaults &defaults, QWidget *parent)
    : SettingsPage(defaults, parent)
    , m_store(store)
    , m_preview(new QLabel)
{
    setObjectName(QStringLiteral("menuBarSettings"));

    SettingsSection *item = section();
    toggle(item, itemKey, QStringLiteral("Show Vantlo in the menu bar"));
    // The label is created in the initialiser list, before any section exists, and gets its parent
    // here.
    m_preview->setParent(item);
    m_preview->setObjectName(QStringLiteral("menuPreview"));
    item->rows()->addRow(QStringLiteral("Preview"), m_preview);

    SettingsSection *title = section({}, QStringLiteral("The ghost is happy when more than half of your tasks are done and "
                                                        "sad below 30%. It always shows when there is nothing else to display."));
    title->setObjectName(QStringLiteral("titleSection"));
    toggle(title, ghostKey, QStringLiteral("Show the ghost"));
    QList<Option> styles;
    for (const MenuProgress &progress : MenuProgress::allCases())
        styles.append({exampleOf(progress), progress.raw()});
    QComboBox *progress = picker(title, progressKey, QStringLiteral("Progress"), styles);
    toggle(title, QStringLiteral("showMenuTime"), QStringLiteral("Show the timer while it runs"));
    QCheckBox *moods = toggle(title, moodsKey, QStringLiteral("Let the ghost\u2019s mood follow your progress"));

    SettingsSection *order = section();
    order->setObjectName(QStringLiteral("orderSection"));
    picker(order, QStringLiteral("menuRecent"), QStringLiteral("Project order"),
           {{QStringLiteral("Most recently worked on"), true},
            {QStringLiteral("Same as the sidebar\u2019s default"), false}});

    onRefresh([this, title, order, progress, moods] {
        const bool shown = this->defaults().boolean(itemKey);
        // With the menu bar item switched off, the settings that shape it have no effect, so both
        // sections are disabled.
        title->setEnabled(shown);
        order->setEnabled(shown);
        // An unknown style reads as full.
        const int index = progress->findData(progressOf(this->defaults()).raw());
        if (progress->currentIndex() != index) {
            // Selecting the fallback style is only a correction of what is shown. Blocking the
            // signals keeps it from passing for a choice by the user.
            const QSignalBlocker quiet(progress);
            progress->setCurrentIndex(index);
        }
        // The mood matters when a ghost can appear: either it is switched on, or the progress
        // style is none, which leaves the ghost to stand in for the text.
        moods->setEnabled(this->defaults().boolean(ghostKey) || progressOf(this->defaults()) == MenuProgress::none);
        drawPreview();
    });
    // The preview shows the counts of every project, never the timer's time.
    connect(&store, &Store::edited, this, [this](const Store::Edit &edit) {
        if (edit.touchesProjects() && isVisible())
            drawPreview();
    });
    addStretch();
    refresh();
}

void MenuBarSettings::changeEvent(QEvent *event)
{
    // The template image takes the text colour of the appearance.
    if (event->type() == QEvent::PaletteChange)
        drawPreview();
    SettingsPage::changeEvent(event);
}

void MenuBarSettings::drawPreview()
{
    // The total is derived from the two counts: 2 done and 3 remaining give 5.
    const qint64 done = m_store.doneCount();
    const qint64 total = done + m_store.remainingCount();
    // The preview never carries the running timer's time.
    m_title = progressOf(defaults()).text(done, total);
    m_ghost = defaults().boolean(ghostKey);
    m_mood = MenuLabel::mood(done, total, defaults().boolean(moodsKey));
    // The drawn pixmap holds no readable text, so the title and mood are also exposed as
    // properties of the label.
    m_preview->setProperty("title", m_title);
    m_preview->setProperty("mood", int(m_mood));
    // As the tray item's label reads.
    m_preview->setAccessibleName(m_title);
    const double ratio = devicePixelRatioF();
    QImage image = MenuLabel::image(m_title, m_ghost, m_mood, ratio);
    // A template image: drawn in the form's text colour.
    {
        // SourceIn keeps the image's transparency and replaces its colour, so the fill tints just
        // the drawn shapes. The inner block ends the painter before the image is converted.
        QPainter p(&image);
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(image.rect(), Look::resolve(Color::system(SystemColor::label), this));
    }
    QPixmap pixmap = QPixmap::fromImage(image);
    // The image was requested for this ratio, so the pixmap must carry it too; at a ratio of 2 it
    // would otherwise appear at twice its size.
    pixmap.setDevicePixelRatio(ratio);
    m_preview->setPixmap(pixmap);
}
