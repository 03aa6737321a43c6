// geturl and ageturl ("src/osra"), and the HTTPS client under them. Sockets
// come from src/platform/netz, TLS from src/platform/tls; a server is trusted
// only when its chain verifies against the system's roots and names the host.
// Every socket and TLS object is released on every way out, so a program
// that fetches once per input line holds nothing from one line to the next.
#include "meldung.h"
#include "osra/https.h"
#include "osra/wort.h"
#include "osra/kern.h"
#include "osra/wortliste.h"
#include "platform/netz.h"
#include "platform/tls.h"
#include "utf8.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <iterator>
#include <string_view>

namespace {

constexpr uint16_t https_port = 443;
constexpr int verbinden_max_ms = 10000;
constexpr int lesen_max_ms = 30000;
constexpr int gesamt_max_ms = 120000;
constexpr size_t antwort_max = 1000000;
constexpr int lese_happen = 10000;
constexpr size_t anzeige_max = 200;

uint16_t ziel_port = https_port;
int verbinden_ms = verbinden_max_ms;
int lesen_ms = lesen_max_ms;
int gesamt_ms = gesamt_max_ms;

constexpr const char* unvollstaendig = " antwort nicht vollstaendig gelesen: ";

int tls_fehler(const char* text) {
    std::cout << text << std::flush;
    return 1;
}

// A limit as the messages give it: 30 s, or 0.3 s in a test.
std::string sekunden(int ms) {
    std::string s = std::to_string(ms / 1000);
    if (ms % 1000) {
        char rest[8];
        std::snprintf(rest, sizeof rest, ".%03d", ms % 1000);
        std::string r = rest;
        while (r.back() == '0') r.pop_back();
        s += r;
    }
    return s;
}

int frist_um(std::ostream& log) {
    log << "src/osra" << 5392 << " abruf nach " << sekunden(gesamt_ms) << " s abgebrochen\n";
    return 1;
}

// A step on the connection that did not get through: the deadline has a
// message of its own, anything else the step's with the reason.
int schritt_fehler(std::ostream& log, TlsStand stand, long nr, const char* text,
                   const std::string& grund) {
    if (stand == TlsStand::frist_um) return frist_um(log);
    log << "src/osra" << nr << text
        << (stand == TlsStand::still ? "keine daten seit " + sekunden(lesen_ms) + " s" : grund)
        << "\n";
    return 1;
}

// The line the caller knows, then why: refused, unreachable and silent
// peers ask for different remedies.
int verbindungsfehler(std::ostream& log, Verbindung v, int fehler_nr) {
    log << "Error bei connecting to server\n"
        << "src/osra" << 5394 << " verbindung fehlgeschlagen: ";
    switch (v) {
    case Verbindung::abgewiesen:
        log << "verbindung abgewiesen";
        break;
    case Verbindung::unerreichbar:
        log << "ziel nicht erreichbar";
        break;
    case Verbindung::zeit_ueberschritten:
        log << "keine antwort nach " << sekunden(verbinden_ms) << " s";
        break;
    default:
        log << std::strerror(fehler_nr);
        break;
    }
    log << "\n";
    return 1;
}

std::string nach_bytes(size_t n) {
    return " nach " + std::to_string(n) + " bytes";
}

std::string hex_code(unsigned char c) {
    char code[8];
    std::snprintf(code, sizeof code, "0x%02x", c);
    return code;
}

// The URL without what a user:password@ in front of the host would give
// away; a scheme the user wrote in front is skipped to find the host. A
// password may hold a '/', so the last '@' before the query or fragment
// counts, wherever the path would start.
std::string ohne_zugang(const std::string& url) {
    size_t anfang = 0;
    const size_t schnitt = url.find('/');
    if (schnitt != std::string::npos && schnitt > 0 && url[schnitt - 1] == ':' &&
        url.compare(schnitt, 2, "//") == 0)
        anfang = schnitt + 2;
    const size_t ende = std::min(url.find_first_of("?#", anfang), url.size());
    const size_t at = std::string_view(url).substr(anfang, ende - anfang).rfind('@');
    if (at == std::string_view::npos) return url;
    return url.substr(0, anfang) + "***" + url.substr(anfang + at);
}

// How many bytes the character at d[0] shows as: a whole UTF-8 sequence,
// else the single byte. Set zeigen false when those bytes could end a
// protocol line, steer a terminal or turn the text's direction around: C0,
// DEL and C1 (as bytes and as characters), and the bidirectional
// embeddings, overrides and isolates (U+202A-U+202E, U+2066-U+2069).
size_t zeichen_an(const unsigned char* d, size_t n, bool& zeigen) {
    const unsigned char c = d[0];
    zeigen = c >= 0x20 && c != 0x7F && !(c >= 0x80 && c <= 0x9F);
    const size_t soll = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 1;
    if (soll == 1 || soll > n ||
        !ist_utf8(std::string_view(reinterpret_cast<const char*>(d), soll)))
        return 1;
    zeigen = !(c == 0xC2 && d[1] <= 0x9F) &&
             !(c == 0xE2 && ((d[1] == 0x80 && d[2] >= 0xAA && d[2] <= 0xAE) ||
                             (d[1] == 0x81 && d[2] >= 0xA6 && d[2] <= 0xA9)));
    return soll;
}

// Every byte of a character that must not show raw as \xhh; a longer text
// cut to anzeige_max bytes ending in "...", never inside an escape or a
// UTF-8 sequence.
std::string gekuerzt(const std::string& text) {
    std::string aus;
    size_t passt = 0; // a cut here still leaves room for "..."
    const auto* d = reinterpret_cast<const unsigned char*>(text.data());
    for (size_t i = 0; i < text.size() && aus.size() <= anzeige_max;) {
        bool zeigen = true;
        const size_t laenge = zeichen_an(d + i, text.size() - i, zeigen);
        if (zeigen) {
            aus.append(text, i, laenge);
        } else {
            for (size_t k = 0; k < laenge; ++k) {
                char code[8];
                std::snprintf(code, sizeof code, "\\x%02x", d[i + k]);
                aus += code;
            }
        }
        i += laenge;
        if (aus.size() <= anzeige_max - 3) passt = aus.size();
    }
    if (aus.size() <= anzeige_max) return aus;
    aus.resize(passt);
    return aus + "...";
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

bool ist_ows(char c) {
    return c == ' ' || c == '\t';
}

// Field names and codings fold in ASCII whatever the process's locale:
// under tr_TR the runtime's own fold leaves an 'I' as it is.
char ascii_klein(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool gleich_ohne_gross(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (ascii_klein(a[i]) != ascii_klein(b[i])) return false;
    return true;
}

bool ist_ziffer(char c) {
    return c >= '0' && c <= '9';
}

// The value of a hex digit in ASCII, -1 for any other byte.
int hex_wert(char c) {
    if (ist_ziffer(c)) return c - '0';
    const char k = ascii_klein(c);
    return k >= 'a' && k <= 'f' ? k - 'a' + 10 : -1;
}

// The bytes of a token: ASCII letters and digits and !#$%&'*+-.^_`|~.
bool ist_tchar(char c) {
    return ist_ziffer(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           (c != '\0' && std::strchr("!#$%&'*+-.^_`|~", c) != nullptr);
}

std::string_view ohne_rand(std::string_view s) {
    while (!s.empty() && ist_ows(s.front())) s.remove_prefix(1);
    while (!s.empty() && ist_ows(s.back())) s.remove_suffix(1);
    return s;
}

// A value holds HTAB and bytes from the space on, DEL aside; bytes past
// ASCII pass as they are.
bool ist_steuerbyte(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return (u < 0x20 && c != '\t') || u == 0x7F;
}

// feldzeile -> token ":" wert
// Null for a field line of the header or the trailer, else why it is
// none. A line that one reader unfolds into the line before, a name that
// one reader trims or passes over and another does not, a value that one
// reader cuts at a NUL or a CR and another reads on, give two readers of
// the same bytes two ends of the reply: no end is sound.
const char* keine_feldzeile(std::string_view z) {
    if (ohne_rand(z).empty()) return "ungueltige kopfzeile";
    if (ist_ows(z[0])) return "gefaltete kopfzeile";
    size_t i = 0;
    while (i < z.size() && ist_tchar(z[i])) ++i;
    if (i == 0 || i == z.size() || z[i] != ':') return "ungueltige kopfzeile";
    if (std::any_of(z.begin() + i + 1, z.end(), ist_steuerbyte)) return "ungueltige kopfzeile";
    return nullptr;
}

// Each element of a comma-separated value, without its blanks, empty ones
// too: which of them count is the field's own rule.
template <class F> void je_element(std::string_view wert, F&& f) {
    for (size_t von = 0;;) {
        const size_t komma = wert.find(',', von);
        f(ohne_rand(wert.substr(von, komma == std::string_view::npos ? komma : komma - von)));
        if (komma == std::string_view::npos) return;
        von = komma + 1;
    }
}

// The URL as the protocol shows it.
std::string url_anzeige(const std::string& url) {
    return gekuerzt(ohne_zugang(url));
}

} // namespace

// One line from pos: true with its length (without CR LF or LF) and where
// the next one starts; false while its end has not arrived.
bool AntwortRahmen::zeile(const std::string& text, size_t& zeilen_laenge, size_t& naechste) {
    const size_t ab = std::max(pos, gesucht);
    const void* lf =
        ab < text.size() ? std::memchr(text.data() + ab, '\n', text.size() - ab) : nullptr;
    if (!lf) {
        gesucht = text.size();
        return false;
    }
    const size_t ende_z = static_cast<size_t>(static_cast<const char*>(lf) - text.data());
    naechste = ende_z + 1;
    zeilen_laenge = ende_z - pos;
    if (zeilen_laenge > 0 && text[ende_z - 1] == '\r') --zeilen_laenge;
    return true;
}

namespace {

// A length as a header gives it: plain decimal digits that fit.
bool dezimal(std::string_view s, size_t& wert) {
    wert = 0;
    if (s.empty()) return false;
    for (const char c : s)
        if (!ist_ziffer(c) || __builtin_mul_overflow(wert, size_t(10), &wert) ||
            __builtin_add_overflow(wert, size_t(c - '0'), &wert))
            return false;
    return true;
}

} // namespace

void AntwortRahmen::kaputt(const char* warum) {
    stand = Stand::kaputt;
    fehler_text = warum;
}

void AntwortRahmen::kopfzeile(const char* z, size_t n) {
    const std::string_view zeile_z(z, n);
    if (erste_zeile) {
        erste_zeile = false;
        // statuszeile -> "HTTP/1." ziffer " " ziffer ziffer ziffer [" " text]
        // Anything else is no reply whose end could be found.
        const auto ziffer = [&](size_t i) { return ist_ziffer(z[i]); };
        if (n < 12 || zeile_z.substr(0, 7) != "HTTP/1." || !ziffer(7) || z[8] != ' ' ||
            !ziffer(9) || !ziffer(10) || !ziffer(11) || (n > 12 && z[12] != ' '))
            return kaputt("ungueltige statuszeile");
        status = (z[9] - '0') * 100 + (z[10] - '0') * 10 + (z[11] - '0');
        if (status < 100 || status > 599) return kaputt("ungueltige statuszeile");
        // The request asks for no upgrade: what follows a 101 is no HTTP,
        // and nothing but the close could end it.
        if (status == 101) return kaputt("101 ohne upgrade-anfrage");
        http_1_0 = z[7] == '0';
        return;
    }
    if (const char* warum = keine_feldzeile(zeile_z)) return kaputt(warum);
    const size_t doppelpunkt = zeile_z.find(':');
    const std::string_view name = zeile_z.substr(0, doppelpunkt);
    const std::string_view wert = ohne_rand(zeile_z.substr(doppelpunkt + 1));
    if (gleich_ohne_gross(name, "transfer-encoding")) {
        // HTTP/1.0 has no transfer codings: whether such a reply is chunked
        // or ends at its Content-Length or its close is anyone's guess.
        if (http_1_0) return kaputt("transfer-encoding in http/1.0");
        // Its lines make one list, whose empty elements are no coding; only
        // a last coding "chunked" frames the body.
        je_element(wert, [&](std::string_view teil) {
            if (!teil.empty()) chunked = gleich_ohne_gross(teil, "chunked");
        });
        kodiert = true;
    } else if (gleich_ohne_gross(name, "content-length")) {
        // A list of one value repeated is that value; its lines and its
        // elements must all agree.
        je_element(wert, [&](std::string_view teil) {
            size_t laenge = 0;
            if (!dezimal(teil, laenge)) {
                laenge_ungueltig = true;
            } else if (laenge_gesehen && laenge != inhalt_laenge) {
                laenge_widerspruch = true;
            } else {
                laenge_gesehen = true;
                inhalt_laenge = laenge;
            }
        });
    }
}

void AntwortRahmen::kopf_fertig() {
    const int code = status;
    const bool ch = chunked, te = kodiert, gesehen = laenge_gesehen, ungueltig = laenge_ungueltig,
               widerspruch = laenge_widerspruch;
    const size_t l = inhalt_laenge;
    erste_zeile = true;
    http_1_0 = false;
    status = 0;
    chunked = kodiert = laenge_gesehen = laenge_ungueltig = laenge_widerspruch = false;
    inhalt_laenge = 0;
    if (code < 200) return; // the real reply follows
    kopf_ende_bei = pos;
    if (code == 204 || code == 304) {
        stand = Stand::fertig;
        fertig_bei = pos;
    } else if (te && !ch) {
        stand = Stand::ohne_rahmen;
    } else if (ch) {
        // A Transfer-Encoding overrides any Content-Length, valid or not.
        stand = Stand::chunk_zeile;
    } else if (ungueltig) {
        kaputt("ungueltige content-length");
    } else if (widerspruch) {
        kaputt("widerspruechliche content-length");
    } else if (gesehen) {
        stand = Stand::bis_laenge;
        // A length past the end of memory is never reached; the cap on
        // the reply ends it first.
        if (__builtin_add_overflow(pos, l, &fertig_bei)) fertig_bei = offen - 1;
    } else {
        stand = Stand::ohne_rahmen;
    }
}

size_t AntwortRahmen::ende(const std::string& text) {
    for (;;) {
        size_t n = 0, naechste = 0;
        switch (stand) {
        case Stand::kopf:
            if (!zeile(text, n, naechste)) return offen;
            if (n == 0 && erste_zeile) {
                // Empty lines before a status line, as after a 1xx, are
                // no part of any reply.
            } else if (n == 0) {
                pos = naechste;
                kopf_fertig();
                break;
            } else {
                kopfzeile(text.data() + pos, n);
            }
            pos = naechste;
            break;
        case Stand::bis_laenge:
            if (text.size() < fertig_bei) return offen;
            stand = Stand::fertig;
            break;
        case Stand::chunk_zeile: {
            if (!zeile(text, n, naechste)) return offen;
            // A size in hex, then extensions after ';' (blanks before it).
            size_t groesse = 0, i = 0;
            bool zu_gross = false;
            for (; i < n; ++i) {
                const int ziffer = hex_wert(text[pos + i]);
                if (ziffer < 0) break;
                if (groesse > (SIZE_MAX >> 4)) zu_gross = true;
                groesse = groesse * 16 + size_t(ziffer);
            }
            size_t j = i;
            while (j < n && ist_ows(text[pos + j])) ++j;
            if (i == 0 || zu_gross || (j < n && text[pos + j] != ';')) {
                kaputt("ungueltige chunk-groesse");
                return offen;
            }
            pos = naechste;
            rest = groesse;
            stand = groesse ? Stand::chunk_daten : Stand::anhang;
            break;
        }
        case Stand::chunk_daten: {
            const size_t da = std::min(rest, text.size() - pos);
            pos += da;
            rest -= da;
            if (rest) return offen;
            stand = Stand::chunk_zeilenende;
            break;
        }
        case Stand::chunk_zeilenende:
            if (pos >= text.size()) return offen;
            if (text[pos] == '\r') {
                if (pos + 1 >= text.size()) return offen;
                if (text[pos + 1] == '\n') ++pos;
            }
            if (text[pos] != '\n') {
                kaputt("kein zeilenende nach chunk-daten");
                return offen;
            }
            ++pos;
            gesucht = pos;
            stand = Stand::chunk_zeile;
            break;
        case Stand::anhang:
            if (!zeile(text, n, naechste)) return offen;
            if (n > 0) {
                // Trailer fields frame nothing, but a line that is none
                // could be where another reader's reply ends.
                if (const char* warum = keine_feldzeile(std::string_view(text).substr(pos, n))) {
                    kaputt(warum);
                    return offen;
                }
            }
            pos = naechste;
            if (n == 0) {
                stand = Stand::fertig;
                fertig_bei = pos;
            }
            break;
        case Stand::fertig:
            return fertig_bei;
        case Stand::ohne_rahmen:
        case Stand::kaputt:
            return offen;
        }
    }
}

void https_test_port(uint16_t port) {
    ziel_port = port ? port : https_port;
}

void https_test_zeitlimits(int v_ms, int l_ms, int g_ms) {
    verbinden_ms = v_ms > 0 && v_ms < verbinden_max_ms ? v_ms : verbinden_max_ms;
    lesen_ms = l_ms > 0 && l_ms < lesen_max_ms ? l_ms : lesen_max_ms;
    gesamt_ms = g_ms > 0 && g_ms < gesamt_max_ms ? g_ms : gesamt_max_ms;
}

int32_t https_get(const std::string& url, std::string& reply, std::ostream& log) {
    // Connect, handshake and reply together: a server trickling one byte
    // at a time resets the idle time-out but not this.
    const Frist frist{std::chrono::steady_clock::now() + std::chrono::milliseconds(gesamt_ms),
                      lesen_ms};
    const size_t schnitt = url.find('/');
    const std::string host = url.substr(0, schnitt);
    const std::string site = schnitt == std::string::npos ? std::string() : url.substr(schnitt + 1);
    const std::string gezeigt = ohne_zugang(url);
    const size_t gezeigt_schnitt = gezeigt.find('/');
    const std::string host_gezeigt = gekuerzt(gezeigt.substr(0, gezeigt_schnitt));
    std::cout << "host: " << host_gezeigt << "\n"
              << "site: "
              << (gezeigt_schnitt == std::string::npos
                      ? std::string()
                      : gekuerzt(gezeigt.substr(gezeigt_schnitt + 1)))
              << "\n"
              << std::flush;

    // Blanks, control bytes and DEL would let the URL end the request line
    // early, add header lines or a second request.
    for (size_t i = 0; i < url.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(url[i]);
        if (c < 0x21 || c == 0x7F) {
            log << "error bei url: unzulaessiges zeichen " << hex_code(c) << " an stelle " << i
                << "\n";
            return 1;
        }
    }
    // A name in another script goes on the wire as its xn-- form, which
    // the user has to write: sent raw it would reach the resolver, the
    // Host line and SNI as bytes no server expects.
    for (size_t i = 0; i < host.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(host[i]);
        if (c >= 0x80) {
            log << "error bei url: nicht-ascii-zeichen " << hex_code(c) << " im host an stelle "
                << i << "\n";
            return 1;
        }
    }
    const std::string anfrage =
        "GET /" + site + " HTTP/1.1\r\nHost: " + host + "\r\nconnection: close\r\n\r\n";
    // A trailing dot only marks the name as complete; certificates and SNI
    // carry it without.
    std::string name = host;
    if (name.size() > 1 && name.back() == '.') name.pop_back();

    TcpSocket s;
    if (!s.oeffnen()) {
        log << "Error bei creating socket\n";
        return 1;
    }
    uint32_t adresse = 0;
    switch (ipv4_aufloesen(name, adresse, frist.ende)) {
    case Aufloesung::ok:
        break;
    case Aufloesung::frist_um:
        return frist_um(log);
    case Aufloesung::unbekannt:
    case Aufloesung::fehler:
        log << "error bei gethostbyname: " << host_gezeigt << "\n";
        return 1;
    }
    int fehler_nr = 0;
    const Verbindung verbunden =
        tcp_verbinden(s, adresse, ziel_port, verbinden_ms, frist, fehler_nr);
    if (verbunden == Verbindung::frist_um) return frist_um(log);
    if (verbunden != Verbindung::ok) return verbindungsfehler(log, verbunden, fehler_nr);

    const std::string ladefehler = tls_ladefehler();
    if (!ladefehler.empty()) {
        log << "src/osra" << 5393 << " tls-bibliothek fehlt: " << ladefehler << "\n";
        return tls_fehler("Error SSL_new(ctx)\n");
    }
    TlsKontext kontext = tls_kontext();
    if (!kontext) return tls_fehler("Error SSL_new(ctx)\n");
    TlsVerbindung ssl = tls_verbindung(kontext.get(), name);
    if (!ssl) return tls_fehler("Error SSL_new(ctx)\n");

    SigpipeSperre sigpipe_sperre;
    std::string grund;
    TlsStand stand = tls_handshake(ssl.get(), s, frist, grund);
    if (stand != TlsStand::ok) {
        schritt_fehler(log, stand, 5389, " tls-handshake fehlgeschlagen: ", grund);
        return stand == TlsStand::frist_um ? 1 : tls_fehler("Error SSL_connect(ssl)\n");
    }
    stand = tls_schreiben(ssl.get(), s, anfrage, frist, grund);
    if (stand != TlsStand::ok)
        return schritt_fehler(log, stand, 5390, " anfrage nicht gesendet: ", grund);

    // One byte past the cap is asked for, so that the note on a cut reply
    // is only given where there really was more.
    std::string gesammelt;
    AntwortRahmen rahmen;
    char happen[lese_happen];
    for (;;) {
        // A reply complete by its framing is all there is: a server that
        // keeps the connection open must not keep the program waiting.
        const size_t ende = rahmen.ende(gesammelt);
        if (ende <= antwort_max) {
            gesammelt.resize(ende);
            break;
        }
        // Broken framing never ends: waiting for more would only wait.
        if (rahmen.fehler())
            return schritt_fehler(log, TlsStand::fehler, 5391, unvollstaendig,
                                  rahmen.fehler() + nach_bytes(gesammelt.size()));
        if (gesammelt.size() > antwort_max) {
            // One byte is read past the cap, so a header may have ended
            // there: cut to the cap, it would lack its last line feed.
            if (rahmen.kopf_ende() > antwort_max)
                return schritt_fehler(log, TlsStand::fehler, 5391, unvollstaendig,
                                      "kopf nach " + std::to_string(antwort_max) +
                                          " bytes nicht beendet");
            // The rest is not read at all: a server that never stops
            // sending must not keep the program here.
            gesammelt.resize(antwort_max);
            log << "src/osra" << 5388 << " Antwort auf " << antwort_max
                << " Bytes begrenzt, der Rest wird nicht gelesen\n";
            break;
        }
        const int wunsch =
            static_cast<int>(std::min<size_t>(antwort_max + 1 - gesammelt.size(), lese_happen));
        int n = 0;
        stand = tls_lesen(ssl.get(), s, happen, wunsch, n, frist, grund);
        if (stand == TlsStand::ok) {
            gesammelt.append(happen, static_cast<size_t>(n));
            continue;
        }
        // A reply is whole by its framing alone; only one without framing
        // ends with the connection, and then only with close_notify, as a
        // plain TCP close can come from anyone on the path. Any other end
        // hands back nothing that could pass for the whole reply.
        if (stand == TlsStand::ende && rahmen.bis_zum_schluss()) break;
        if (stand == TlsStand::ende) grund = "close_notify vor dem ende der antwort";
        if (stand == TlsStand::ende || stand == TlsStand::abgebrochen || stand == TlsStand::fehler)
            grund += nach_bytes(gesammelt.size());
        return schritt_fehler(log, stand, 5391, unvollstaendig, grund);
    }
    reply.swap(gesammelt);
    return 0;
}

namespace wort {

namespace {

int32_t geturl(Lauf& ip, Term* larg, Term* rarg, Term* result) {
    Term url;
    if (ip.wert(rarg, &url) != 0) return meldung(ip.protokoll, "src/osra", 5378, "\n");
    if (url.term_typ != TEXT) return meldung(ip.protokoll, "src/osra", 5380, " geturl fehler\n");
    if (larg) {
        if (larg->term_typ != VARIABLE)
            return meldung(ip.protokoll, "src/osra", 5385, " geturl links keine variable\n");
        Var* v = ip.var_von(larg->lokal, larg->izahl);
        if (!v) return 1;
        v->text.clear();
        if (https_get(url.text, v->text, *ip.protokoll) != 0) {
            *ip.protokoll << "src/osra" << 5387 << " geturl fehler '" << url_anzeige(url.text)
                          << "'\n";
            return 1;
        }
        v->als_text();
        ergebnis_null(result);
        return 0;
    }
    result->leeren();
    if (https_get(url.text, result->text, *ip.protokoll) != 0) {
        *ip.protokoll << "src/osra" << 5396 << " geturl fehler'" << url_anzeige(url.text) << "'\n";
        return 1;
    }
    ergebnis_an_ort(result, TEXT);
    return 0;
}

int32_t ageturl(Lauf& ip, Term* larg, Term* rarg, Term* result) {
    Term url;
    if (ip.wert(rarg, &url) != 0)
        return meldung(ip.protokoll, "src/osra", 5449, " operanden fehlen bei ageturl \n");
    if (url.term_typ != TEXT)
        return meldung(ip.protokoll, "src/osra", 5451, " operanden fehlen bei ageturl \n");
    std::string antwort;
    if (https_get(url.text, antwort, *ip.protokoll) != 0)
        return meldung(ip.protokoll, "src/osra", 5454, " geturl fehler\n");
    if (larg->term_typ != VARIABLE)
        return meldung(ip.protokoll, "src/osra", 5455, " ageturl links keine variable\n");
    Var* v = ip.var_von(larg->lokal, larg->izahl);
    if (!v) return 1;
    const size_t zeilen = in_zeilen(antwort, als_svektor(*v));
    result->leeren();
    ergebnis_izahl(result, static_cast<int64_t>(zeilen));
    return 0;
}

} // namespace

WortGruppe woerter_https() {
    // clang-format off
    static constexpr WortZeile zeilen[] = {
        // --- HTTPS
        {"geturl", &geturl, 0, 9, mit_rechts(5377, " geturl benoetigt 1 rechtes textargument !!!\n")},
        {"ageturl", &ageturl, 0, 9, beide(5446, " operanden fehlen bei ageturl \n")},
    };
    // clang-format on
    return {zeilen, std::size(zeilen)};
}

} // namespace wort
