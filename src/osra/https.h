// The HTTPS fetch behind Ostrivo's geturl and ageturl ("src/osra"): one GET
// over TLS to port 443, the peer verified against the system's trusted roots
// and matched to the host, the reply handed back as the server sent it.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>

// The URL is a host, optionally '/' and a path (no scheme, no port). 0 with
// the whole reply (status line, headers, body; at most 1,000,000 bytes) in
// reply; non-zero after its message, reply then unchanged.
int32_t https_get(const std::string& url, std::string& reply, std::ostream& log);

// The TLS pieces of one fetch, apart so that a test can run them against a
// peer in memory: the client context (system roots, peer verification
// required), a connection that expects host as the certificate's name or IP
// address and names it for SNI, and the check after the handshake.
struct ssl_ctx_st;
struct ssl_st;
struct TlsFreigabe {
    void operator()(ssl_ctx_st* c) const;
    void operator()(ssl_st* s) const;
};
using TlsKontext = std::unique_ptr<ssl_ctx_st, TlsFreigabe>;
using TlsVerbindung = std::unique_ptr<ssl_st, TlsFreigabe>;
TlsKontext tls_kontext();                                                   // null on failure
TlsVerbindung tls_verbindung(ssl_ctx_st* kontext, const std::string& host); // null on failure
bool tls_peer_geprueft(ssl_st* verbindung);

// For tests only: a loopback server where port 443 cannot be bound, and
// time-outs shorter than the real ones (10 s to connect, 30 s without data).
// Longer or non-positive values give back the real ones, port 0 gives 443.
void https_test_port(uint16_t port);
void https_test_zeitlimits(int verbinden_ms, int lesen_ms);
