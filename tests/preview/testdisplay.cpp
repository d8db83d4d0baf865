/*
 * Starts a private Xvfb server, and openbox on request, as child processes and points this
 * process's environment at them. The server reports its display number through a pipe; that number
 * becomes the display name, which must be in the environment before anything connects to X. A
 * window manager is then started and polled until it has announced itself. The destructor ends
 * both children, the window manager before the server it depends on.
 */
#include "tests/preview/testdisplay.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Returns the child's pid, or -1 if fork fails; a failed exec shows only as the child ending with
// 127. The child is killed when the parent thread that forked it ends, so a crashed test leaves no
// server behind.
pid_t spawn(const std::vector<std::string> &command, int keepFd)
{
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    const int devNull = ::open("/dev/null", O_RDWR);
    if (devNull >= 0) {
        ::dup2(devNull, STDIN_FILENO);
        ::dup2(devNull, STDOUT_FILENO);
        ::dup2(devNull, STDERR_FILENO);
    }
    // keepFd stays open under the same number, since the command line already names it; -1 keeps
    // none.
    for (int fd = 3; fd < 1024; ++fd) {
        if (fd != keepFd)
            ::close(fd);
    }
    std::vector<char *> argv;
    for (const std::string &word : command)
        argv.push_back(const_cast<char *>(word.c_str()));
    argv.push_back(nullptr);
    ::execvp(argv.front(), argv.data());
    ::_exit(127);
}

// Resetting pid makes a second call harmless, as when start() fails and the destructor follows.
// The check for a positive pid matters: kill() with -1 would signal every process it may reach.
void stop(pid_t &pid)
{
    if (pid > 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    pid = -1;
}

bool windowManagerRunning(Display *display)
{
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char *data = nullptr;
    const bool found = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW,
                                          &type, &format, &count, &remaining, &data) == Success
        && count == 1;
    if (data)
        XFree(data);
    return found;
}

} // namespace

TestDisplay::~TestDisplay()
{
    stop(m_windowManager);
    stop(m_server);
}

bool TestDisplay::start(bool withWindowManager, std::string &error, const std::string &screen)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) {
        error = "pipe failed";
        return false;
    }
    // -displayfd: the server picks a free number itself and writes it to us when ready.
    m_server = spawn({"Xvfb", "-displayfd", std::to_string(pipeFds[1]), "-screen", "0", screen,
                      "-nolisten", "tcp", "-noreset"},
                     pipeFds[1]);
    ::close(pipeFds[1]);
    std::string number;
    pollfd readable{pipeFds[0], POLLIN, 0};
    // The number may come in pieces, so reading goes on until the newline: "99\n" gives ":99". If
    // the server dies, its end of the pipe closes and read() returns 0.
    while (::poll(&readable, 1, 15000) > 0) {
        char chunk[16];
        const ssize_t got = ::read(pipeFds[0], chunk, sizeof chunk);
        if (got <= 0)
            break;
        number.append(chunk, static_cast<std::size_t>(got));
        if (number.find('\n') != std::string::npos)
            break;
    }
    ::close(pipeFds[0]);
    while (!number.empty() && (number.back() == '\n' || number.back() == ' '))
        number.pop_back();
    if (number.empty()) {
        error = "Xvfb did not start";
        stop(m_server);
        return false;
    }
    m_name = ":" + number;
    ::setenv("DISPLAY", m_name.c_str(), 1);
    ::unsetenv("WAYLAND_DISPLAY");
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);

    if (!withWindowManager)
        return true;
    m_windowManager = spawn({"openbox", "--sm-disable"}, -1);
    Display *display = XOpenDisplay(m_name.c_str());
    if (!display) {
        error = "cannot open " + m_name;
        return false;
    }
    bool running = false;
    // Waits up to about 5 seconds (200 times 25 ms).
    for (int i = 0; i < 200 && !(running = windowManagerRunning(display)); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    XCloseDisplay(display);
    if (!running)
        error = "openbox did not start";
    return running;
}
