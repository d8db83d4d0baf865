// preview: plays one file from a given second in a plain X11 window titled "Preview",
// so that the converter can adopt the window into a panel of its own and drive it with
// two keys: P (pause / resume) and Q (quit).
//
// Deliberately free of Qt: an Xlib window plus libmpv rendering into it (the "wid"
// option) starts fast and stays small. Nothing is written to disk, so being killed at
// any moment leaves nothing behind.

#include "tools/preview/previewargs.h"

#include <mpv/client.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int exitUsage = 2;   // wrong marker, bad arguments, missing or unplayable file
constexpr int exitFailure = 1; // no display, no player library

const char *const windowTitle = "Preview";

int fail(int code, const std::string &message)
{
    std::fprintf(stderr, "preview: %s\n", message.c_str());
    return code;
}

// The file must be a regular file we can open for reading; anything else would only
// make the player sit in a window without a picture.
bool checkReadableFile(const std::string &path, std::string &absolute, std::string &error)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = std::string("cannot open ") + path + ": " + std::strerror(errno);
        return false;
    }
    struct stat info {};
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    char probe = 0;
    const bool readable = regular && ::read(fd, &probe, 1) >= 0;
    ::close(fd);
    if (!regular || !readable) {
        error = std::string("not a readable file: ") + path;
        return false;
    }
    // An absolute path can never be taken for a protocol ("http://", "av://") or an option.
    char resolved[PATH_MAX];
    if (!::realpath(path.c_str(), resolved)) {
        error = std::string("cannot resolve ") + path + ": " + std::strerror(errno);
        return false;
    }
    absolute = resolved;
    return true;
}

// Xlib's default handlers end the process on any error. A window that disappears
// under us (the host that adopted it closed) is reason to stop, not to crash.
int ignoreXError(Display *, XErrorEvent *)
{
    return 0;
}

int lostXConnection(Display *)
{
    // The server is gone; there is nothing left to show. mpv's threads need no cleanup.
    _exit(0);
}

struct Player {
    Display *display = nullptr;
    Window window = 0; // the top-level window "Preview" that the converter adopts
    Window video = 0;  // always-mapped child that libmpv draws into
    Atom deleteWindow = 0;
    mpv_handle *mpv = nullptr;
    bool shown = false;
    bool loaded = false;

    void setOption(const char *name, const char *value)
    {
        // Unknown options on an older or newer libmpv are not worth failing over.
        if (mpv_set_option_string(mpv, name, value) < 0)
            std::fprintf(stderr, "preview: option %s=%s not taken\n", name, value);
    }

    void show()
    {
        if (shown)
            return;
        shown = true;
        XMapWindow(display, window);
        XFlush(display);
    }

    void togglePause()
    {
        const char *command[] = {"cycle", "pause", nullptr};
        mpv_command_async(mpv, 0, command);
    }
};

Window createWindow(Display *display, int width, int height, Atom &deleteWindow)
{
    const int screen = DefaultScreen(display);
    XSetWindowAttributes attributes{};
    attributes.background_pixel = BlackPixel(display, screen);
    attributes.event_mask = KeyPressMask | KeyReleaseMask | StructureNotifyMask;
    const Window window = XCreateWindow(display, RootWindow(display, screen), 0, 0,
                                        static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
                                        CopyFromParent, InputOutput, CopyFromParent,
                                        CWBackPixel | CWEventMask, &attributes);

    // Title in both the old and the EWMH form, so any finder sees "Preview".
    XStoreName(display, window, windowTitle);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), utf8, 8,
                    PropModeReplace, reinterpret_cast<const unsigned char *>(windowTitle),
                    static_cast<int>(std::strlen(windowTitle)));

    // _NET_WM_PID is only meaningful together with WM_CLIENT_MACHINE.
    const long pid = static_cast<long>(::getpid());
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char *>(&pid), 1);
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) == 0) {
        XTextProperty machine{};
        char *hostPointer = host;
        if (XStringListToTextProperty(&hostPointer, 1, &machine)) {
            XSetWMClientMachine(display, window, &machine);
            XFree(machine.value);
        }
    }

    XClassHint classHint{};
    char resName[] = "preview";
    char resClass[] = "Preview";
    classHint.res_name = resName;
    classHint.res_class = resClass;
    XSetClassHint(display, window, &classHint);

    XSizeHints sizeHints{};
    sizeHints.flags = PSize;
    sizeHints.width = width;
    sizeHints.height = height;
    XSetWMNormalHints(display, window, &sizeHints);

    // Keys are sent to us, not typed: we need no focus, but accept it if the WM offers it.
    XWMHints wmHints{};
    wmHints.flags = InputHint | StateHint;
    wmHints.input = True;
    wmHints.initial_state = NormalState;
    XSetWMHints(display, window, &wmHints);

    deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, window, &deleteWindow, 1);
    return window;
}

