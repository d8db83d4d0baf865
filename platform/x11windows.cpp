/*
 * Finds, adopts and sends keys to windows of other programs over a private Xlib connection that
 * the functions here share. Each public function that touches a window works under one ErrorTrap,
 * because a foreign window can vanish between two requests and Xlib's default error handler would
 * end the process. The helpers set no trap of their own and rely on their caller's. Searching is
 * split into single looks with a wait between them, so no trap is alive while the event loop runs.
 */
#include "platform/x11windows.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cctype>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

namespace qeromux::platform {

namespace {

// The display is opened once, and a failed attempt is not repeated: the pointer then stays null
// for the life of the process, so callers test it on each call.
Display *connection()
{
    static std::once_flag opened;
    static Display *display = nullptr;
    std::call_once(opened, [] { display = XOpenDisplay(nullptr); });
    return display;
}

// Collects the X errors our requests cause instead of letting Xlib's default handler
// end the program; errors on other connections go to whatever handler was there.
class ErrorTrap
{
public:
    explicit ErrorTrap(Display *display) : m_display(display)
    {
        // Flushes out errors of earlier requests while the old handler is still in place, so they
        // are not counted against this trap.
        XSync(m_display, False);
        s_errors = 0;
        s_display = m_display;
        s_previous = XSetErrorHandler(&ErrorTrap::handler);
    }
    ~ErrorTrap()
    {
        // Errors arrive some time after the request that caused them. Without this wait a late one
        // would reach the restored handler, which may end the program.
        XSync(m_display, False);
        XSetErrorHandler(s_previous);
        s_display = nullptr;
    }
    ErrorTrap(const ErrorTrap &) = delete;
    ErrorTrap &operator=(const ErrorTrap &) = delete;

    // Waits for the server's answers, then tells whether any request failed since the last call.
    bool failed()
    {
        // Most Xlib requests are only queued, so the count means nothing until the server has
        // worked through them.
        XSync(m_display, False);
        const bool result = s_errors > 0;
        s_errors = 0;
        return result;
    }

private:
    static int handler(Display *display, XErrorEvent *event)
    {
        if (display == s_display) {
            ++s_errors;
            return 0;
        }
        return s_previous ? s_previous(display, event) : 0;
    }

    Display *m_display;
    // Static because an Xlib error handler is a plain function without a context argument. This
    // allows only one trap at a time: a second one inside it would store handler as its own
    // predecessor and call itself without end for a foreign display.
    static inline int s_errors = 0;
    static inline Display *s_display = nullptr;
    static inline XErrorHandler s_previous = nullptr;
};

Atom atom(Display *display, const char *name)
{
    // False makes the server create a name it does not know yet, so a missing property shows up
    // when it is read, not here.
    return XInternAtom(display, name, False);
}

// Raw bytes of a property, or nothing when the window has no such property.
std::optional<QByteArray> propertyBytes(Display *display, Window window, Atom property, Atom type)
{
    Atom actualType = None;
    int actualFormat = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char *data = nullptr;
    // The length counts 32-bit units, so at most 4096 bytes are read. A property of another type
    // than the one asked for yields an empty array, not nullopt, since the property does exist.
    if (XGetWindowProperty(display, window, property, 0, 1024, False, type, &actualType, &actualFormat,
                           &count, &remaining, &data) != Success
        || actualType == None) {
        if (data)
            XFree(data);
        return std::nullopt;
    }
    QByteArray bytes;
    if (data && actualFormat == 8)
        bytes = QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(count));
    if (data)
        XFree(data);
    return bytes;
}

// 32-bit properties come back from Xlib as arrays of long.
std::vector<unsigned long> propertyLongs(Display *display, Window window, Atom property, Atom type)
{
    Atom actualType = None;
    int actualFormat = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char *data = nullptr;
    std::vector<unsigned long> values;
    // A missing property, another type, another format and a vanished window all end as an empty
    // vector, which callers take as "not set".
    if (XGetWindowProperty(display, window, property, 0, 65536, False, type, &actualType, &actualFormat,
                           &count, &remaining, &data) == Success
        && data && actualFormat == 32) {
        const auto *longs = reinterpret_cast<const unsigned long *>(data);
        values.assign(longs, longs + count);
    }
    if (data)
        XFree(data);
    return values;
}

// A window manager that keeps _NET_CLIENT_LIST proves it is alive through a check
// window that names itself; a list left behind by a dead one is not trusted.
bool windowManagerKeepsClientList(Display *display, Window root)
{
    const Atom check = atom(display, "_NET_SUPPORTING_WM_CHECK");
    const std::vector<unsigned long> fromRoot = propertyLongs(display, root, check, XA_WINDOW);
    if (fromRoot.empty())
        return false;
    // The root names the check window and that window must name itself. If it is gone, the read
    // fails and gives an empty list; if its id was reused by another window, the property is
    // missing there. Either way the answer is false.
    const std::vector<unsigned long> fromChild = propertyLongs(display, fromRoot.front(), check, XA_WINDOW);
    return !fromChild.empty() && fromChild.front() == fromRoot.front();
}

// Walks the tree breadth first, so parents come before their descendants; the root itself is not
// in the result. A window that vanishes during the walk only loses its own branch.
std::vector<Window> wholeTree(Display *display, Window root)
{
    std::vector<Window> windows;
    std::deque<Window> pending{root};
    while (!pending.empty()) {
        const Window current = pending.front();
        pending.pop_front();
        Window rootReturn = 0;
        Window parentReturn = 0;
        Window *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, current, &rootReturn, &parentReturn, &children, &count))
            continue;
        for (unsigned int i = 0; i < count; ++i) {
            windows.push_back(children[i]);
            pending.push_back(children[i]);
        }
        if (children)
            XFree(children);
    }
    return windows;
}

