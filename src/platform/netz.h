// The program's only network access, behind a few plain calls: an IPv4 TCP
// socket that closes itself, name resolution, a connect and reads that give
// up after a time, and a guard that keeps a broken connection from ending
// the program with SIGPIPE while TLS writes into it.
#pragma once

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

// The first IPv4 address of host, in network byte order; false when the
// name does not resolve.
bool ipv4_aufloesen(const std::string& host, uint32_t& adresse);

// True when host is written as an IPv4 or IPv6 address rather than a name.
bool ist_ip_adresse(const std::string& host);

enum class Verbindung { ok, fehler, zeit_ueberschritten };

// Connects s to adresse:port, waiting at most warte_ms; afterwards every
// read and write on s gives up after idle_ms without progress (the TLS layer
// then sees a retry on a blocking socket, which only a time-out produces).
Verbindung tcp_verbinden(TcpSocket& s, uint32_t adresse, uint16_t port, int warte_ms, int idle_ms);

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
