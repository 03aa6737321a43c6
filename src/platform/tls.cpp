// OpenSSL's client behind the plain calls of platform/tls.h. The library is
// looked up on the first fetch, so a process that never fetches never loads
// it. Sockets are non-blocking: each step retries after warte_auf, so the
// fetch's deadline holds inside the handshake as well.
#include "platform/tls.h"
#include "platform/bibliothek.h"

#include <openssl/err.h>
#include <openssl/opensslv.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

namespace {

// OpenSSL's calls, looked up in the library on the first fetch.
#define TLS_AUFRUFE(X)                                                                             \
    X(OPENSSL_init_ssl)                                                                            \
    X(ERR_clear_error)                                                                             \
    X(ERR_peek_last_error)                                                                         \
    X(ERR_reason_error_string)                                                                     \
    X(TLS_client_method)                                                                           \
    X(SSL_CTX_new)                                                                                 \
    X(SSL_CTX_free)                                                                                \
    X(SSL_CTX_set_default_verify_paths)                                                            \
    X(SSL_CTX_set_verify)                                                                          \
    X(SSL_CTX_ctrl)                                                                                \
    X(SSL_CTX_set_security_level)                                                                  \
    X(SSL_new)                                                                                     \
    X(SSL_free)                                                                                    \
    X(SSL_get0_param)                                                                              \
    X(X509_VERIFY_PARAM_set1_ip_asc)                                                               \
    X(SSL_set_hostflags)                                                                           \
    X(SSL_set1_host)                                                                               \
    X(SSL_ctrl)                                                                                    \
    X(SSL_set_fd)                                                                                  \
    X(SSL_connect)                                                                                 \
    X(SSL_get_error)                                                                               \
    X(SSL_write)                                                                                   \
    X(SSL_read)                                                                                    \
    X(SSL_get1_peer_certificate)                                                                   \
    X(SSL_get_verify_result)                                                                       \
    X(X509_verify_cert_error_string)                                                               \
    X(X509_free)                                                                                   \
    X(SSL_get_rbio)                                                                                \
    X(BIO_number_read)

// The ABI the table was written for: OpenSSL 3, soname libssl.so.3.
static_assert(OPENSSL_VERSION_MAJOR == 3, "the TLS calls are those of OpenSSL 3");

AUFRUFTABELLE(TlsAufrufe, TLS_AUFRUFE)

Aufrufbibliothek<TlsAufrufe>& ssl_bibliothek() {
    static Aufrufbibliothek<TlsAufrufe> b("libssl.so.3");
    return b;
}

const TlsAufrufe* tls() {
    return ssl_bibliothek().aufrufe();
}

std::string bibliotheksfehler(const TlsAufrufe* t) {
    if (!t) return "tls-fehler";
    const unsigned long e = t->ERR_peek_last_error();
    const char* text = e ? t->ERR_reason_error_string(e) : nullptr;
    return text ? text : "tls-fehler";
}

// Why step r failed; an error of the socket itself in errno.
TlsStand fehlerart(ssl_st* v, int r, std::string& grund) {
    const TlsAufrufe* t = tls();
    const int e = t->SSL_get_error(v, r);
    if (e == SSL_ERROR_ZERO_RETURN) return TlsStand::ende;
    if (e == SSL_ERROR_SYSCALL) {
        // Without an error of its own the socket simply reached its end.
        if (errno == 0) {
            grund = "verbindung ohne close_notify beendet";
            return TlsStand::abgebrochen;
        }
        grund = std::strerror(errno);
        return TlsStand::fehler;
    }
    if (e == SSL_ERROR_SSL &&
        ERR_GET_REASON(t->ERR_peek_last_error()) == SSL_R_UNEXPECTED_EOF_WHILE_READING) {
        grund = "verbindung ohne close_notify beendet";
        return TlsStand::abgebrochen;
    }
    grund = bibliotheksfehler(t);
    return TlsStand::fehler;
}

// Runs schritt until it makes progress, waiting on s whenever the library
// asks for it. Errors of earlier calls are cleared first: OpenSSL judges a
// failure by the queue as it stands.
template <class Schritt>
TlsStand treiben(ssl_st* v, const TcpSocket& s, const Frist& frist, std::string& grund, int& r,
                 Schritt schritt) {
    const TlsAufrufe* t = tls();
    for (;;) {
        t->ERR_clear_error();
        errno = 0;
        r = schritt();
        if (r > 0) return TlsStand::ok;
        const int e = t->SSL_get_error(v, r);
        if (e != SSL_ERROR_WANT_READ && e != SSL_ERROR_WANT_WRITE) return fehlerart(v, r, grund);
        switch (warte_auf(s, e == SSL_ERROR_WANT_WRITE, frist)) {
        case Bereit::ja:
            break;
        case Bereit::still:
            return TlsStand::still;
        case Bereit::frist_um:
            return TlsStand::frist_um;
        case Bereit::fehler:
            grund = std::strerror(errno);
            return TlsStand::fehler;
        }
    }
}

} // namespace

void TlsFreigabe::operator()(ssl_ctx_st* c) const {
    tls()->SSL_CTX_free(c);
}
void TlsFreigabe::operator()(ssl_st* s) const {
    tls()->SSL_free(s);
}

std::string tls_ladefehler() {
    return ssl_bibliothek().fehler();
}

