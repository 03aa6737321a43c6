// POSIX sockets for the HTTPS fetch: resolve, connect with a time-out, close,
// and the per-thread SIGPIPE guard.
#include "platform/netz.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/time.h>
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

bool blockierend(int fd, bool an) {
    int f = ::fcntl(fd, F_GETFL);
    if (f < 0) return false;
    f = an ? (f & ~O_NONBLOCK) : (f | O_NONBLOCK);
    return ::fcntl(fd, F_SETFL, f) == 0;
}

} // namespace

Verbindung tcp_verbinden(TcpSocket& s, uint32_t adresse, uint16_t port, int warte_ms, int idle_ms) {
    const int fd = s.fd();
    if (fd < 0 || !blockierend(fd, false)) return Verbindung::fehler;
    sockaddr_in ziel{};
    ziel.sin_family = AF_INET;
    ziel.sin_port = htons(port);
    ziel.sin_addr.s_addr = adresse;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&ziel), sizeof ziel) != 0) {
        if (errno != EINPROGRESS) return Verbindung::fehler;
        // A signal may end poll early; the wait still ends at the same time.
        const auto ende = std::chrono::steady_clock::now() + std::chrono::milliseconds(warte_ms);
        for (;;) {
            const auto rest = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  ende - std::chrono::steady_clock::now())
                                  .count();
            if (rest <= 0) return Verbindung::zeit_ueberschritten;
            pollfd p{fd, POLLOUT, 0};
            const int n = ::poll(&p, 1, static_cast<int>(rest));
            if (n > 0) break;
            if (n == 0) return Verbindung::zeit_ueberschritten;
            if (errno != EINTR) return Verbindung::fehler;
        }
        int fehler = 0;
        socklen_t laenge = sizeof fehler;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &fehler, &laenge) != 0 || fehler != 0)
            return Verbindung::fehler;
    }
    if (!blockierend(fd, true)) return Verbindung::fehler;
    timeval t{};
    t.tv_sec = idle_ms / 1000;
    t.tv_usec = static_cast<suseconds_t>((idle_ms % 1000) * 1000);
    if (::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t) != 0 ||
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &t, sizeof t) != 0)
        return Verbindung::fehler;
    return Verbindung::ok;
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