// A live manager's list is taken as it is, even when empty; the whole tree is searched only
// without such a manager.
std::vector<Window> topLevelCandidates(Display *display)
{
    const Window root = DefaultRootWindow(display);
    if (windowManagerKeepsClientList(display, root)) {
        const std::vector<unsigned long> clients =
            propertyLongs(display, root, atom(display, "_NET_CLIENT_LIST"), XA_WINDOW);
        return {clients.begin(), clients.end()};
    }
    return wholeTree(display, root);
}

// When _NET_WM_NAME is present it decides alone, even if WM_NAME would match. WM_NAME is read with
// any type, so its bytes may be in either encoding: "é" is C3 A9 in UTF-8 but E9 in Latin-1.
bool titleMatches(Display *display, Window window, const QByteArray &utf8Title, const QByteArray &latin1Title)
{
    const std::optional<QByteArray> netName =
        propertyBytes(display, window, atom(display, "_NET_WM_NAME"), atom(display, "UTF8_STRING"));
    if (netName)
        return *netName == utf8Title;
    const std::optional<QByteArray> name = propertyBytes(display, window, XA_WM_NAME, AnyPropertyType);
    return name && (*name == utf8Title || *name == latin1Title);
}

// Gives 0 for a window that states no process id. As lookOnce compares only when ownerPid is above
// 0, such a window never matches a wanted owner.
qint64 windowPid(Display *display, Window window)
{
    const std::vector<unsigned long> pid =
        propertyLongs(display, window, atom(display, "_NET_WM_PID"), XA_CARDINAL);
    return pid.empty() ? 0 : static_cast<qint64>(pid.front());
}

// A window still waiting for the window manager to map it is skipped: taking it now
// would race the manager's pending map request.
bool isMapped(Display *display, Window window)
{
    // A mapped window below an unmapped ancestor (IsUnviewable) counts as mapped too.
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display, window, &attributes) && attributes.map_state != IsUnmapped;
}

// One pass over the candidates. A window that fails a test, the mapped test included, does not end
// the pass, so a later window with the same title can still be found.
Window lookOnce(Display *display, const QByteArray &utf8Title, const QByteArray &latin1Title, qint64 ownerPid)
{
    ErrorTrap trap(display); // windows may vanish while we read them
    for (const Window window : topLevelCandidates(display)) {
        if (!titleMatches(display, window, utf8Title, latin1Title))
            continue;
        if (ownerPid > 0 && windowPid(display, window) != ownerPid)
            continue;
        if (isMapped(display, window))
            return window;
    }
    return 0;
}