void tls_test_bibliothek(const char* datei) {
    ssl_bibliothek().test_datei(datei);
}

TlsKontext tls_kontext() {
    const TlsAufrufe* t = tls();
    if (!t || t->OPENSSL_init_ssl(OPENSSL_INIT_LOAD_SSL_STRINGS | OPENSSL_INIT_LOAD_CRYPTO_STRINGS,
                                  nullptr) != 1)
        return TlsKontext();
    TlsKontext k(t->SSL_CTX_new(t->TLS_client_method()));
    if (!k) return k;
    if (t->SSL_CTX_set_default_verify_paths(k.get()) != 1) return TlsKontext();
    t->SSL_CTX_set_verify(k.get(), SSL_VERIFY_PEER, nullptr);
    // The system's configuration may allow old protocols, short keys and
    // SHA-1; a fetch never needs them.
    if (t->SSL_CTX_ctrl(k.get(), SSL_CTRL_SET_MIN_PROTO_VERSION, TLS1_2_VERSION, nullptr) != 1)
        return TlsKontext();
    t->SSL_CTX_set_security_level(k.get(), 2);
    return k;
}

TlsVerbindung tls_verbindung(ssl_ctx_st* kontext, const std::string& name) {
    const TlsAufrufe* t = tls();
    if (!t) return TlsVerbindung();
    TlsVerbindung v(t->SSL_new(kontext));
    if (!v || name.empty() || std::memchr(name.data(), 0, name.size())) return TlsVerbindung();
    if (ist_ip_adresse(name)) {
        // An address is matched against the certificate's IP entries; SNI
        // carries names only.
        if (t->X509_VERIFY_PARAM_set1_ip_asc(t->SSL_get0_param(v.get()), name.c_str()) != 1)
            return TlsVerbindung();
        return v;
    }
    // A CN is free text that a CA may not have checked as a name.
    t->SSL_set_hostflags(v.get(), X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS |
                                      X509_CHECK_FLAG_NEVER_CHECK_SUBJECT);
    if (t->SSL_set1_host(v.get(), name.c_str()) != 1) return TlsVerbindung();
    if (t->SSL_ctrl(v.get(), SSL_CTRL_SET_TLSEXT_HOSTNAME, TLSEXT_NAMETYPE_host_name,
                    const_cast<char*>(name.c_str())) != 1)
        return TlsVerbindung();
    return v;
}

bool tls_peer_geprueft(ssl_st* verbindung) {
    const TlsAufrufe* t = tls();
    if (!t) return false;
    X509* zertifikat = t->SSL_get1_peer_certificate(verbindung);
    const bool gut = zertifikat && t->SSL_get_verify_result(verbindung) == X509_V_OK;
    t->X509_free(zertifikat);
    return gut;
}

TlsStand tls_handshake(ssl_st* v, const TcpSocket& s, const Frist& frist, std::string& grund) {
    const TlsAufrufe* t = tls();
    if (t->SSL_set_fd(v, s.fd()) != 1) {
        grund = bibliotheksfehler(t);
        return TlsStand::fehler;
    }
    int r = 0;
    TlsStand stand = treiben(v, s, frist, grund, r, [&] { return t->SSL_connect(v); });
    const long pruefung = t->SSL_get_verify_result(v);
    if (stand != TlsStand::ok && stand != TlsStand::still && stand != TlsStand::frist_um &&
        pruefung != X509_V_OK) {
        grund = t->X509_verify_cert_error_string(pruefung);
        return TlsStand::fehler;
    }
    // An end of the peer before the handshake is done refuses the fetch
    // like any other failure there. One before its first byte is most
    // likely no TLS server at all, so it is named apart.
    if (stand == TlsStand::ende || stand == TlsStand::abgebrochen) {
        BIO* ein = t->SSL_get_rbio(v);
        if (ein && t->BIO_number_read(ein) == 0)
            grund = "verbindung vor dem ersten tls-byte beendet";
        else if (grund.empty())
            grund = "verbindung vom server beendet";
        return TlsStand::fehler;
    }
    if (stand == TlsStand::ok && !tls_peer_geprueft(v)) {
        grund = "zertifikat nicht geprueft";
        return TlsStand::fehler;
    }
    return stand;
}

TlsStand tls_schreiben(ssl_st* v, const TcpSocket& s, const std::string& daten, const Frist& frist,
                       std::string& grund) {
    const TlsAufrufe* t = tls();
    size_t gesendet = 0;
    while (gesendet < daten.size()) {
        // After a retry OpenSSL wants the same buffer and length again.
        const int stueck = static_cast<int>(std::min<size_t>(daten.size() - gesendet, INT_MAX));
        int r = 0;
        const TlsStand stand = treiben(v, s, frist, grund, r, [&] {
            return t->SSL_write(v, daten.data() + gesendet, stueck);
        });
        if (stand != TlsStand::ok) return stand;
        gesendet += static_cast<size_t>(r);
    }
    return TlsStand::ok;
}

TlsStand tls_lesen(ssl_st* v, const TcpSocket& s, char* ziel, int max, int& n, const Frist& frist,
                   std::string& grund) {
    const TlsAufrufe* t = tls();
    n = 0;
    int r = 0;
    const TlsStand stand =
        treiben(v, s, frist, grund, r, [&] { return t->SSL_read(v, ziel, max); });
    if (stand == TlsStand::ok) n = r;
    return stand;
}