enum class Step { Continue, Quit };

// Keys arrive mostly as synthetic events (XSendEvent) from the converter; they are
// accepted like real ones. Only the press counts, the release is ignored.
Step handleXEvent(Player &player, XEvent &event)
{
    switch (event.type) {
    case KeyPress: {
        const KeySym symbol = XLookupKeysym(&event.xkey, 0);
        if (symbol == XK_q || symbol == XK_Q)
            return Step::Quit;
        if (symbol == XK_p || symbol == XK_P)
            player.togglePause();
        break;
    }
    case ConfigureNotify:
        // Adopted and resized by the host: the picture follows.
        if (event.xconfigure.window == player.window && player.video)
            XMoveResizeWindow(player.display, player.video, 0, 0, static_cast<unsigned>(event.xconfigure.width),
                              static_cast<unsigned>(event.xconfigure.height));
        break;
    case ClientMessage:
        if (static_cast<Atom>(event.xclient.data.l[0]) == player.deleteWindow)
            return Step::Quit;
        break;
    case DestroyNotify:
        // Destroyed along with the panel that adopted us: the picture has nowhere to go,
        // and libmpv cannot be shut down tidily around a window that is gone. There is
        // nothing to save, so end at once.
        if (event.xdestroywindow.window == player.window)
            _exit(0);
        break;
    default:
        break;
    }
    return Step::Continue;
}

// Returns the exit code when the player should end, or -1 to go on.
int handleMpvEvent(Player &player, const mpv_event &event)
{
    switch (event.event_id) {
    case MPV_EVENT_FILE_LOADED:
        player.loaded = true;
        break;
    case MPV_EVENT_PLAYBACK_RESTART:
        // The first picture (or, without video, the first sound) is out: only now does
        // the window appear, so an unplayable file never flashes one, and whoever finds
        // it gets a window whose video output is complete.
        player.show();
        break;
    case MPV_EVENT_END_FILE: {
        const auto *end = static_cast<const mpv_event_end_file *>(event.data);
        if (end && end->reason == MPV_END_FILE_REASON_ERROR && !player.loaded)
            std::fprintf(stderr, "preview: cannot play the file: %s\n", mpv_error_string(end->error));
        break;
    }
    case MPV_EVENT_SHUTDOWN:
        // idle=once: the playlist has run out (end of file) or it could not be played.
        return player.loaded ? 0 : exitUsage;
    default:
        break;
    }
    return -1;
}

void closeWindow(Player &player)
{
    if (player.display && player.window) {
        XUnmapWindow(player.display, player.window);
        XFlush(player.display);
    }
}

int finish(Player &player, int code)
{
    // Hidden first, so the window goes at once; destroyed only after libmpv has let go
    // of its own window inside it.
    closeWindow(player);
    if (player.mpv)
        mpv_terminate_destroy(player.mpv);
    player.mpv = nullptr;
    // libmpv puts back Xlib's default error handler, which would end us with an error.
    XSetErrorHandler(ignoreXError);
    if (player.display) {
        if (player.window)
            XDestroyWindow(player.display, player.window);
        XCloseDisplay(player.display);
    }
    return code;
}

} // namespace

