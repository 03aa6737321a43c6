// Resynchronisation of two sequences after a difference, shared by the line
// comparison RECVGL and the word comparison WORTVGL: items are read in step
// into two look-ahead windows until an item of one side turns up again on the
// other. What was read beyond the meeting point is served again from memory,
// so the files are neither asked for positions nor seeked.
#pragma once

#include "eigene_datei.h"
#include "parameter.h"
#include "platform/dateisystem.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct VglEintrag {
    std::string text;
    int64_t pos = 0;         // file position at which the item begins
    bool zeilenende = false; // a word that ends its line (WORTVGL)
};

// A window keeps its strings from one difference to the next, so refilling
// it reuses their storage.
// Its slots never move, so a reference to one stays valid.
class VglFenster {
public:
    static constexpr size_t MAX = 100;
    VglFenster() : e(MAX) {}
    void leeren() { n = 0; }
    size_t size() const { return n; }
    VglEintrag& operator[](size_t i) { return e[i]; }
    // Slot for the next item (the window must not be full); zaehlt() takes
    // it into the window.
    VglEintrag& frei() { return e[n]; }
    void zaehlt() { ++n; }

private:
    std::vector<VglEintrag> e;
    size_t n = 0;
};

// One side of a comparison: items given back after a resynchronisation
// come first, then the file.
template <class Lies> class VglQuelle {
public:
    explicit VglQuelle(Lies lies) : lies(lies) {}

    bool naechstes(VglEintrag& e) {
        if (pos == vorrat.size()) return lies(e);
        std::swap(e, vorrat[pos++]);
        if (pos == vorrat.size()) {
            vorrat.clear();
            pos = 0;
        }
        return true;
    }

    // The window's items from index ab on are read again, before anything
    // given back earlier and not yet read.
    void zurueck(VglFenster& f, size_t ab) {
        std::vector<VglEintrag> neu;
        for (size_t i = ab; i < f.size(); ++i) neu.push_back(std::move(f[i]));
        for (size_t i = pos; i < vorrat.size(); ++i) neu.push_back(std::move(vorrat[i]));
        vorrat.swap(neu);
        pos = 0;
    }

private:
    Lies lies;
    std::vector<VglEintrag> vorrat;
    size_t pos = 0;
};

enum class Sync { gefunden, ende, kein_sync };

// a and b hold the two differing items at index 0. lies_a and lies_b fill an
// item and return false at the end of their file. gefunden: ia and ib are the
// synchronising items. ende: a file ended first; every item read is in the
// windows. kein_sync: both windows are full without a match.
template <class LiesA, class LiesB>
Sync synchronisieren(VglFenster& a, VglFenster& b, LiesA&& lies_a, LiesB&& lies_b, size_t& ia,
                     size_t& ib) {
    bool ende_a = false, ende_b = false;
    for (;;) {
        bool neu_a = false, neu_b = false;
        if (!ende_a && a.size() < VglFenster::MAX) {
            if (lies_a(a.frei())) {
                a.zaehlt();
                neu_a = true;
            } else {
                ende_a = true;
            }
        }
        if (!ende_b && b.size() < VglFenster::MAX) {
            if (lies_b(b.frei())) {
                b.zaehlt();
                neu_b = true;
            } else {
                ende_b = true;
            }
        }
        if (neu_a) {
            const std::string& t = a[a.size() - 1].text;
            for (size_t j = 0; j < b.size(); ++j) {
                if (b[j].text == t) {
                    ia = a.size() - 1;
                    ib = j;
                    return Sync::gefunden;
                }
            }
        }
        if (neu_b) {
            const std::string& t = b[b.size() - 1].text;
            for (size_t i = 0; i < a.size(); ++i) {
                if (a[i].text == t) {
                    ia = i;
                    ib = b.size() - 1;
                    return Sync::gefunden;
                }
            }
        }
        if (!neu_a && !neu_b) return (ende_a || ende_b) ? Sync::ende : Sync::kein_sync;
    }
}

// The comparing tools need the input, some output and the second file; the
// second file opened for reading, or null after the message. It is closed
// however the tool ends, also when the memory runs out half-way.
inline EigeneDatei vgl_zweite_datei(Parameter& p) {
    if (!p.ein || (!p.aus && !p.aus_stream)) {
        *p.protokoll << "FEHLER !!!\n";
        return nullptr;
    }
    if (!p.zweite_datei) {
        *p.protokoll << "zweite datei fehlt\n";
        return nullptr;
    }
    EigeneDatei zweite(zum_lesen_oeffnen(p.zweite_datei, false));
    if (!zweite) *p.protokoll << "zweite datei open fehler\n";
    return zweite;
}
