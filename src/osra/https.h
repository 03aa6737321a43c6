// The HTTPS fetch behind Ostrivo's geturl and ageturl ("src/osra"): one GET
// over TLS to port 443, the peer verified against the system's trusted roots
// and matched to the host, the reply handed back as the server sent it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>

// The URL is a host, optionally '/' and a path (no scheme, no port). 0 with
// the whole reply (status line, headers, body; at most 1,000,000 bytes) in
// reply; non-zero after its message, reply then unchanged.
int32_t https_get(const std::string& url, std::string& reply, std::ostream& log);

// Where a reply ends by its own framing, judged as it arrives: after the
// header of a status without a body, at its Content-Length, or after the
// last chunk and its trailer; interim 1xx replies come before the real one,
// and empty lines before a status line are passed over. A header or trailer
// that two readers could frame two ways (a folded line, a line that is no
// token, colon and value, a value with a control byte other than HTAB,
// Transfer-Encoding in HTTP/1.0), a status line that is not HTTP/1.x with
// a status of 100 to 599, and a 101 nobody asked for are broken framing.
class AntwortRahmen {
public:
    static constexpr size_t offen = SIZE_MAX;
    // text is the reply so far, each call the same bytes or more of them.
    // Its length once the framing shows it complete; offen while it does
    // not, for good when it has no framing (only a close ends it) or when
    // the framing is broken (fehler says how).
    size_t ende(const std::string& text);
    // Why the reply can never be whole; null while it still can.
    const char* fehler() const { return fehler_text; }
    // The header of the real reply ended without framing for its body.
    bool bis_zum_schluss() const { return stand == Stand::ohne_rahmen; }
    // Where the real reply's header ended; offen while it has not.
    size_t kopf_ende() const { return kopf_ende_bei; }

private:
    enum class Stand {
        kopf,
        bis_laenge,
        chunk_zeile,
        chunk_daten,
        chunk_zeilenende,
        anhang,
        fertig,
        ohne_rahmen,
        kaputt
    };
    bool zeile(const std::string& text, size_t& zeilen_laenge, size_t& naechste);
    void kopfzeile(const char* z, size_t n);
    void kopf_fertig();
    void kaputt(const char* warum);

    Stand stand = Stand::kopf;
    size_t pos = 0;     // the bytes before pos are judged
    size_t gesucht = 0; // no line end between pos and here
    size_t rest = 0;    // of the current chunk's data
    size_t fertig_bei = offen;
    size_t kopf_ende_bei = offen;
    const char* fehler_text = nullptr;
    // Of the header being read.
    bool erste_zeile = true;
    bool http_1_0 = false;
    int status = 0;
    bool chunked = false, kodiert = false;
    bool laenge_gesehen = false, laenge_ungueltig = false, laenge_widerspruch = false;
    size_t inhalt_laenge = 0;
};

// For tests only: a loopback server where port 443 cannot be bound, and
// time-outs shorter than the real ones (10 s to connect, 30 s without data,
// 120 s for the whole fetch). Longer or non-positive values give back the
// real ones, port 0 gives 443.
void https_test_port(uint16_t port);
void https_test_zeitlimits(int verbinden_ms, int lesen_ms, int gesamt_ms = 0);
