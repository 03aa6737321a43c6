// What a test needs to see that the program holds no file open for a
// command it starts, that an open does not wait for a FIFO's peer, and how
// it behaves on a full disk.
#pragma once

#include <csignal>
#include <functional>
#include <string>
#include <vector>

#include <sys/resource.h>

// The files below dir (a directory) that this process holds open on a
// descriptor other than 0, 1 and 2 without close-on-exec: a command started
// now would inherit them.
std::vector<std::string> vererbte_dateien(const std::string& dir);

// Runs schritt on this thread. If it has not returned after half a minute,
// it is taken to wait for the FIFO's other end: a reader and a writer then
// open the FIFO so that it goes on, and the result is false.
bool ohne_warten(const std::string& fifo, const std::function<void()>& schritt);

// Returns once a file changed now gets another status-change time than
// pfad has: the system's clock for it moves in ticks of some milliseconds,
// and a change in the tick of the file's last one would not show. A probe
// file beside pfad is written until it does.
void neuer_zeittakt(const std::string& pfad);

// A file size limit stands in for a full disk: a write beyond it fails.
struct Dateigrenze {
    struct rlimit vorher {};
    void (*signal_vorher)(int);
    explicit Dateigrenze(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &vorher);
        signal_vorher = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit klein = vorher;
        klein.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &klein);
    }
    ~Dateigrenze() {
        setrlimit(RLIMIT_FSIZE, &vorher);
        std::signal(SIGXFSZ, signal_vorher);
    }
};
