// A second program competing for the single-instance lock: takes the lock named by its
// arguments (folder, name; an empty folder: the one the program chooses), prints "held" or
// "refused", and when it holds the lock keeps it until its standard input closes or it is
// killed.
#include "platform/single_instance.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3)
        return 2;
    kalepo::SingleInstance lock(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[1]));
    const bool held = lock.tryAcquire();
    std::puts(held ? "held" : "refused");
    std::fflush(stdout);
    if (held) {
        while (std::getchar() != EOF) {
        }
    }
    return 0;
}