void waitBetweenLooks()
{
    constexpr int waitMs = 50;
    QCoreApplication *application = QCoreApplication::instance();
    if (application && QThread::currentThread() == application->thread()) {
        // Keep painting and timers alive; clicks and keys wait, so nothing can start a
        // second launch while this one is looking.
        QEventLoop loop;
        QTimer::singleShot(waitMs, Qt::PreciseTimer, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    } else {
        QThread::msleep(waitMs);
    }
}

enum class ManagedState { Unmanaged, Released, Managed };

// WM_STATE serves as both the property's name and its type. A window manager sets it on the
// windows it manages, so its absence means none has taken this one, and WithdrawnState means the
// manager has let go.
ManagedState managedState(Display *display, Window window)
{
    const Atom wmState = atom(display, "WM_STATE");
    const std::vector<unsigned long> state = propertyLongs(display, window, wmState, wmState);
    if (state.empty())
        return ManagedState::Unmanaged;
    return state.front() == WithdrawnState ? ManagedState::Released : ManagedState::Managed;
}

// Gives 0 when the query fails, and also for the root, which has no parent. The server sends the
// child list along, and it must be freed although nobody reads it.
Window parentOf(Display *display, Window window)
{
    Window rootReturn = 0;
    Window parentReturn = 0;
    Window *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &rootReturn, &parentReturn, &children, &count))
        return 0;
    if (children)
        XFree(children);
    return parentReturn;
}

// Puts the window into the panel, covering it, and maps it; repeated as needed.
void placeInPanel(Display *display, Window window, Window panel, const XWindowAttributes &panelAttributes)
{
    // Reparenting a mapped window unmaps and maps it again, so repeated calls skip it once the
    // window is in place.
    if (parentOf(display, window) != panel)
        XReparentWindow(display, window, panel, 0, 0);
    // X draws the border outside the window's size, so a border of 2 would shift the contents by 2
    // pixels and push the far edges out of the panel.
    XSetWindowBorderWidth(display, window, 0);
    // A width or height of 0 is an X error, hence the minimum of 1 for a panel without extent.
    XMoveResizeWindow(display, window, 0, 0, static_cast<unsigned>(std::max(1, panelAttributes.width)),
                      static_cast<unsigned>(std::max(1, panelAttributes.height)));
    XMapRaised(display, window);
}

} // namespace

bool x11Available()
{
    return connection() != nullptr;
}

NativeWindow findTopLevelWindow(const QString &title, qint64 ownerPid, int looks)
{
    Display *display = connection();
    if (!display)
        return 0;
    const QByteArray utf8Title = title.toUtf8();
    const QByteArray latin1Title = title.toLatin1();
    // With looks = 3 there are up to three looks and two waits, about 100 ms of waiting; with 0 or
    // less nothing is looked at.
    for (int look = 1; look <= looks; ++look) {
        if (const Window window = lookOnce(display, utf8Title, latin1Title, ownerPid))
            return window;
        if (look < looks)
            waitBetweenLooks();
    }
    return 0;
}

bool adoptWindow(NativeWindow window, NativeWindow panel)
{
    Display *display = connection();
    if (!display || !window || !panel)
        return false;
    ErrorTrap trap(display);
    XWindowAttributes panelAttributes{};
    if (!XGetWindowAttributes(display, panel, &panelAttributes) || trap.failed())
        return false;
    // Must be read before the window is moved, since leaving the root makes the manager clear the
    // state.
    const bool wasManaged = managedState(display, window) == ManagedState::Managed;
    if (trap.failed())
        return false;

    placeInPanel(display, window, panel, panelAttributes);
    if (trap.failed())
        return false;

    if (wasManaged) {
        // The manager sees its client leave, unmaps it and clears WM_STATE as its last
        // word about it; after that the window is ours to map for good.
        constexpr int settleLooks = 50;
        // Waits at most 50 times 10 ms, about half a second, and then goes on even if the state
        // has not changed.
        for (int i = 0; i < settleLooks && managedState(display, window) == ManagedState::Managed; ++i)
            QThread::msleep(10);
        // The manager's unmap can still arrive after our own map request, so the window is placed
        // and mapped again three times, 20 ms apart.
        for (int i = 0; i < 3; ++i) {
            QThread::msleep(20);
            placeInPanel(display, window, panel, panelAttributes);
            if (trap.failed())
                return false;
        }
    }
    // Asks the server for the outcome, because requests without an error do not prove that the
    // manager left the window where it was put.
    return parentOf(display, window) == panel && isMapped(display, window) && !trap.failed();
}

