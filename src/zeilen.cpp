// The line copy and the line comparison RECVGL. RECVGL walks both files in
// step and, at a difference, looks ahead in both until they meet again; the
// meeting lines then compare equal.
#include "modulschema.h"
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

// RECVGL's listing: each line behind its mark, "= " for a line both files
// have, "- " for one of the input alone, "+ " for one of the second file.
struct ZeilenSicht {
    static constexpr bool rest_zur_seite = false;
    BlockAusgabe& aus;

    void gleich(const VglEintrag& e) { zeile(e, "= "); }
    void nur_a(const VglEintrag& e) { zeile(e, "- "); }
    void nur_b(const VglEintrag& e) { zeile(e, "+ "); }
    void zu() {}

private:
    void zeile(const VglEintrag& e, const char* marke) {
        aus.anhaengen(marke, 2);
        aus.anhaengen(e.text);
    }
};

} // namespace

int zeilen_kopieren(Parameter& p) try {
    const Modulschema schema(p);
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
    const Modulschema schema(p);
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
        ZeilenSicht sicht{aus};
        if (!vergleichen(qa, qb, sicht, gleich)) {
            *p.protokoll << "kein sync\n";
            status = 1;
        }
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
