// geturl and ageturl ("src/osra"), and the HTTPS client under them. Sockets
// come from src/platform/netz, TLS from OpenSSL; a server is trusted only
// when its chain verifies against the system's roots and names the host.
// Every socket and TLS object is released on every way out, so a program
// that fetches once per input line holds nothing from one line to the next.
#include "osra/https.h"
#include "osra/interpreter.h"
#include "meldung.h"
#include "platform/netz.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <iostream>

namespace {

constexpr uint16_t https_port = 443;
constexpr int verbinden_max_ms = 10000;
constexpr int lesen_max_ms = 30000;
constexpr size_t antwort_max = 1000000;
constexpr int lese_happen = 10000;

uint16_t ziel_port = https_port;
int verbinden_ms = verbinden_max_ms;
int lesen_ms = lesen_max_ms;

// OpenSSL keeps its errors per thread; a failed fetch must not leave them
// for the next one to misread.
struct FehlerAufraeumen {
    ~FehlerAufraeumen() { ERR_clear_error(); }
};

// Only a time-out makes a blocking socket ask for a retry.
bool zeit_um(ssl_st* s, int r) {
    const int e = SSL_get_error(s, r);
    return e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE;
}

int verbindungsfehler(std::ostream& log) {
    log << "Error bei connecting to server\n";
    return 1;
}

int tls_fehler(const char* text) {
    std::cout << text << std::flush;
    return 1;
}

bool alles_schreiben(ssl_st* s, const std::string& daten) {
    size_t gesendet = 0;
    while (gesendet < daten.size()) {
        const int stueck = static_cast<int>(std::min<size_t>(daten.size() - gesendet, INT_MAX));
        const int n = SSL_write(s, daten.data() + gesendet, stueck);
        if (n <= 0) return false;
        gesendet += static_cast<size_t>(n);
    }
    return true;
}

// Lines end at LF or CR LF; a lone CR stays in its line; a reply ending with
// a line end gives no empty last line.
size_t in_zeilen(const std::string& text, SVektor& sv) {
    size_t k = 0;
    const char* d = text.data();
    const size_t n = text.size();
    size_t pos = 0;
    while (pos < n) {
        const char* lf = static_cast<const char*>(std::memchr(d + pos, '\n', n - pos));
        const size_t ende = lf ? static_cast<size_t>(lf - d) : n;
        size_t inhalt = ende;
        if (lf && inhalt > pos && d[inhalt - 1] == '\r') --inhalt;
        if (k == sv.size()) sv.emplace_back();
        sv[k++].assign(d + pos, inhalt - pos);
        pos = lf ? ende + 1 : n;
    }
    sv.resize(k);
    return k;
}

} // namespace

void TlsFreigabe::operator()(ssl_ctx_st* c) const {
    SSL_CTX_free(c);
}
void TlsFreigabe::operator()(ssl_st* s) const {
    SSL_free(s);
}

TlsKontext tls_kontext() {
    TlsKontext k(SSL_CTX_new(TLS_client_method()));
    if (!k) return k;
    if (SSL_CTX_set_default_verify_paths(k.get()) != 1) return TlsKontext();
    SSL_CTX_set_verify(k.get(), SSL_VERIFY_PEER, nullptr);
    // Servers often close without close_notify once the reply is out; with
    // "connection: close" that is the end of the reply, not an attack.
    SSL_CTX_set_options(k.get(), SSL_OP_IGNORE_UNEXPECTED_EOF);
    return k;
}

TlsVerbindung tls_verbindung(ssl_ctx_st* kontext, const std::string& host) {
    TlsVerbindung v(SSL_new(kontext));
    if (!v || host.empty() || std::memchr(host.data(), 0, host.size())) return TlsVerbindung();
    if (ist_ip_adresse(host)) {
        // An address is matched against the certificate's IP entries; SNI
        // carries names only.
        if (X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(v.get()), host.c_str()) != 1)
            return TlsVerbindung();
        return v;
    }
    SSL_set_hostflags(v.get(), X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    if (SSL_set1_host(v.get(), host.c_str()) != 1) return TlsVerbindung();
    if (SSL_set_tlsext_host_name(v.get(), host.c_str()) != 1) return TlsVerbindung();
    return v;
}

bool tls_peer_geprueft(ssl_st* verbindung) {
    X509* zertifikat = SSL_get1_peer_certificate(verbindung);
    const bool gut = zertifikat && SSL_get_verify_result(verbindung) == X509_V_OK;
    X509_free(zertifikat);
    return gut;
}

void https_test_port(uint16_t port) {
    ziel_port = port ? port : https_port;
}

void https_test_zeitlimits(int v_ms, int l_ms) {
    verbinden_ms = v_ms > 0 && v_ms < verbinden_max_ms ? v_ms : verbinden_max_ms;
    lesen_ms = l_ms > 0 && l_ms < lesen_max_ms ? l_ms : lesen_max_ms;
}

