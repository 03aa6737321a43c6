/*
 * Probes three things through POSIX calls and /proc/self/fd: which descriptors a started command
 * would inherit, whether a FIFO open blocks, and when the clock for file status changes moves.
 * vererbte_dateien reads the descriptor links. ohne_warten runs the step beside a watcher thread;
 * the two share a mutex, a condition variable and two flags. neuer_zeittakt rewrites a probe file
 * beside the path until its ctime differs.
 */
#include "deskriptoren.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

std::vector<std::string> vererbte_dateien(const std::string& dir) {
    // The trailing "/" keeps a prefix match from taking "/tmp/ab" for a file below "/tmp/a";
    // canonical throws if dir does not exist.
    const std::string wurzel = fs::canonical(dir).string() + "/";
    std::vector<std::string> gefunden;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator("/proc/self/fd", ec)) {
        const std::string ziel = fs::read_symlink(e.path(), ec).string();
        // Unreadable links and targets outside the directory are skipped.
        if (ec || ziel.compare(0, wurzel.size(), wurzel) != 0) continue;
        const int fd = std::atoi(e.path().filename().c_str());
        if (fd <= 2) continue; // the standard files are there to be inherited
        const int flags = fcntl(fd, F_GETFD);
        if (flags >= 0 && !(flags & FD_CLOEXEC)) gefunden.push_back(ziel);
    }
    return gefunden;
}

bool ohne_warten(const std::string& fifo, const std::function<void()>& schritt) {
    std::mutex m;
    std::condition_variable cv;
    bool fertig = false;
    bool geweckt = false;
    std::thread wache([&] {
        std::unique_lock<std::mutex> l(m);
        // Returns at once if the step finished within 30 seconds.
        if (cv.wait_for(l, std::chrono::seconds(30), [&] { return fertig; })) return;
        geweckt = true;
        // A writer that comes and goes lets a waiting reader on, which then
        // reads the end; a reader that drains lets a waiting writer on and
        // stays, as a writer that lost its reader would get SIGPIPE.
        const int w = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (w >= 0) close(w);
        const int r = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        char stueck[4096];
        // Drains every 10 ms until the step is done, so a writer in the step is not stopped by a
        // full FIFO.
        while (!cv.wait_for(l, std::chrono::milliseconds(10), [&] { return fertig; }))
            if (r >= 0)
                while (read(r, stueck, sizeof stueck) > 0) {
                }
        if (r >= 0) close(r);
    });
    schritt();
    {
        std::lock_guard<std::mutex> l(m);
        fertig = true;
    }
    cv.notify_all();
    wache.join();
    // True only if the watcher never had to step in.
    return !geweckt;
}

void neuer_zeittakt(const std::string& pfad) {
    struct stat vorher {};
    // Without a status for pfad there is nothing to compare against.
    if (stat(pfad.c_str(), &vorher) != 0) return;
    const std::string probe = pfad + ".takt";
    for (;;) {
        const int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0) return;
        const bool geschrieben = write(fd, "x", 1) == 1;
        close(fd);
        struct stat st {};
        if (!geschrieben || stat(probe.c_str(), &st) != 0) break;
        // A change in seconds or nanoseconds means the clock has moved on.
        if (st.st_ctim.tv_sec != vorher.st_ctim.tv_sec ||
            st.st_ctim.tv_nsec != vorher.st_ctim.tv_nsec)
            break;
    }
    unlink(probe.c_str());
}
