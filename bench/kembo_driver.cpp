// Runs the record editor engine from the command line for bench/kembo.sh:
// opens FILE, then one operation, and prints the seconds of each phase.
// Usage: kembo_driver open FILE | getid FILE ID | suche FILE EXPR | write FILE OUT
#include "kembo.h"
#include "platform/signale.h"
#include "speicherwache.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct Stderr : KemboSicht {
    void anhaengen(std::string_view t) override { std::fwrite(t.data(), 1, t.size(), stderr); }
    void leeren() override {}
};

double sekunden(std::chrono::steady_clock::time_point seit) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - seit).count();
}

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

int lauf(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: kembo_driver open|getid|suche|write FILE [ARG]\n");
        return 2;
    }
    const std::string was = argv[1];
    Stderr log;
    Kembo k;
    k.log = &log;
    k.ausgabe = &log;
    k.ein_name = argv[2];
    auto t0 = std::chrono::steady_clock::now();
    if (k.open()) return 1;
    std::printf("open %.6f\n", sekunden(t0));
    if (was == "open") return 0;
    if (argc < 4) return 2;
    int s;
    t0 = std::chrono::steady_clock::now();
    if (was == "getid") {
        s = k.getid(std::atoi(argv[3]));
    } else if (was == "suche") {
        k.ausdruck = argv[3];
        s = k.suche() == 0 ? 0 : 3; // 3: nothing found
    } else if (was == "write") {
        k.aus_name = argv[3];
        s = k.write();
    } else {
        return 2;
    }
    std::printf("%s %.6f\n", was.c_str(), sekunden(t0));
    std::fprintf(stderr, "Nr= %d  Id= %d\n", k.nr, k.id);
    return s;
}

} // namespace
