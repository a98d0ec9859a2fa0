#include "app_logo.h"
#include "delegate.h"
#include "desktop_session.h"
#include "services.h"
#include "test_commands.h"
#include "single_instance.h"
#include "termination_signals.h"
#include "tray_item.h"
#include "vantlo_app.h"
#include "windows.h"
#include "menu_panel.h"
#include "menu_popup.h"
#include "preferences.h"
#include "route.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

int main(int argc, char **argv)
{
    QApplication::setOrganizationName(QStringLiteral("Kelvor"));
    QApplication::setApplicationName(QStringLiteral("Vantlo"));
    // Native on Wayland, else X11, unless the user names a platform; what the
    // application starts gets the user's environment back.
    const bool choosePlatform = qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
    if (choosePlatform) {
        const QByteArray plugins = DesktopSession::platformPlugins(
            qEnvironmentVariable("XDG_SESSION_TYPE"), !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"),
            !qEnvironmentVariableIsEmpty("DISPLAY"));
        if (!plugins.isEmpty())
            qputenv("QT_QPA_PLATFORM", plugins);
    }
    QApplication app(argc, argv);
    if (choosePlatform)
        qunsetenv("QT_QPA_PLATFORM");
    QApplication::setDesktopFileName(QStringLiteral("example.pelmar.Vantlo"));
    QApplication::setWindowIcon(AppLogo::icon());
    QApplication::setQuitOnLastWindowClosed(Delegate::shouldTerminateAfterLastWindowClosed());

    // Before anything else may be asked to quit; a signal waits in the pipe until the loop runs.
    TerminationSignals termination;
    std::function<void()> quit = [] { QCoreApplication::exit(0); };
    QObject::connect(&termination, &TerminationSignals::quitRequested, &app, [&quit] { quit(); });

    // A second launch asks the first to reopen and leaves before any store exists.
    auto instance = std::make_unique<SingleInstance>(SingleInstance::socketPath(QStringLiteral("example.pelmar.Vantlo")));
    if (instance->claim() == SingleInstance::Role::secondary)
        return 0;

    int code = 0;
    {
        Services services;
        VantloApp vantlo(services);
        TrayItem tray(vantlo);
        Windows windows(vantlo);
        windows.setSettingsFactory([&services](QWidget *parent) -> QWidget * {
            return new Preferences(services.store(), services.defaults(), {}, parent);
        });
        Delegate &delegate = vantlo.delegate();
        quit = [&delegate] { delegate.quit(); };

        // The tray panel, where a tray host exists; the main window offers the rest.
        std::unique_ptr<MenuPopup> popup;
        auto reveal = [&vantlo] {
            vantlo.openMain();
            Delegate::activate();
        };
        auto *panel = new MenuPanel(
            services.store(), services.defaults(),
            [&services, reveal](QUuid projectID) {
                services.route().select(projectID);
                reveal();
            },
            [&services, reveal] {
                services.route().setPage(Route::Page::today);
                reveal();
            },
            reveal);
        panel->setQuit([&delegate] { delegate.quit(); });
        popup = std::make_unique<MenuPopup>(panel);
        tray.setPopup(popup.get());
        QObject::connect(popup.get(), &MenuPopup::shown, &vantlo, [&vantlo] { vantlo.installReopen(); });
        // The tray's menu, for hosts that offer one.
        QObject::connect(&tray, &TrayItem::openRequested, &vantlo, reveal);
        QObject::connect(&tray, &TrayItem::quitRequested, &delegate, &Delegate::quit, Qt::QueuedConnection);
        QObject::connect(instance.get(), &SingleInstance::reopenRequested, &delegate,
                         [&delegate] { delegate.shouldHandleReopen(); });
        QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate, [&delegate] { delegate.terminate(); });
        std::unique_ptr<TestCommands> testCommands;
        if (TestCommands::wanted())
            testCommands = std::make_unique<TestCommands>(windows);
        QTimer::singleShot(0, &delegate, [&delegate, &windows] {
            delegate.launched();
            windows.showMain();
        });
        code = QApplication::exec();
        quit = [] { QCoreApplication::exit(0); };
        // Qt 6.4's Wayland client races its own teardown: a frame callback can reach a
        // window being destroyed, and the display's event thread can wait for ever on a
        // read. Everything is saved by now (the store and the settings write at once, the
        // quit logged the session and wrote the backup): there, leave without tearing down.
        if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
            instance.reset();
            std::fflush(nullptr);
            std::_Exit(code);
        }
    }
    return code;
}
