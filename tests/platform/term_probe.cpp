// A program that waits to be ended. "note FILE": on SIGTERM it writes FILE and
// ends normally; "ignore": it ignores SIGTERM, so only SIGKILL ends it.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {
const char *noteFile = nullptr;

void noteAndEnd(int)
{
    if (FILE *file = std::fopen(noteFile, "w"))
        std::fclose(file);
    _exit(0);
}
} // namespace

int main(int argc, char **argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "note") == 0) {
        noteFile = argv[2];
        std::signal(SIGTERM, noteAndEnd);
    } else if (argc >= 2 && std::strcmp(argv[1], "ignore") == 0) {
        std::signal(SIGTERM, SIG_IGN);
    }
    std::puts("waiting");
    std::fflush(stdout);
    for (;;)
        pause();
}
