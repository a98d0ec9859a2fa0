/*
 * Builds the page for appearance, project and list order, task rows and the time deleted items are
 * kept. Most rows come from SettingsPage helpers given a key in Defaults; the highlight swatches
 * and the text-size stepper are assembled by hand. Their controls write to Defaults, and the
 * functions passed to onRefresh() read the values back into the widgets, so a click does not
 * change what those rows show by itself. The constructor ends with refresh(), once the widgets
 * those functions touch exist.
 */
#include "general_settings.h"

#include "defaults.h"
#include "highlight_tint.h"
#include "look.h"
#include "symbols.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace {

// Each of these keys is both written and read by hand below, so the two sides share one constant.
const QString taskSizeKey = QStringLiteral("taskSize");
const QString selectionKey = QStringLiteral("selectionColor");

QToolButton *stepButton(const QString &symbol, const QString &name, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(Symbols::icon(symbol));
    Symbols::mark(button, symbol);
    button->setAccessibleName(name);
    button->setAutoRaise(true);
    // Focus stays with the surrounding stepper widget, which is where the arrow keys are handled.
    button->setFocusPolicy(Qt::NoFocus);
    button->setIconSize(QSize(12, 12));
    return button;
}

} // namespace

GeneralSettings::GeneralSettings(Defaults &defaults, QWidget *parent)
    : SettingsPage(defaults, parent)
{
    setObjectName(QStringLiteral("generalSettings"));

    SettingsSection *look = section({}, QStringLiteral("Used for the selected project, the selected list and the statistics panel."));
    segmented(look, QStringLiteral("appearance"), QStringLiteral("Appearance"),
              {{QStringLiteral("System"), QStringLiteral("System")},
               {QStringLiteral("Light"), QStringLiteral("Light")},
               {QStringLiteral("Dark"), QStringLiteral("Dark")}});
    auto *swatches = new QWidget(look);
    swatches->setObjectName(QStringLiteral("highlightSwatches"));
    auto *swatchRow = new QHBoxLayout(swatches);
    swatchRow->setContentsMargins(0, 0, 0, 0);
    swatchRow->setSpacing(6);
    // Copied into the refresh function below, which needs the swatch pointers after the
    // constructor has returned.
    QList<ColorSwatch *> all;
    for (const NamedColor &entry : HighlightTint::choices()) {
        auto *swatch = new ColorSwatch(entry.name, entry.color, 18, swatches);
        swatch->setAccessibleName(QStringLiteral("Highlight color, ") + entry.name);
        swatchRow->addWidget(swatch, 0, Qt::AlignVCenter);
        all.append(swatch);
        // The name is copied because the loop's reference does not outlive the constructor. The
        // setting stores the colour's name, not its value.
        connect(swatch, &ColorSwatch::clicked, this,
                [this, name = entry.name] { this->defaults().set(selectionKey, name); });
    }
    look->rows()->addRow(QStringLiteral("Highlight color"), swatches);
    // At most the swatches whose name equals the stored text are marked; a stored name that is not
    // among the choices leaves them all unmarked.
    onRefresh([this, all] {
        const QString chosen = this->defaults().text(selectionKey);
        for (ColorSwatch *swatch : all)
            swatch->setSelectedSwatch(swatch->name() == chosen);
    });

    SettingsSection *projects = section(QStringLiteral("Projects and lists"),
                                        QStringLiteral("Choose Manual to drag projects or lists into your preferred order."));
    order(projects, QStringLiteral("recentProjects"), QStringLiteral("Project order"));
    order(projects, QStringLiteral("recentLists"), QStringLiteral("List order"));
    toggle(projects, QStringLiteral("showCompleted"), QStringLiteral("Show completed projects"));
    toggle(projects, QStringLiteral("compactProjects"), QStringLiteral("Show only project icons"));
    picker(projects, QStringLiteral("railBadge"), QStringLiteral("On project icons, show"),
           {{QStringLiteral("Tasks left, in red"), QStringLiteral("remaining")},
            {QStringLiteral("Progress, such as 2/5"), QStringLiteral("progress")},
            {QStringLiteral("Nothing"), QStringLiteral("none")}});
    toggle(projects, QStringLiteral("hideLists"), QStringLiteral("Hide the lists column"));

    SettingsSection *tasks = section(QStringLiteral("Tasks"));
    auto *size = new QWidget(tasks);
    size->setObjectName(QStringLiteral("textSize"));
    auto *sizeRow = new QHBoxLayout(size);
    sizeRow->setContentsMargins(0, 0, 0, 0);
    sizeRow->setSpacing(8);
    m_sizeText = new QLabel(size);
    m_sizeText->setObjectName(QStringLiteral("textSizeText"));
    QFont digits = Look::font(13);
    m_sizeText->setFont(digits);
    m_stepper = new QWidget(size);
    m_stepper->setObjectName(QStringLiteral("textSizeStepper"));
    m_stepper->setAccessibleName(QStringLiteral("Task text size"));
    // The two buttons act as one control for the keyboard: Tab stops once here, and Up and Down
    // then change the size.
    m_stepper->setFocusPolicy(Qt::TabFocus);
    // The stepper is a plain QWidget with no key handling of its own, so eventFilter() supplies
    // it.
    m_stepper->installEventFilter(this);
    auto *buttons = new QHBoxLayout(m_stepper);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(2);
    m_smaller = stepButton(QStringLiteral("minus"), QStringLiteral("Decrement"), m_stepper);
    m_larger = stepButton(QStringLiteral("plus"), QStringLiteral("Increment"), m_stepper);
    buttons->addWidget(m_smaller);
    buttons->addWidget(m_larger);
    sizeRow->addWidget(m_sizeText);
    sizeRow->addWidget(m_stepper);
    tasks->rows()->addRow(QStringLiteral("Text size"), size);
    connect(m_smaller, &QToolButton::clicked, this, [this] { stepTextSize(-1); });
    connect(m_larger, &QToolButton::clicked, this, [this] { stepTextSize(1); });
    // The row shows the clamped whole number from textSize(), not the raw setting. At 11 the minus
    // button is off, at 24 the plus button is off, and between them both work.
    onRefresh([this] {
        const qint64 shown = textSize();
        const QString text = QStringLiteral("%1 pt").arg(shown);
        // Setting the label only on a real change spares needless updates when some other setting
        // triggered the refresh.
        if (m_sizeText->text() != text)
            m_sizeText->setText(text);
        m_stepper->setProperty("accessibleValue", QStringLiteral("%1 points").arg(shown));
        m_smaller->setEnabled(shown > minimumTextSize);
        m_larger->setEnabled(shown < maximumTextSize);
    });
    toggle(tasks, QStringLiteral("compactTasks"), QStringLiteral("Compact task rows"));
    toggle(tasks, QStringLiteral("showDividers"), QStringLiteral("Show dividers between tasks"));
    toggle(tasks, QStringLiteral("finishedLast"), QStringLiteral("Move finished tasks below open ones"));
    toggle(tasks, QStringLiteral("strikeDone"), QStringLiteral("Strike through completed and rejected tasks"));

    SettingsSection *deleted = section(QStringLiteral("Recently Deleted"));
    QList<Option> days;
    // The label and the stored value differ only in form: 30 gives "30 days" and stores 30, while
    // 365 reads "1 year" but still stores 365.
    for (qint64 n : {7, 30, 90, 365})
        days.append({n == 365 ? QStringLiteral("1 year") : QStringLiteral("%1 days").arg(n), n});
    picker(deleted, QStringLiteral("keepDeletedDays"), QStringLiteral("Keep deleted items for"), days);
    addStretch();
    refresh();
}

