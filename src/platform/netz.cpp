// POSIX sockets for the HTTPS fetch: resolve, connect and wait with a time-out
// and a deadline, close, and the per-thread SIGPIPE guard.
#include "platform/netz.h"

#include "platform/gebietsschema.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <resolv.h>
#include <sys/socket.h>
#include <system_error>
#include <thread>
#include <unistd.h>

TcpSocket::~TcpSocket() {
    schliessen();
}

bool TcpSocket::oeffnen() {
    schliessen();
    nr = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    return nr >= 0;
}

void TcpSocket::schliessen() {
    if (nr >= 0) ::close(nr);
    nr = -1;
}

namespace {

std::atomic<uint16_t> test_namensserver{0};

// What a lookup thread hands back; shared, so that an abandoned lookup
// finishes into memory that is still there and frees it itself.
struct Nachschlag {
    std::mutex m;
    std::condition_variable fertig_cv;
    bool fertig = false;
    bool gefunden = false;
    uint32_t adresse = 0;
};

void nachschlagen(const std::string& host, uint16_t namensserver, Nachschlag& n) {
    if (namensserver) {
        // The resolver state is this thread's own, so no other lookup of
        // the process sees the change.
        res_init();
        sockaddr_in ns{};
        ns.sin_family = AF_INET;
        ns.sin_port = htons(namensserver);
        ns.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        _res.nscount = 1;
        _res.nsaddr_list[0] = ns;
    }
    addrinfo hinweis{};
    hinweis.ai_family = AF_INET;
    hinweis.ai_socktype = SOCK_STREAM;
    addrinfo* liste = nullptr;
    bool gefunden = false;
    uint32_t adresse = 0;
    if (::getaddrinfo(host.c_str(), nullptr, &hinweis, &liste) == 0) {
        for (addrinfo* a = liste; a; a = a->ai_next) {
            if (a->ai_family != AF_INET || !a->ai_addr) continue;
            adresse = reinterpret_cast<sockaddr_in*>(a->ai_addr)->sin_addr.s_addr;
            gefunden = true;
            break;
        }
        ::freeaddrinfo(liste);
    }
    std::lock_guard<std::mutex> g(n.m);
    n.gefunden = gefunden;
    n.adresse = adresse;
    n.fertig = true;
    n.fertig_cv.notify_all();
}

} // namespace

Aufloesung ipv4_aufloesen(const std::string& host, uint32_t& adresse,
                          std::chrono::steady_clock::time_point ende) {
    // A name holding a NUL byte would resolve a shorter one.
    if (host.empty() || std::memchr(host.data(), 0, host.size())) return Aufloesung::unbekannt;
    // An address written out needs no resolver.
    in_addr a{};
    if (::inet_pton(AF_INET, host.c_str(), &a) == 1) {
        adresse = a.s_addr;
        return Aufloesung::ok;
    }
    try {
        auto n = std::make_shared<Nachschlag>();
        const uint16_t namensserver = test_namensserver;
        void* const schema = gebietsschema_des_fadens();
        std::thread([host, namensserver, n, schema] {
            gebietsschema_uebernehmen(schema);
            nachschlagen(host, namensserver, *n);
        }).detach();
        std::unique_lock<std::mutex> g(n->m);
        if (!n->fertig_cv.wait_until(g, ende, [&] { return n->fertig; }))
            return Aufloesung::frist_um;
        if (!n->gefunden) return Aufloesung::unbekannt;
        adresse = n->adresse;
        return Aufloesung::ok;
    } catch (const std::system_error&) {
        return Aufloesung::fehler;
    } catch (const std::bad_alloc&) {
        return Aufloesung::fehler;
    }
}

void netz_test_namensserver(uint16_t port) {
    test_namensserver = port;
}

bool ist_ip_adresse(const std::string& host) {
    if (std::memchr(host.data(), 0, host.size())) return false;
    unsigned char puffer[sizeof(in6_addr)];
    return ::inet_pton(AF_INET, host.c_str(), puffer) == 1 ||
           ::inet_pton(AF_INET6, host.c_str(), puffer) == 1;
}

