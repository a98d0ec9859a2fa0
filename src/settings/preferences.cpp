/*
 * Builds the fixed-size settings window from a tab widget, a divider and a footer. The constructor
 * fills the gaps in the services it was given, then hands them, the store, the defaults and a
 * shared task look to the pages that need them. A custom tab bar paints symbol and title itself,
 * reading the symbol's name from the tab data stored as each tab is added. Pages are given objects
 * that the window owns, so the tabs have to be destroyed before those members.
 */
#include "preferences.h"

#include "app_logo.h"
#include "canberra_player.h"
#include "desktop_notification_probe.h"
#include "file_reveal.h"
#include "general_settings.h"
#include "look.h"
#include "menu_bar_settings.h"
#include "notification_settings.h"
#include "symbols.h"
#include "task_appearance.h"
#include "task_colors_view.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#ifndef VANTLO_VERSION
#define VANTLO_VERSION ""
#endif

namespace {

const QString makerDomain = QStringLiteral("pelmar.example");

// A page in a frameless scroll area, so a long form fits the fixed window.
QWidget *scrolling(QWidget *page)
{
    // The area starts without a parent and gets one in addTab; setWidget makes it the owner of the
    // page. The page must have its object name by now, since the area's name is built from it.
    auto *area = new QScrollArea;
    area->setObjectName(page->objectName() + QStringLiteral("Scroll"));
    area->setWidget(page);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return area;
}

// Tabs with the symbol above the title, as in a settings window's toolbar, so
// that six fit side by side in the fixed width.
class SymbolTabBar final : public QTabBar {
public:
    explicit SymbolTabBar(QWidget *parent)
        : QTabBar(parent)
    {
        setObjectName(QStringLiteral("settingsTabs"));
        setFont(Look::font(11));
        setDrawBase(false);
        setExpanding(false);
        // Without scroll buttons the tabs' own widths must fit into the window's 580. Six tabs at
        // the 64 minimum take 384, which leaves 196 for longer titles.
        setUsesScrollButtons(false);
    }

protected:
    QSize tabSizeHint(int index) const override
    {
        // Titles are stored with doubled ampersands so that Qt doesn't read a mnemonic. They are
        // measured as painted, with && turned back into &, or the tab would come out too wide.
        const int text = fontMetrics().horizontalAdvance(tabText(index).replace(QStringLiteral("&&"), QStringLiteral("&")));
        return {std::max(text + 20, 64), 48};
    }
    QSize minimumTabSizeHint(int index) const override { return tabSizeHint(index); }

    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const Appearance appearance = Look::appearance(this);
        const QColor label = Color::system(SystemColor::label).resolved(appearance);
        const QColor accent = Color::kelvorBlue(appearance);
        for (int i = 0; i < count(); ++i) {
            // A tab 48 high leaves a rectangle of 42. The symbol takes 3 to 21 below its top, and
            // the title starts at 23 with 19 left.
            const QRectF r = QRectF(tabRect(i)).adjusted(2, 3, -2, -3);
            const bool current = i == currentIndex();
            if (current) {
                QColor fill = label;
                fill.setAlphaF(0.08);
                p.setPen(Qt::NoPen);
                p.setBrush(fill);
                p.drawPath(Look::continuousRoundedRect(r, 6));
            }
            const QColor ink = current ? accent : Color::system(SystemColor::secondaryLabel).resolved(appearance);
            Symbols::paint(&p, QRectF(r.center().x() - 9, r.top() + 3, 18, 18), tabData(i).toString(), ink);
            p.setPen(ink);
            p.setFont(font());
            p.drawText(QRectF(r.left(), r.top() + 23, r.width(), r.height() - 23), Qt::AlignHCenter | Qt::AlignTop,
                       tabText(i).replace(QStringLiteral("&&"), QStringLiteral("&")));
        }
    }
};

// Needed because setTabBar is protected in QTabWidget. Qt wants the bar replaced before the first
// page is added, hence in the constructor.
class SettingsTabs final : public QTabWidget {
public:
    explicit SettingsTabs(QWidget *parent)
        : QTabWidget(parent)
    {
        setTabBar(new SymbolTabBar(this));
    }
};

} // namespace

