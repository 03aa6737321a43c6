// POSIX form of the signals: SIG_IGN through sigaction, which means the same
// on every libc; the end signals through a handler that notes them while a
// save is held. The shell of the process layer sets every signal back to
// its default for the commands it runs.
#include "platform/signale.h"

#include <atomic>
#include <csignal>

namespace {

// Saves in progress, and the end signal that came during one (0: none).
// Both are read in the handler, in whatever thread the signal meets.
std::atomic<int> halte{0};
std::atomic<int> wartend{0};

const int endsignale[] = {SIGTERM, SIGHUP, SIGINT};

// The signal's own action, as if no handler had been there: the process
// ends by that signal, so its parent learns what ended it.
void wie_verlangt_enden(int sig) {
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    sigaction(sig, &standard, nullptr);
    sigset_t nur;
    sigemptyset(&nur);
    sigaddset(&nur, sig);
    sigprocmask(SIG_UNBLOCK, &nur, nullptr);
    raise(sig);
}

// Noted first, then the count asked: a save that ends at the same moment
// either sees the note or is seen as ended here, never neither.
void endsignal(int sig) {
    wartend.store(sig);
    if (halte.load() == 0) {
        const int s = wartend.exchange(0);
        if (s) wie_verlangt_enden(s);
    }
}

} // namespace

void signale_einrichten() {
    struct sigaction weg {};
    weg.sa_handler = SIG_IGN;
    sigemptyset(&weg.sa_mask);
    sigaction(SIGPIPE, &weg, nullptr);
    sigaction(SIGXFSZ, &weg, nullptr);

    struct sigaction notiz {};
    notiz.sa_handler = endsignal;
    sigemptyset(&notiz.sa_mask);
    for (int s : endsignale) sigaddset(&notiz.sa_mask, s);
    // Reads and writes of the save go on where the signal met them.
    notiz.sa_flags = SA_RESTART;
    for (int s : endsignale) {
        struct sigaction alt {};
        if (sigaction(s, nullptr, &alt) == 0 && alt.sa_handler == SIG_IGN) continue;
        sigaction(s, &notiz, nullptr);
    }
}

Speicherhalt::Speicherhalt() {
    halte.fetch_add(1);
}

Speicherhalt::~Speicherhalt() {
    if (halte.fetch_sub(1) != 1) return;
    const int s = wartend.exchange(0);
    if (s) wie_verlangt_enden(s);
}
