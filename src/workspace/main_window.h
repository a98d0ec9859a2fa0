#pragma once

#include <QMainWindow>

class Defaults;
class Route;
class Store;
class UndoNotice;
class WindowPin;
class Workspace;

// The one main window ("main"): the workspace with its toolbar and pin.
// Closing it only hides it; the application runs on.
class MainWindow final : public QMainWindow {
    Q_OBJECT

public:
    // The window's objectName: its identifier among the windows.
    static constexpr const char *windowName = "main";
    // Where the pinned state is kept between runs.
    static constexpr const char *pinnedKey = "main/mainPinned";

    MainWindow(Store *store, Route *route, Defaults *defaults, QWidget *parent = nullptr);

    Workspace *workspace() const { return m_workspace; }
    WindowPin *pin() const { return m_pin; }
    UndoNotice *notice() const { return m_notice; }

Q_SIGNALS:
    void shown();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    Defaults *m_defaults;
    Workspace *m_workspace;
    WindowPin *m_pin;
    UndoNotice *m_notice;
};
