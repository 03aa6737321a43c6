// Environment, clock, shell and file times ("src/osra"): getenv, putenv,
// clock, system, sommer, and jetzt behind datum without operands. The
// process and the file system are reached through src/platform only.
#include "osra/wort.h"
#include "osra/kern.h"
#include "osra/uhrquelle.h"
#include "osra/wortliste.h"
#include "platform/dateisystem.h"
#include "platform/prozess.h"

#include <cstdio>
#include <iterator>
#include <ostream>
#include <vector>

namespace {

// Shifts the modification time of every regular file below pfad. Links are
// neither followed nor changed, so the walk stays inside the tree and a link
// loop cannot recurse. Subdirectories are walked after the listing is
// closed, so a deep tree holds one open listing at a time.
void sommer_rek(std::string& pfad, int32_t verschiebung, int64_t& zaehler) {
    std::vector<std::string> unter;
    {
        Verzeichnisliste liste;
        if (!liste.oeffnen(pfad)) return;
        const size_t basis = pfad.size();
        std::string name;
        while (liste.naechster(name)) {
            if (name == "." || name == "..") continue;
            pfad.resize(basis);
            pfad += '/';
            pfad += name;
            DateiStatus s = status_lesen(pfad, false);
            if (s.art == ART_DATEI) {
                int64_t neu;
                if (!__builtin_add_overflow(s.mtime_s, int64_t{verschiebung}, &neu))
                    mtime_setzen(pfad, neu, s.mtime_ns);
                ++zaehler;
            } else if (s.art == ART_VERZEICHNIS) {
                unter.push_back(name);
            }
        }
        pfad.resize(basis);
    }
    const size_t basis = pfad.size();
    for (const std::string& name : unter) {
        pfad += '/';
        pfad += name;
        sommer_rek(pfad, verschiebung, zaehler);
        pfad.resize(basis);
    }
}

} // namespace

namespace wort {

namespace {

int32_t umgebung_holen(Lauf& ip, Term* larg, Term* rarg, Term* result) {
    Term name;
    if (ip.wert(rarg, &name) != 0) return meldung(ip.protokoll, "src/osra", 5568, "\n");
    if (name.term_typ != TEXT)
        return meldung(ip.protokoll, "src/osra", 5570, " getenv rechtsarg muss text sein\n");
    std::string wert_text = umgebung_lesen(name.text);
    if (!larg) {
        result->leeren();
        ergebnis_text(result, std::move(wert_text));
        return 0;
    }
    if (larg->term_typ != VARIABLE)
        return meldung(ip.protokoll, "src/osra", 5571, " getenv linksarg muss variable sein\n");
    Var* v = ip.var_von(larg->lokal, larg->izahl);
    if (!v) return 1;
    v->als_text() = std::move(wert_text);
    ergebnis_null(result);
    return 0;
}

int32_t umgebung_eintragen(Lauf& ip, Term*, Term* rarg, Term* result) {
    Term t;
    if (ip.wert(rarg, &t) != 0) return meldung(ip.protokoll, "src/osra", 5596, "\n");
    if (t.term_typ != TEXT) return meldung(ip.protokoll, "src/osra", 5598, " putenv fehler\n");
    umgebung_setzen(t.text);
    ergebnis_null(result);
    return 0;
}

int32_t prozessuhr(Lauf& ip, Term*, Term*, Term* result) {
    result->leeren();
    ip.uhr_gelesen = true;
    ergebnis_fzahl(result, cpuzeit_sekunden(ms_seit_prozessstart()));
    return 0;
}

int32_t befehl_ausfuehren(Lauf& ip, Term*, Term* rarg, Term* result) {
    Term befehl;
    if (ip.wert(rarg, &befehl) != 0) return meldung(ip.protokoll, "src/osra", 5761, "\n");
    if (befehl.term_typ != TEXT)
        return meldung(ip.protokoll, "src/osra", 5763,
                       " up system benoetigt 1 rechtes textargument !!!\n");
    // The command's output must follow what the program wrote before it,
    // and a command that reads the output file finds it there. A failed
    // write stays remembered for the end of the run.
    ip.senke_leeren();
    int status = shell_ausfuehren(befehl.text);
    result->leeren();
    ergebnis_izahl(result, status);
    return 0;
}

} // namespace

int32_t jetzt(Lauf& ip, Term*, Term*, Term* result) {
    std::tm tm{};
    ip.uhr_gelesen = true;
    ortszeit_lesen(tm);
    char buf[96];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    result->leeren();
    ergebnis_text(result, buf);
    return 0;
}

namespace {

int32_t sommer(Lauf& ip, Term* larg, Term* rarg, Term* result) {
    if (!ip.systemschritt_ok()) return 1;
    std::string verzeichnis;
    int64_t verschiebung = 0;
    if (larg) {
        Term l, r;
        if (ip.wert(larg, &l) != 0 || l.term_typ != IZAHL)
            return meldung(ip.protokoll, "src/osra", 7750, " sommer braucht liarg\n");
        if (ip.wert(rarg, &r) != 0 || r.term_typ != TEXT)
            return meldung(ip.protokoll, "src/osra", 7755, " sommer braucht rearg\n");
        verschiebung = l.izahl;
        verzeichnis = r.text.c_str();
    } else {
        Term r;
        if (ip.wert(rarg, &r) != 0 || r.term_typ != TERMLIST || !r.termlist() ||
            r.termlist()->size() != 2)
            return meldung(ip.protokoll, "src/osra", 7761, " sommer arg fehler\n");
        TermListe& liste = *r.termlist();
        Term a, b;
        if (ip.wert(&liste[0], &a) != 0 || a.term_typ != TEXT)
            return meldung(ip.protokoll, "src/osra", 7765, " sommer arg fehler\n");
        if (ip.wert(&liste[1], &b) != 0 || b.term_typ != IZAHL)
            return meldung(ip.protokoll, "src/osra", 7769, " sommer arg fehler\n");
        verzeichnis = a.text.c_str();
        verschiebung = b.izahl;
    }
    int64_t zaehler = 0;
    sommer_rek(verzeichnis,
               static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(verschiebung))),
               zaehler);
    result->leeren();
    ergebnis_izahl(result, zaehler);
    return 0;
}

} // namespace

WortGruppe woerter_umgebung() {
    // clang-format off
    static constexpr WortZeile zeilen[] = {
        // --- environment, clock, shell, file times
        {"getenv", &umgebung_holen, 0, 9, mit_rechts(5567, " getenv benoetigt 1 rechtes textargument !!!\n")},
        {"putenv", &umgebung_eintragen, 0, 9, nur_rechts(5595, " putenv benoetigt 1 rechtes textargument !!!\n")},
        {"clock", &prozessuhr, 0, 9, keine(5751, " clock benoetigt keine argumente !!!\n")},
        {"system", &befehl_ausfuehren, 0, 9, nur_rechts(5760, " up system benoetigt 1 rechtes textargument !!!\n")},
        {"sommer", &sommer, 0, 9, mit_rechts(7744, " sommer rarg fehlt\n")},
    };
    // clang-format on
    return {zeilen, std::size(zeilen)};
}

} // namespace wort
