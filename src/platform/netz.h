// The program's only network access, behind a few plain calls: an IPv4 TCP
// socket that closes itself, name resolution, a connect and waits that give
// up after a time, and a guard that keeps a broken connection from ending
// the program with SIGPIPE while TLS writes into it.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

// One TCP socket; closed by the destructor on every way out.
class TcpSocket {
public:
    TcpSocket() = default;
    ~TcpSocket();
    TcpSocket(const TcpSocket&) = delete;
    TcpSocket& operator=(const TcpSocket&) = delete;

    // An IPv4 stream socket, not inherited by programs started later; false
    // when the system refuses one.
    bool oeffnen();
    // The descriptor for the TLS layer, -1 while closed.
    int fd() const { return nr; }
    void schliessen();

private:
    int nr = -1;
};

enum class Aufloesung { ok, unbekannt, frist_um, fehler };

// The first IPv4 address of host, in network byte order, found by ende at
// the latest. The lookup runs in a thread of its own that is left to finish
// on its own when ende comes first: a resolver that never answers holds
// only that thread, and only for as long as its own time-outs allow.
// fehler: no thread could be started for it.
Aufloesung ipv4_aufloesen(const std::string& host, uint32_t& adresse,
                          std::chrono::steady_clock::time_point ende);

// For tests only: names are asked of the DNS server at 127.0.0.1:port
// instead of the configured ones (0: those again).
void netz_test_namensserver(uint16_t port);

// True when host is written as an IPv4 or IPv6 address rather than a name.
bool ist_ip_adresse(const std::string& host);

// The two clocks of one fetch: all of it ends at ende, and one wait for the
// peer ends after idle_ms without a byte, however much time is left.
struct Frist {
    std::chrono::steady_clock::time_point ende;
    int idle_ms;
};

enum class Verbindung { ok, abgewiesen, unerreichbar, fehler, zeit_ueberschritten, frist_um };

// Connects s to adresse:port, waiting at most warte_ms and not past the
// fetch's end; for fehler the system's error number is in fehler_nr. The
// socket stays non-blocking: every later read and write waits through
// warte_auf, so no single byte can stretch the fetch.
Verbindung tcp_verbinden(TcpSocket& s, uint32_t adresse, uint16_t port, int warte_ms,
                         const Frist& frist, int& fehler_nr);

enum class Bereit { ja, still, frist_um, fehler };

// Until s can be read (or written, with schreiben): still after idle_ms
// without that, frist_um when the fetch's end comes first.
Bereit warte_auf(const TcpSocket& s, bool schreiben, const Frist& frist);

// While one of these lives, a write into a connection the peer has dropped
// fails with an error instead of raising SIGPIPE, in this thread only: the
// disposition stays as it was, so programs started by `system` inherit no
// ignored signal. A SIGPIPE raised meanwhile is taken back before the mask
// is restored.
class SigpipeSperre {
public:
    SigpipeSperre();
    ~SigpipeSperre();
    SigpipeSperre(const SigpipeSperre&) = delete;
    SigpipeSperre& operator=(const SigpipeSperre&) = delete;

private:
    struct Zustand;
    std::unique_ptr<Zustand> z;
};
