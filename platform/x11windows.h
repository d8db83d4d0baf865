#pragma once

#include <QRect>
#include <QString>
#include <QtGlobal>

// Windows of other programs: finding the player's top-level window, adopting it into a
// panel of ours and sending it keys. Window ids are plain X11 ids, the same numbers as
// QWidget::winId().
//
// These functions use a connection to the X server of their own (opened on first use
// from $DISPLAY and kept), not Qt's: the platform layer does not link QtGui, and a
// separate connection cannot disturb Qt's event handling. Every call ends with XSync,
// so its requests have reached the server before it returns. Call them from the GUI
// thread only.
namespace qeromux::platform {

using NativeWindow = unsigned long;

// True when an X server is reachable through $DISPLAY.
bool x11Available();

// Looks up to `looks` times for a top-level window titled exactly `title` (its
// _NET_WM_NAME, else WM_NAME), waiting 50 ms after each look that finds nothing (none
// after the last). Top-level windows are those of _NET_CLIENT_LIST while a window
// manager keeps it, else every window of the tree (so windows inside a frame are found
// too); windows not mapped yet are passed over. With ownerPid > 0 only a window whose
// _NET_WM_PID is ownerPid counts, so that a foreign window that happens to bear the
// same title is never taken; with 0, the first window of that title. During the waits
// the caller's Qt event loop keeps running with user input held back (paints and
// timers go on), when the call is made on the application's thread; otherwise it
// simply sleeps. Returns 0 when not found.
NativeWindow findTopLevelWindow(const QString &title, qint64 ownerPid, int looks);

// Makes `window` a child of `panel` and places it so that it covers the panel's whole
// client area (X11 client windows carry no frame inside them, so nothing needs to be
// pushed out of sight). A window manager lets go of a window taken from it by
// unmapping it; this waits briefly for that and maps the window again. The panel's
// native window must already exist on the server (a shown widget). False on an X error
// (either window gone).
bool adoptWindow(NativeWindow window, NativeWindow panel);

// Sends a key-down and a key-up of a letter ('P', 'Q', ...) to `window` as synthetic
// KeyPress/KeyRelease events carrying the letter's lower-case keysym and its keycode,
// then waits until the server has delivered them (XSync). The events go to the window
// only, never to its parents. False when the window no longer exists.
bool sendKey(NativeWindow window, char letter);

// The part of the default screen that windows may take, in the screen's own pixels:
// the window manager's work area of the current desktop (_NET_WORKAREA) while one
// keeps it, else the whole screen. Empty without an X server. Needs no QGuiApplication,
// so it can be asked before the toolkit chooses its scale.
QRect screenWorkArea();

// The parent of `window`, 0 when it does not exist (or is the root's parent).
NativeWindow parentWindow(NativeWindow window);

// True while `window` exists on the server and is mapped.
bool windowIsMapped(NativeWindow window);

} // namespace qeromux::platform