int32_t https_get(const std::string& url, std::string& reply, std::ostream& log) {
    FehlerAufraeumen fehler_aufraeumen;
    const size_t schnitt = url.find('/');
    const std::string host = url.substr(0, schnitt);
    const std::string site = schnitt == std::string::npos ? std::string() : url.substr(schnitt + 1);
    std::cout << "host: " << host << "\n"
              << "site: " << site << "\n"
              << std::flush;

    // Blanks, control bytes and DEL would let the URL end the request line
    // early, add header lines or a second request.
    for (size_t i = 0; i < url.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(url[i]);
        if (c < 0x21 || c == 0x7F) {
            char code[8];
            std::snprintf(code, sizeof code, "0x%02x", c);
            log << "error bei url: unzulaessiges zeichen " << code << " an stelle " << i << "\n";
            return 1;
        }
    }
    const std::string anfrage =
        "GET /" + site + " HTTP/1.1\r\nHost: " + host + "\r\nconnection: close\r\n\r\n";

    TcpSocket s;
    if (!s.oeffnen()) {
        log << "Error bei creating socket\n";
        return 1;
    }
    uint32_t adresse = 0;
    if (!ipv4_aufloesen(host, adresse)) {
        log << "error bei gethostbyname: " << host << "\n";
        return 1;
    }
    if (tcp_verbinden(s, adresse, ziel_port, verbinden_ms, lesen_ms) != Verbindung::ok)
        return verbindungsfehler(log);

    if (OPENSSL_init_ssl(OPENSSL_INIT_LOAD_SSL_STRINGS | OPENSSL_INIT_LOAD_CRYPTO_STRINGS,
                         nullptr) != 1)
        return tls_fehler("Error SSL_new(ctx)\n");
    TlsKontext kontext = tls_kontext();
    if (!kontext) return tls_fehler("Error SSL_new(ctx)\n");
    TlsVerbindung ssl = tls_verbindung(kontext.get(), host);
    if (!ssl || SSL_set_fd(ssl.get(), s.fd()) != 1) return tls_fehler("Error SSL_new(ctx)\n");

    SigpipeSperre sigpipe_sperre;
    const int r = SSL_connect(ssl.get());
    if (r != 1) {
        if (zeit_um(ssl.get(), r)) return verbindungsfehler(log);
        return tls_fehler("Error SSL_connect(ssl)\n");
    }
    if (!tls_peer_geprueft(ssl.get())) return tls_fehler("Error SSL_connect(ssl)\n");

    if (!alles_schreiben(ssl.get(), anfrage)) return verbindungsfehler(log);

    std::string gesammelt;
    char happen[lese_happen];
    for (;;) {
        const size_t frei = antwort_max - std::min(gesammelt.size(), antwort_max);
        const int wunsch =
            frei > 0 ? static_cast<int>(std::min<size_t>(frei, lese_happen)) : lese_happen;
        const int n = SSL_read(ssl.get(), happen, wunsch);
        if (n > 0) {
            if (frei == 0) {
                // The rest is not read at all: a server that never stops
                // sending must not keep the program here.
                log << "Antwort ueber " << antwort_max << " Bytes, der Rest wird verworfen\n";
                break;
            }
            gesammelt.append(happen, static_cast<size_t>(n));
            continue;
        }
        // The server's close ends the reply; a time-out or a broken
        // connection would hand back a reply cut short as if it were whole.
        if (SSL_get_error(ssl.get(), n) == SSL_ERROR_ZERO_RETURN) break;
        return verbindungsfehler(log);
    }
    reply.swap(gesammelt);
    return 0;
}

int32_t Interpreter::geturl(Term* larg, Term* rarg, Term* result) {
    if (!rarg)
        return meldung(protokoll, "src/osra", 5377,
                       " geturl benoetigt 1 rechtes textargument !!!\n");
    Term url;
    if (wert(rarg, &url) != 0) return meldung(protokoll, "src/osra", 5378, "\n");
    if (url.term_typ != TEXT) return meldung(protokoll, "src/osra", 5380, " geturl fehler\n");
    if (larg) {
        if (larg->term_typ != VARIABLE)
            return meldung(protokoll, "src/osra", 5385, " geturl links keine variable\n");
        Var* v = var_von(larg->lokal, larg->izahl);
        if (!v) return 1;
        v->text.clear();
        if (https_get(url.text, v->text, *protokoll) != 0) {
            *protokoll << "src/osra" << 5387 << " geturl fehler '" << url.text << "'\n";
            return 1;
        }
        v->typ = V_TEXT;
        result->leeren();
        result->term_typ = IZAHL;
        return 0;
    }
    result->leeren();
    if (https_get(url.text, result->text, *protokoll) != 0) {
        *protokoll << "src/osra" << 5396 << " geturl fehler'" << url.text << "'\n";
        return 1;
    }
    result->term_typ = TEXT;
    return 0;
}

int32_t Interpreter::ageturl(Term* larg, Term* rarg, Term* result) {
    if (!larg || !rarg)
        return meldung(protokoll, "src/osra", 5446, " operanden fehlen bei ageturl \n");
    Term url;
    if (wert(rarg, &url) != 0)
        return meldung(protokoll, "src/osra", 5449, " operanden fehlen bei ageturl \n");
    if (url.term_typ != TEXT)
        return meldung(protokoll, "src/osra", 5451, " operanden fehlen bei ageturl \n");
    std::string antwort;
    if (https_get(url.text, antwort, *protokoll) != 0)
        return meldung(protokoll, "src/osra", 5454, " geturl fehler\n");
    if (larg->term_typ != VARIABLE)
        return meldung(protokoll, "src/osra", 5455, " ageturl links keine variable\n");
    Var* v = var_von(larg->lokal, larg->izahl);
    if (!v) return 1;
    const size_t zeilen = in_zeilen(antwort, als_svektor(*v));
    result->leeren();
    result->term_typ = IZAHL;
    result->izahl = static_cast<int64_t>(zeilen);
    return 0;
}