bool sendKey(NativeWindow window, char letter)
{
    Display *display = connection();
    if (!display || !window)
        return false;
    ErrorTrap trap(display);
    // The cast to unsigned char matters: tolower is undefined for negative values, which a plain
    // char may hold.
    const char name[2] = {static_cast<char>(std::tolower(static_cast<unsigned char>(letter))), '\0'};
    // Keysyms are looked up by name, and only letters, digits and the like are named by their own
    // character. 'P' becomes "p" and is found; a space is named "space", so ' ' gives NoSymbol and
    // false.
    const KeySym symbol = XStringToKeysym(name);
    if (symbol == NoSymbol)
        return false;

    XEvent event{};
    XKeyEvent &key = event.xkey;
    key.type = KeyPress;
    key.display = display;
    key.window = window;
    key.root = DefaultRootWindow(display);
    key.subwindow = None;
    key.time = CurrentTime;
    key.x = key.y = key.x_root = key.y_root = 1;
    key.state = 0;
    // The keycode comes from the server's keyboard mapping, and with state 0 the key arrives
    // without modifiers.
    key.keycode = XKeysymToKeycode(display, symbol);
    key.same_screen = True;
    // propagate = False: a key the player does not take must not reach its host.
    XSendEvent(display, window, False, KeyPressMask, &event);
    // The release reuses the same event, so window, keycode and time match the press.
    key.type = KeyRelease;
    XSendEvent(display, window, False, KeyReleaseMask, &event);
    return !trap.failed();
}

QRect screenWorkArea()
{
    Display *display = connection();
    if (!display)
        return {};
    const int screen = DefaultScreen(display);
    const QRect whole(0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen));
    const Window root = RootWindow(display, screen);
    ErrorTrap trap(display); // the check window of a window manager that died is gone
    if (!windowManagerKeepsClientList(display, root) || trap.failed())
        return whole;
    const std::vector<unsigned long> desktop = propertyLongs(display, root, atom(display, "_NET_CURRENT_DESKTOP"), XA_CARDINAL);
    const std::vector<unsigned long> areas = propertyLongs(display, root, atom(display, "_NET_WORKAREA"), XA_CARDINAL);
    // Each desktop has four values: x, y, width and height. Desktop 2 therefore starts at index 8
    // and needs at least 12 values; a shorter list gives the whole screen. Without a current
    // desktop the first one is used.
    const std::size_t first = 4 * (desktop.empty() ? 0 : desktop.front());
    if (areas.size() < first + 4)
        return whole;
    const QRect area(static_cast<int>(areas[first]), static_cast<int>(areas[first + 1]), static_cast<int>(areas[first + 2]),
                     static_cast<int>(areas[first + 3]));
    // An area without width or height is dropped for the whole screen; otherwise parts beyond the
    // screen's edges are cut off.
    return area.isEmpty() ? whole : area.intersected(whole);
}

NativeWindow parentWindow(NativeWindow window)
{
    Display *display = connection();
    if (!display || !window)
        return 0;
    ErrorTrap trap(display);
    const Window parent = parentOf(display, window);
    // The parent is passed on only after the trap has synced and seen no error, so a window that
    // is gone gives 0.
    return trap.failed() ? 0 : parent;
}

bool windowIsMapped(NativeWindow window)
{
    Display *display = connection();
    if (!display || !window)
        return false;
    // Asking about a window that is gone raises an X error; the trap turns it into a plain false.
    ErrorTrap trap(display);
    const bool mapped = isMapped(display, window);
    return mapped && !trap.failed();
}

} // namespace qeromux::platform
