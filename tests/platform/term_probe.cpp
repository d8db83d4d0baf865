// A program that waits to be ended. "note FILE": on SIGTERM it writes FILE and
// ends normally; "ignore": it ignores SIGTERM, so only SIGKILL ends it;
// "heavy MB": it holds MB megabytes of written memory, which take the kernel a
// while to give back after the process has lost its executable.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {
const char *noteFile = nullptr;
void *volatile heldMemory = nullptr; // kept where the compiler cannot drop it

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
    } else if (argc >= 3 && std::strcmp(argv[1], "heavy") == 0) {
        const size_t bytes = size_t(std::atoi(argv[2])) << 20;
        heldMemory = std::malloc(bytes);
        if (heldMemory)
            std::memset(heldMemory, 1, bytes);
    }
    std::puts("waiting");
    std::fflush(stdout);
    for (;;)
        pause();
}