namespace {

bool nicht_blockierend(int fd) {
    const int f = ::fcntl(fd, F_GETFL);
    return f >= 0 && ::fcntl(fd, F_SETFL, f | O_NONBLOCK) == 0;
}

using Uhr = std::chrono::steady_clock;

// Milliseconds until t, at least 0 and at most INT_MAX.
int ms_bis(Uhr::time_point t) {
    const auto rest = std::chrono::duration_cast<std::chrono::milliseconds>(t - Uhr::now()).count();
    return rest <= 0 ? 0 : static_cast<int>(std::min<long long>(rest, INT_MAX));
}

// A wait for events on fd up to the earlier of the two ends; a signal may
// end poll early, the wait still ends at the same time.
Bereit warten(int fd, short ereignisse, Uhr::time_point still_ab, Uhr::time_point frist_ende) {
    const bool frist_zuerst = frist_ende <= still_ab;
    const Uhr::time_point ende = frist_zuerst ? frist_ende : still_ab;
    for (;;) {
        const int rest = ms_bis(ende);
        if (rest == 0) return frist_zuerst ? Bereit::frist_um : Bereit::still;
        pollfd p{fd, ereignisse, 0};
        const int n = ::poll(&p, 1, rest);
        // An error or hang-up is for the next read or write to report.
        if (n > 0) return Bereit::ja;
        if (n < 0 && errno != EINTR) return Bereit::fehler;
    }
}

// The reasons a user can act on have names of their own.
Verbindung verbindungsfehler(int nr, int& fehler_nr) {
    fehler_nr = nr;
    switch (nr) {
    case ECONNREFUSED:
        return Verbindung::abgewiesen;
    case ENETUNREACH:
    case EHOSTUNREACH:
        return Verbindung::unerreichbar;
    case ETIMEDOUT:
        return Verbindung::zeit_ueberschritten;
    default:
        return Verbindung::fehler;
    }
}

} // namespace

Verbindung tcp_verbinden(TcpSocket& s, uint32_t adresse, uint16_t port, int warte_ms,
                         const Frist& frist, int& fehler_nr) {
    fehler_nr = 0;
    const int fd = s.fd();
    if (fd < 0 || !nicht_blockierend(fd)) {
        // A socket never made has set no errno of its own here.
        fehler_nr = fd < 0 ? EBADF : errno;
        return Verbindung::fehler;
    }
    sockaddr_in ziel{};
    ziel.sin_family = AF_INET;
    ziel.sin_port = htons(port);
    ziel.sin_addr.s_addr = adresse;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&ziel), sizeof ziel) != 0) {
        if (errno != EINPROGRESS) return verbindungsfehler(errno, fehler_nr);
        switch (warten(fd, POLLOUT, Uhr::now() + std::chrono::milliseconds(warte_ms), frist.ende)) {
        case Bereit::ja:
            break;
        case Bereit::still:
            return Verbindung::zeit_ueberschritten;
        case Bereit::frist_um:
            return Verbindung::frist_um;
        case Bereit::fehler:
            return verbindungsfehler(errno, fehler_nr);
        }
        int fehler = 0;
        socklen_t laenge = sizeof fehler;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &fehler, &laenge) != 0)
            return verbindungsfehler(errno, fehler_nr);
        if (fehler != 0) return verbindungsfehler(fehler, fehler_nr);
    }
    return Verbindung::ok;
}

Bereit warte_auf(const TcpSocket& s, bool schreiben, const Frist& frist) {
    if (s.fd() < 0) return Bereit::fehler;
    return warten(s.fd(), schreiben ? POLLOUT : POLLIN,
                  Uhr::now() + std::chrono::milliseconds(frist.idle_ms), frist.ende);
}

struct SigpipeSperre::Zustand {
    sigset_t alt;
    bool schon_anhaengig = false;
};

SigpipeSperre::SigpipeSperre() : z(std::make_unique<Zustand>()) {
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, &z->alt);
    // One that was already waiting belongs to someone else and stays.
    sigset_t wartend;
    sigemptyset(&wartend);
    z->schon_anhaengig = sigpending(&wartend) == 0 && sigismember(&wartend, SIGPIPE) == 1;
}

SigpipeSperre::~SigpipeSperre() {
    if (!z->schon_anhaengig) {
        sigset_t wartend;
        sigemptyset(&wartend);
        if (sigpending(&wartend) == 0 && sigismember(&wartend, SIGPIPE) == 1) {
            sigset_t pipe;
            sigemptyset(&pipe);
            sigaddset(&pipe, SIGPIPE);
            timespec sofort{0, 0};
            while (sigtimedwait(&pipe, nullptr, &sofort) < 0 && errno == EINTR) {
            }
        }
    }
    pthread_sigmask(SIG_SETMASK, &z->alt, nullptr);
}