AboutFooter::AboutFooter(const QString &version, QWidget *parent)
    : QWidget(parent)
    , m_version(new QLabel(version, this))
    , m_link(new QPushButton(this))
{
    setObjectName(QStringLiteral("aboutFooter"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(20, 9, 20, 9);
    row->setSpacing(5);
    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("appIcon"));
    const QIcon appIcon = QApplication::windowIcon();
    const qreal ratio = devicePixelRatioF();
    // Without a usable window icon the logo is drawn instead, in device pixels: a ratio of 2 makes
    // 44 pixels shown at 22. A ratio of 1.25 truncates 27.5 to 27, and the scaled contents fill
    // the label.
    QPixmap pixmap = appIcon.isNull() ? QPixmap() : appIcon.pixmap(QSize(22, 22), ratio);
    if (pixmap.isNull()) {
        pixmap = QPixmap::fromImage(AppLogo::image(int(22 * ratio)));
        pixmap.setDevicePixelRatio(ratio);
    }
    icon->setPixmap(pixmap);
    icon->setFixedSize(22, 22);
    icon->setScaledContents(true);
    auto *name = new QLabel(QStringLiteral("Vantlo"), this);
    name->setFont(Look::font(12, QFont::Medium));
    m_version->setObjectName(QStringLiteral("version"));
    m_version->setTextFormat(Qt::PlainText);
    m_version->setFont(Look::font(12));
    Look::setForeground(m_version, Color::system(SystemColor::secondaryLabel));
    row->addWidget(icon);
    row->addWidget(name);
    row->addWidget(m_version);
    row->addStretch(1);

    m_link->setObjectName(QStringLiteral("makerLink"));
    m_link->setFlat(true);
    m_link->setCursor(Qt::PointingHandCursor);
    m_link->setToolTip(QStringLiteral("Visit ") + makerDomain);
    m_link->setAccessibleName(QStringLiteral("Made by PELMAR"));
    auto *label = new QHBoxLayout(m_link);
    label->setContentsMargins(6, 0, 6, 0);
    label->setSpacing(4);
    auto *made = new QLabel(QStringLiteral("Made by"), m_link);
    made->setFont(Look::font(12));
    Look::setForeground(made, Color::system(SystemColor::secondaryLabel));
    auto *maker = new QLabel(QStringLiteral("PELMAR"), m_link);
    QFont bold = Look::font(12, QFont::Bold);
    bold.setLetterSpacing(QFont::AbsoluteSpacing, 0.7);
    maker->setFont(bold);
    auto *arrow = new SymbolView(QStringLiteral("arrow.up.right"), 9, m_link);
    // The labels lie over the button and would take the mouse, so they let its events through to
    // the button.
    for (QWidget *w : {static_cast<QWidget *>(made), static_cast<QWidget *>(maker), static_cast<QWidget *>(arrow)}) {
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->addWidget(w, 0, Qt::AlignVCenter);
    }
    // QPushButton works out its size from its own text and icon, both empty here, and ignores the
    // layout inside. Without this minimum the labels could be cut off.
    m_link->setMinimumSize(label->sizeHint());
    row->addWidget(m_link);
    connect(m_link, &QPushButton::clicked, this, [] { QDesktopServices::openUrl(Preferences::makerAddress()); });
}

QString AboutFooter::versionText() const
{
    return m_version->text();
}

Preferences::Preferences(Store &store, Defaults &defaults, Services services, QWidget *parent)
    : QWidget(parent)
    , m_style(std::make_unique<TaskAppearance>(defaults))
    , m_tabs(new SettingsTabs(this))
    , m_footer(new AboutFooter(version(), this))
{
    setObjectName(QStringLiteral("preferences"));
    setWindowTitle(QStringLiteral("Vantlo Settings"));
    setFixedSize(fixedWidth, fixedHeight);

    // A probe passed in stays the caller's and must live as long as the window; only the fallback
    // goes into m_ownProbe. The services are filled in one by one, so a caller can replace just
    // reveal and keep the desktop's own for the others.
    NotificationProbe *probe = services.probe;
    if (!probe) {
        m_ownProbe = std::make_unique<DesktopNotificationProbe>();
        probe = m_ownProbe.get();
    }
    if (!services.openSettings)
        services.openSettings = [] { NotificationSettings::open(); };
    if (!services.players)
        services.players = [] { return std::make_unique<CanberraPlayer>(); };
    if (!services.reveal)
        services.reveal = [](const QString &path) { FileReveal::reveal(path); };

    m_tabs->setObjectName(QStringLiteral("tabs"));
    m_tabs->setDocumentMode(true);
    // addTab comes first because its index is needed to file the symbol's name, which SymbolTabBar
    // reads when painting.
    const auto add = [this](QWidget *page, const QString &title, const QString &symbol) {
        const int index = m_tabs->addTab(page, Symbols::icon(symbol), mnemonicSafe(title));
        m_tabs->tabBar()->setTabData(index, symbol);
    };
    add(scrolling(new GeneralSettings(defaults)), QStringLiteral("General"), QStringLiteral("gearshape"));
    add(scrolling(new TodaySettings(defaults, probe, services.openSettings)), QStringLiteral("Today"),
        QStringLiteral("calendar"));
    add(scrolling(new TaskColorsView(defaults, *m_style)), QStringLiteral("Task Colors"),
        QStringLiteral("paintpalette"));
    add(scrolling(new SoundSettings(defaults, services.players)), QStringLiteral("Sound & Timer"),
        QStringLiteral("timer"));
    add(scrolling(new MenuBarSettings(store, defaults)), QStringLiteral("Menu Bar"),
        QStringLiteral("menubar.rectangle"));
    // The one page added without a scroll area, so it has to fit the window by itself.
    add(new BackupSettings(store, services.reveal), QStringLiteral("Backups"),
        QStringLiteral("clock.arrow.circlepath"));
    m_tabs->setCurrentIndex(0);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_tabs, 1);
    column->addWidget(Look::divider(this));
    column->addWidget(m_footer);
}

// Members are destroyed before the QWidget base deletes its children. Left to that order, the
// probe and the task look would be gone while the pages still existed. Deleting the tabs here also
// takes them off the list of children, so they aren't deleted twice.
Preferences::~Preferences()
{
    // Pages go before the probe and the task look they were given.
    delete m_tabs;
}

// Builds another window on each call and doesn't look for an open one. The pointer returned
// dangles once the window has closed, so a caller that keeps it needs a guard such as QPointer.
Preferences *Preferences::present(Store &store, Defaults &defaults, Services services)
{
    auto *window = new Preferences(store, defaults, std::move(services));
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

QString Preferences::version()
{
    return QStringLiteral(VANTLO_VERSION);
}

QUrl Preferences::makerAddress()
{
    return QUrl(QStringLiteral("https://") + makerDomain);
}
