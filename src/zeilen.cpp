// The line copy and the line comparison RECVGL. RECVGL walks both files in
// step and, at a difference, looks ahead in both until they meet again; the
// meeting lines then compare equal.
#include "zeilen.h"

#include "blockausgabe.h"
#include "meldung.h"
#include "quelle.h"
#include "speicherwache.h"
#include "vergleich.h"

#include <istream>
#include <string>

namespace {

const char* const LABEL = "src\\zeilen";

bool zeile_lesen(Quelle& q, VglEintrag& e) {
    return q.zeile(e.text) == Quelle::GELESEN;
}

void schreiben(BlockAusgabe& aus, const char* marke, const std::string& zeile) {
    aus.anhaengen(marke, 2);
    aus.anhaengen(zeile);
}

} // namespace

int zeilen_kopieren(Parameter& p) try {
    if ((!p.ein && !p.ein_stream) || (!p.aus && !p.aus_stream)) {
        *p.protokoll << "FEHLER !!!\n";
        return 1;
    }
    int64_t anzahl = 0;
    {
        BlockAusgabe aus(p.aus, p.aus_stream);
        std::string zeile;
        Quelle ein;
        ein.setzen(p.ein, p.ein_stream);
        ein.an_ausgabe_binden(aus);
        // The typed text is copied as it was typed, CR and all.
        if (!p.ein) ein.cr_regel(Quelle::Cr::BLEIBT);
        while (ein.zeile(zeile) == Quelle::GELESEN) {
            aus.anhaengen(zeile);
            ++anzahl;
        }
        if (ein.fehler()) return meldung(p.protokoll, LABEL, 40, " Lesefehler Eingabe\n");
        if (!aus.abschluss()) return meldung(p.protokoll, LABEL, 42, " Schreibfehler Ausgabe\n");
    }
    *p.protokoll << anzahl << " Zeilen kopiert\n";
    return 0;
} catch (...) {
    return speicher_meldung(p.protokoll, LABEL, 44, " malloc fehler\n");
}

int recvgl(Parameter& p) try {
    EigeneDatei zweite = vgl_zweite_datei(p);
    if (!zweite) return 1;

    int status = 0, io = 0;
    int64_t gleich = 0;
    {
        BlockAusgabe aus(p.aus, p.aus_stream);
        Quelle ein(p.ein), zwei(zweite.get());
        ein.an_ausgabe_binden(aus);
        zwei.an_ausgabe_binden(aus);
        VglQuelle qa([&ein](VglEintrag& e) { return zeile_lesen(ein, e); });
        VglQuelle qb([&zwei](VglEintrag& e) { return zeile_lesen(zwei, e); });
        auto lies_a = [&](VglEintrag& e) { return qa.naechstes(e); };
        auto lies_b = [&](VglEintrag& e) { return qb.naechstes(e); };
        VglFenster fa, fb;
        fa.leeren();
        fb.leeren();
        VglEintrag& a = fa.frei();
        VglEintrag& b = fb.frei();
        bool ok_a = lies_a(a), ok_b = lies_b(b);
        while (ok_a && ok_b) {
            if (a.text == b.text) {
                schreiben(aus, "= ", a.text);
                ++gleich;
                ok_a = lies_a(a);
                ok_b = lies_b(b);
                continue;
            }
            // The differing lines are entry 0 of the windows.
            fa.zaehlt();
            fb.zaehlt();
            size_t ia = 0, ib = 0;
            Sync s = synchronisieren(fa, fb, lies_a, lies_b, ia, ib);
            if (s == Sync::kein_sync) {
                *p.protokoll << "kein sync\n";
                status = 1;
                ok_a = ok_b = false;
                break;
            }
            if (s == Sync::ende) ia = fa.size(), ib = fb.size();
            for (size_t i = 0; i < ia; ++i) schreiben(aus, "- ", fa[i].text);
            for (size_t i = 0; i < ib; ++i) schreiben(aus, "+ ", fb[i].text);
            if (s == Sync::gefunden) {
                qa.zurueck(fa, ia);
                qb.zurueck(fb, ib);
            }
            fa.leeren();
            fb.leeren();
            ok_a = lies_a(a);
            ok_b = lies_b(b);
        }
        for (; ok_a; ok_a = lies_a(a)) schreiben(aus, "- ", a.text);
        for (; ok_b; ok_b = lies_b(b)) schreiben(aus, "+ ", b.text);
        if (ein.fehler() || zwei.fehler())
            io = meldung(p.protokoll, LABEL, 60, " Lesefehler Eingabe\n");
        else if (!aus.abschluss())
            io = meldung(p.protokoll, LABEL, 62, " Schreibfehler Ausgabe\n");
    }
    zweite.reset();
    if (io) return io;
    *p.protokoll << "gleiche_anz " << gleich << "\n";
    return status;
} catch (...) {
    return speicher_meldung(p.protokoll, LABEL, 64, " malloc fehler\n");
}
