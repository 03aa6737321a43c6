// TLS for the HTTPS fetch, over a socket of platform/netz: OpenSSL's client,
// opened on first use, with a floor of its own (TLS 1.2, security level 2)
// whatever the system's configuration allows, the peer verified against the
// system's roots and matched to the host's name or address.
#pragma once

#include "platform/netz.h"

#include <memory>
#include <string>

struct ssl_ctx_st;
struct ssl_st;
struct TlsFreigabe {
    void operator()(ssl_ctx_st* c) const;
    void operator()(ssl_st* s) const;
};
using TlsKontext = std::unique_ptr<ssl_ctx_st, TlsFreigabe>;
using TlsVerbindung = std::unique_ptr<ssl_st, TlsFreigabe>;

// Empty while the library and all its calls are there; else the loader's
// own words for what is missing.
std::string tls_ladefehler();
// For tests only: the library looked up under another name from now on
// (null: the real one again).
void tls_test_bibliothek(const char* datei);

// The client context: system roots, peer verification required, nothing
// below TLS 1.2 or security level 2. Null on failure.
TlsKontext tls_kontext();
// A connection that expects name as the certificate's DNS name (never its
// subject's CN) or IP address, and sends a name, not an address, for SNI.
// Null on failure.
TlsVerbindung tls_verbindung(ssl_ctx_st* kontext, const std::string& name);
// After the handshake: a peer certificate that verified.
bool tls_peer_geprueft(ssl_st* verbindung);

// How a step on the connection ended. ende: the peer's close_notify;
// abgebrochen: the connection ended without one; still: idle too long;
// frist_um: the fetch's end came first; fehler: anything else.
enum class TlsStand { ok, ende, abgebrochen, still, frist_um, fehler };

// Each step waits on s (non-blocking, from tcp_verbinden) within frist and
// says in grund why it failed: the verification's own text for a refused
// certificate, else the library's or the system's.
TlsStand tls_handshake(ssl_st* v, const TcpSocket& s, const Frist& frist, std::string& grund);
TlsStand tls_schreiben(ssl_st* v, const TcpSocket& s, const std::string& daten, const Frist& frist,
                       std::string& grund);
// ok with 1 to max bytes in ziel, their number in n.
TlsStand tls_lesen(ssl_st* v, const TcpSocket& s, char* ziel, int max, int& n, const Frist& frist,
                   std::string& grund);
