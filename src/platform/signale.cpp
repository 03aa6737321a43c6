// POSIX form of the write signals: SIG_IGN through sigaction, which means the
// same on every libc. The shell of the process layer sets both back to their
// default for the commands it runs.
#include "platform/signale.h"

#include <csignal>

void schreibsignale_ignorieren() {
    struct sigaction weg {};
    weg.sa_handler = SIG_IGN;
    sigemptyset(&weg.sa_mask);
    sigaction(SIGPIPE, &weg, nullptr);
    sigaction(SIGXFSZ, &weg, nullptr);
}
