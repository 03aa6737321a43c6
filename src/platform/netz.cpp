// POSIX sockets for the HTTPS fetch: resolve, connect and wait with a time-out
// and a deadline, close, and the per-thread SIGPIPE guard.
#include "platform/netz.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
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

bool ipv4_aufloesen(const std::string& host, uint32_t& adresse) {
    // A name holding a NUL byte would resolve a shorter one.
    if (host.empty() || std::memchr(host.data(), 0, host.size())) return false;
    addrinfo hinweis{};
    hinweis.ai_family = AF_INET;
    hinweis.ai_socktype = SOCK_STREAM;
    addrinfo* liste = nullptr;
    if (::getaddrinfo(host.c_str(), nullptr, &hinweis, &liste) != 0 || !liste) return false;
    bool gefunden = false;
    for (addrinfo* a = liste; a; a = a->ai_next) {
        if (a->ai_family != AF_INET || !a->ai_addr) continue;
        adresse = reinterpret_cast<sockaddr_in*>(a->ai_addr)->sin_addr.s_addr;
        gefunden = true;
        break;
    }
    ::freeaddrinfo(liste);
    return gefunden;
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

} // namespace

Verbindung tcp_verbinden(TcpSocket& s, uint32_t adresse, uint16_t port, int warte_ms,
                         const Frist& frist) {
    const int fd = s.fd();
    if (fd < 0 || !nicht_blockierend(fd)) return Verbindung::fehler;
    sockaddr_in ziel{};
    ziel.sin_family = AF_INET;
    ziel.sin_port = htons(port);
    ziel.sin_addr.s_addr = adresse;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&ziel), sizeof ziel) != 0) {
        if (errno != EINPROGRESS) return Verbindung::fehler;
        switch (warten(fd, POLLOUT, Uhr::now() + std::chrono::milliseconds(warte_ms), frist.ende)) {
        case Bereit::ja:
            break;
        case Bereit::still:
            return Verbindung::zeit_ueberschritten;
        case Bereit::frist_um:
            return Verbindung::frist_um;
        case Bereit::fehler:
            return Verbindung::fehler;
        }
        int fehler = 0;
        socklen_t laenge = sizeof fehler;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &fehler, &laenge) != 0 || fehler != 0)
            return Verbindung::fehler;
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
