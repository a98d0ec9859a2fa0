#pragma once

#include <QWindow>

// Window-manager requests that Qt has no call for, on X11 only; elsewhere they do nothing.
namespace X11Window {

// Whether windows can be drawn translucent: a compositing manager owns the screen's
// _NET_WM_CM_S<n> selection. True off X11 (Wayland always composites; offscreen draws into images).
bool compositing();
// Asks the window manager to show the window on every desktop (_NET_WM_DESKTOP 0xFFFFFFFF):
// the property for an unmapped window, the client message for a mapped one.
void showOnAllDesktops(WId window);
// Adds or removes _NET_WM_STATE_STICKY (shown on every desktop) for a mapped window, and moves it
// to every desktop or back to the current one for window managers that have no sticky state.
void setSticky(WId window, bool sticky);

// The same on an Xlib Display of the caller's.
bool compositing(void *display);
void showOnAllDesktops(void *display, WId window);
void setSticky(void *display, WId window, bool sticky);

} // namespace X11Window
