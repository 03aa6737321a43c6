// Runs a session of the record editor engine for bench/kembo.sh: opens FILE,
// then runs the actions in order in the one process, as a user does them one
// after the other, and prints each action's seconds as soon as it is done.
// Usage: kembo_driver [-t SECONDS] [-x I,J,...] FILE ACTION...
//   ACTION: write:OUT (to another file), write_here (over the open file),
//           getnr:N, getid:ID, suche:EXPR
//   -t: the most one action may take; one that takes longer ends the session
//       with the line "x I" and status 4 (a slow action must not hold the
//       benchmark forever).
//   -x: the actions numbered I, J, ... are left out (open is action 0).
// stdout: "t I SECONDS STATUS" per action; stderr: the engine's messages and
// "= I Nr= N Id= ID bytes B" after each action.
#include "kembo.h"
#include "platform/signale.h"
#include "speicherwache.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using uhr = std::chrono::steady_clock;

struct Stderr : KemboSicht {
    void anhaengen(std::string_view t) override { std::fwrite(t.data(), 1, t.size(), stderr); }
    void leeren() override {}
};

double sekunden(uhr::time_point seit) {
    return std::chrono::duration<double>(uhr::now() - seit).count();
}

// Ends the process when the action under way runs past its deadline. The
// engine cannot be stopped in the middle of an action, and the session has no
// meaning without it, so the whole process goes.
class Wache {
public:
    explicit Wache(double frist) : frist(frist) {
        if (frist > 0) faden = std::thread([this] { wachen(); });
    }
    ~Wache() {
        {
            std::lock_guard<std::mutex> l(mx);
            ende = true;
        }
        cv.notify_one();
        if (faden.joinable()) faden.join();
    }
    void beginn(int nr) {
        std::lock_guard<std::mutex> l(mx);
        aktion = nr;
        bis = uhr::now() +
              std::chrono::duration_cast<uhr::duration>(std::chrono::duration<double>(frist));
        cv.notify_one();
    }
    void fertig() {
        std::lock_guard<std::mutex> l(mx);
        aktion = -1;
    }

private:
    void wachen() {
        std::unique_lock<std::mutex> l(mx);
        while (!ende) {
            if (aktion < 0) {
                cv.wait(l);
                continue;
            }
            if (cv.wait_until(l, bis) == std::cv_status::timeout && aktion >= 0 &&
                uhr::now() >= bis) {
                std::printf("x %d\n", aktion);
                std::fflush(stdout);
                std::fflush(stderr);
                std::_Exit(4);
            }
        }
    }

    double frist;
    std::mutex mx;
    std::condition_variable cv;
    int aktion = -1;
    uhr::time_point bis;
    bool ende = false;
    std::thread faden;
};

int lauf(int argc, char** argv);

} // namespace

// An action that runs out of memory ends as the window ends it: with its
// message, here with status 1 as well.
int main(int argc, char** argv) {
    signale_einrichten();
    int status = 1;
    if (!speicher_reicht([&] { status = lauf(argc, argv); })) {
        std::fputs("malloc fehler\n", stderr);
        return 1;
    }
    return status;
}

namespace {

int nutzung() {
    std::fprintf(stderr, "usage: kembo_driver [-t SECONDS] [-x I,J,...] FILE "
                         "write:OUT|write_here|getnr:N|getid:ID|suche:EXPR...\n");
    return 2;
}

int lauf(int argc, char** argv) {
    double frist = 0;
    std::set<int> ohne;
    int a = 1;
    for (; a + 1 < argc && argv[a][0] == '-'; a += 2) {
        if (std::strcmp(argv[a], "-t") == 0) {
            frist = std::strtod(argv[a + 1], nullptr);
        } else if (std::strcmp(argv[a], "-x") == 0) {
            for (const char* p = argv[a + 1]; *p;) {
                char* e;
                ohne.insert(static_cast<int>(std::strtol(p, &e, 10)));
                if (e == p) return nutzung();
                p = *e == ',' ? e + 1 : e;
            }
        } else {
            return nutzung();
        }
    }
    if (a >= argc) return nutzung();
    std::vector<std::string> aktionen(argv + a + 1, argv + argc);
    Stderr log;
    Kembo k;
    k.log = &log;
    k.ausgabe = &log;
    k.ein_name = argv[a];
    Wache wache(frist);
    auto melden = [&](int i, double s, int status) {
        std::printf("t %d %.6f %d\n", i, s, status);
        std::fflush(stdout);
        std::fprintf(stderr, "= %d Nr= %d  Id= %d  bytes %zu\n", i, k.nr, k.id, k.text.size());
    };
    wache.beginn(0);
    auto t0 = uhr::now();
    const int offen = k.open();
    const double s = sekunden(t0);
    wache.fertig();
    melden(0, s, offen);
    if (offen) return 1;
    for (size_t i = 0; i < aktionen.size(); ++i) {
        const int nr = static_cast<int>(i) + 1;
        if (ohne.count(nr)) continue;
        const std::string& was = aktionen[i];
        const size_t doppel = was.find(':');
        const std::string art = was.substr(0, doppel);
        const std::string arg = doppel == std::string::npos ? "" : was.substr(doppel + 1);
        int status;
        wache.beginn(nr);
        t0 = uhr::now();
        if (art == "write") {
            k.aus_name = arg;
            status = k.write();
        } else if (art == "write_here") {
            k.aus_name = k.ein_name;
            status = k.write();
        } else if (art == "getnr") {
            status = k.getnr(std::atoi(arg.c_str()));
        } else if (art == "getid") {
            status = k.getid(std::atoi(arg.c_str()));
        } else if (art == "suche") {
            k.ausdruck = arg;
            status = k.suche();
        } else {
            wache.fertig();
            return nutzung();
        }
        const double d = sekunden(t0);
        wache.fertig();
        melden(nr, d, status);
    }
    return 0;
}

} // namespace
