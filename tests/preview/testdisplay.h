#pragma once

#include <string>
#include <sys/types.h>

// A private X server (Xvfb on a free display number), optionally with a window
// manager, for tests and benchmarks that must not depend on the caller's display.
// Both programs get SIGKILL when this process dies, so a crashed test leaves nothing.
class TestDisplay
{
public:
    TestDisplay() = default;
    ~TestDisplay();
    TestDisplay(const TestDisplay &) = delete;
    TestDisplay &operator=(const TestDisplay &) = delete;

    // Starts the server with a screen of that size ("WIDTHxHEIGHTxDEPTH") and, when
    // asked, openbox on it, then points $DISPLAY at it. Call before the
    // QGuiApplication is made. False (with a reason) on failure.
    bool start(bool withWindowManager, std::string &error, const std::string &screen = "1024x768x24");

    const std::string &name() const { return m_name; }

private:
    pid_t m_server = -1;
    pid_t m_windowManager = -1;
    std::string m_name;
};
