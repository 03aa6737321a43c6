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

// The comparison of both files in step, resynchronising after each
// difference. The tool shows the items through sicht: gleich(e) an item
// both files have, nur_a(e) and nur_b(e) an item of one file alone, and
// zu() after the items of one side at a difference. When a file ends
// during a search, Sicht::rest_zur_seite says whether the rest of the file
// that goes on follows its own side's window (WORTVGL, whose sides are
// groups) or comes after both windows (RECVGL). gleich counts the equal
// items. False when the windows filled without a meeting point.
template <class Sicht, class LiesA, class LiesB>
bool vergleichen(VglQuelle<LiesA>& qa, VglQuelle<LiesB>& qb, Sicht& sicht, int64_t& gleich) {
    auto lies_a = [&](VglEintrag& e) { return qa.naechstes(e); };
    auto lies_b = [&](VglEintrag& e) { return qb.naechstes(e); };
    VglFenster fa, fb;
    VglEintrag& a = fa.frei();
    VglEintrag& b = fb.frei();
    bool ok_a = lies_a(a), ok_b = lies_b(b);
    while (ok_a && ok_b) {
        if (a.text == b.text) {
            sicht.gleich(a);
            ++gleich;
            ok_a = lies_a(a);
            ok_b = lies_b(b);
            continue;
        }
        // The differing items are entry 0 of the windows.
        fa.zaehlt();
        fb.zaehlt();
        size_t ia = 0, ib = 0;
        const Sync s = synchronisieren(fa, fb, lies_a, lies_b, ia, ib);
        if (s == Sync::kein_sync) return false;
        if (s == Sync::ende) {
            ia = fa.size();
            ib = fb.size();
        }
        const bool mit_rest = s == Sync::ende && Sicht::rest_zur_seite;
        auto seite = [&](VglFenster& f, size_t n, VglEintrag& e, auto& lies, bool& ok,
                         auto zeigen) {
            for (size_t i = 0; i < n; ++i) zeigen(f[i]);
            if (mit_rest) {
                f.leeren();
                for (ok = lies(e); ok; ok = lies(e)) zeigen(e);
            }
            sicht.zu();
        };
        seite(fa, ia, a, lies_a, ok_a, [&](const VglEintrag& e) { sicht.nur_a(e); });
        seite(fb, ib, b, lies_b, ok_b, [&](const VglEintrag& e) { sicht.nur_b(e); });
        if (mit_rest) break;
        if (s == Sync::gefunden) {
            qa.zurueck(fa, ia);
            qb.zurueck(fb, ib);
        }
        fa.leeren();
        fb.leeren();
        ok_a = lies_a(a);
        ok_b = lies_b(b);
    }
    for (; ok_a; ok_a = lies_a(a)) sicht.nur_a(a);
    sicht.zu();
    for (; ok_b; ok_b = lies_b(b)) sicht.nur_b(b);
    sicht.zu();
    return true;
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