// Returns what the label shows, which follows textSize() only as of the last refresh.
QString GeneralSettings::textSizeText() const
{
    return m_sizeText->text();
}

qint64 GeneralSettings::textSize() const
{
    const double size = defaults().number(taskSizeKey);
    // The inner clamp comes first because converting a double beyond the range of qint64 is
    // undefined. The fraction is then dropped and the result held to 11 through 24: 15.9 gives 15,
    // 3 gives 11, and 1e300 is cut to 1e15 and ends as 24.
    return std::clamp<qint64>(qint64(std::trunc(std::clamp(size, -1e15, 1e15))), minimumTextSize, maximumTextSize);
}

// Steps count from the size shown, not the raw setting, so a stored 15.9 shows as 15 and one step
// up stores 16.
void GeneralSettings::stepTextSize(int steps)
{
    const qint64 next = std::clamp<qint64>(textSize() + steps, minimumTextSize, maximumTextSize);
    // Comparing with the raw value avoids a write at the limits, yet still repairs a setting
    // outside them: a stored 30 shows as 24, and a step up stores 24.
    if (next != defaults().number(taskSizeKey))
        defaults().set(taskSizeKey, double(next));
}

// Up and Down are consumed, so they do not travel on to a parent widget. Other keys and other
// watched objects go to the base class.
bool GeneralSettings::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_stepper && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            stepTextSize(key == Qt::Key_Up ? 1 : -1);
            return true;
        }
    }
    return SettingsPage::eventFilter(watched, event);
}

// The setting is a boolean: false keeps the manual order, true sorts by recent work. The key
// therefore names the true case.
void GeneralSettings::order(SettingsSection *section, const QString &key, const QString &title)
{
    picker(section, key, title,
           {{QStringLiteral("Manual"), false}, {QStringLiteral("Most recently worked on"), true}});
}