int main(int argc, char **argv)
{
    std::signal(SIGPIPE, SIG_IGN);

    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    const auto parsed = qeromux::preview::parsePreviewArgs(args, QEROMUX_TOOL_MARKER, error);
    if (!parsed)
        return fail(exitUsage, error);
    std::string path;
    if (!checkReadableFile(parsed->path, path, error))
        return fail(exitUsage, error);

    // The converter adopts our window through X11, so we stay on X11 even inside a
    // Wayland session (XWayland), and libmpv must not pick a Wayland output either.
    ::unsetenv("WAYLAND_DISPLAY");
    XSetErrorHandler(ignoreXError);
    XSetIOErrorHandler(lostXConnection);
    Player player;
    player.display = XOpenDisplay(nullptr);
    if (!player.display)
        return fail(exitFailure, "cannot open the X display");

    player.window = createWindow(player.display, parsed->width, parsed->height, player.deleteWindow);
    // libmpv draws into a child of its own inside the window it is given, and takes any
    // MapNotify of that window for its own child's. Our top-level is mapped late and
    // unmapped and mapped again when adopted, so libmpv gets a child window of ours
    // that stays mapped from the start.
    player.video = XCreateSimpleWindow(player.display, player.window, 0, 0, static_cast<unsigned>(parsed->width),
                                       static_cast<unsigned>(parsed->height), 0,
                                       BlackPixel(player.display, DefaultScreen(player.display)),
                                       BlackPixel(player.display, DefaultScreen(player.display)));
    XMapWindow(player.display, player.video);
    XSync(player.display, False);

    player.mpv = mpv_create();
    if (!player.mpv)
        return finish(player, fail(exitFailure, "cannot create the player"));

    player.setOption("wid", std::to_string(player.video).c_str());
    // Software output that works on any X server, Xvfb and XWayland included.
    player.setOption("vo", "x11");
    player.setOption("hwdec", "no");
    player.setOption("keepaspect", "yes");
    player.setOption("idle", "once");
    player.setOption("keep-open", "no");
    player.setOption("input-default-bindings", "no");
    player.setOption("input-vo-keyboard", "no");
    player.setOption("input-cursor", "no");
    player.setOption("osc", "no");
    player.setOption("osd-level", "0");
    player.setOption("load-scripts", "no");
    player.setOption("load-stats-overlay", "no");
    player.setOption("load-osd-console", "no");
    player.setOption("load-auto-profiles", "no");
    player.setOption("ytdl", "no");
    player.setOption("load-unsafe-playlists", "no");
    player.setOption("terminal", "no");
    player.setOption("config", "no");
    // A machine without a sound device still plays the picture, silently.
    player.setOption("audio-fallback-to-null", "yes");
    player.setOption("start", std::to_string(parsed->startSeconds).c_str());

    if (mpv_initialize(player.mpv) < 0)
        return finish(player, fail(exitFailure, "cannot start the player"));
    mpv_request_log_messages(player.mpv, "no");

    const char *load[] = {"loadfile", path.c_str(), nullptr};
    if (mpv_command(player.mpv, load) < 0)
        return finish(player, fail(exitUsage, "cannot play " + path));

    const int mpvFd = mpv_get_wakeup_pipe(player.mpv);
    const int xFd = ConnectionNumber(player.display);
    for (;;) {
        while (XPending(player.display) > 0) {
            XEvent event;
            XNextEvent(player.display, &event);
            if (handleXEvent(player, event) == Step::Quit)
                return finish(player, 0);
        }
        for (;;) {
            const mpv_event *event = mpv_wait_event(player.mpv, 0);
            if (event->event_id == MPV_EVENT_NONE)
                break;
            const int code = handleMpvEvent(player, *event);
            if (code >= 0)
                return finish(player, code);
        }

        pollfd fds[2] = {{xFd, POLLIN, 0}, {mpvFd, POLLIN, 0}};
        if (::poll(fds, mpvFd >= 0 ? 2 : 1, mpvFd >= 0 ? -1 : 50) < 0 && errno != EINTR)
            return finish(player, exitFailure);
        if (mpvFd >= 0 && (fds[1].revents & POLLIN)) {
            char drain[64];
            while (::read(mpvFd, drain, sizeof drain) > 0) {
            }
        }
    }
}
