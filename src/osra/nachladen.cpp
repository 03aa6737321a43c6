// Record reload words ("src/osra"): Nl and nldat open a data file with its
// sorted index behind a handle; nl fetches the record of a key into TA.
#include "nl.h"
#include "osra/wort.h"
#include "osra/kern.h"
#include "osra/wortliste.h"

#include <iterator>
#include <utility>
#include <ostream>

namespace {

// The reload file as a handle: shared by the variables that hold it and
// closed when the last one lets go.
struct NlHandle final : Handle {
    Nachladedatei datei;
};

} // namespace

namespace wort {

namespace {

int32_t nl_oeffnen(Lauf& ip, const std::string& data, const std::string& index, Term* result,
                   long nr, const char* wort, long nr_ausgabe) {
    if (!ip.systemschritt_ok()) return 1;
    // The opener refuses an output of the run. The data file is mapped: only
    // a regular file has the size that goes by.
    EigeneDatei d, i;
    if (ip.lesen_oeffnen(data, true, wort, nr_ausgabe, d) != 0) return 1;
    if (d && ip.lesen_oeffnen(index, false, wort, nr_ausgabe, i) != 0) return 1;
    // Read from for the rest of the run: no word may write over them.
    ip.gelesen.merken(d.get());
    ip.gelesen.merken(i.get());
    auto h = std::make_shared<NlHandle>();
    if (h->datei.open(std::move(d), std::move(i), data, index, *ip.protokoll) != 0)
        return meldung(ip.protokoll, "src/osra", nr, "open fehler\n");
    result->leeren();
    ergebnis_obj(result, NLHANDLE, std::move(h));
    return 0;
}

int32_t nldat(Lauf& ip, Term* larg, Term* rarg, Term* result) {
    Term data, index;
    if (ip.wert(larg, &data) != 0) return meldung(ip.protokoll, "src/osra", 5798, "\n");
    if (ip.wert(rarg, &index) != 0) return meldung(ip.protokoll, "src/osra", 5799, "\n");
    if (data.term_typ != TEXT || index.term_typ != TEXT)
        return meldung(ip.protokoll, "src/osra", 5801, " operanden fehlen bei nldat_init \n");
    return nl_oeffnen(ip, data.text, index.text, result, 5804, " nldat", 5805);
}

int32_t Nl(Lauf& ip, Term*, Term* rarg, Term* result) {
    Term liste;
    if (ip.wert(rarg, &liste) != 0) return meldung(ip.protokoll, "src/osra", 5772, "\n");
    if (liste.term_typ != TERMLIST || !liste.termlist() || liste.termlist()->size() != 2)
        return meldung(ip.protokoll, "src/osra", 5774, " operanden fehlen bei nldat_init \n");
    Term data, index;
    if (ip.wert(&(*liste.termlist())[0], &data) != 0)
        return meldung(ip.protokoll, "src/osra", 5781, "\n");
    if (ip.wert(&(*liste.termlist())[1], &index) != 0)
        return meldung(ip.protokoll, "src/osra", 5787, "\n");
    // A value that is no text names no file: opening it fails.
    return nl_oeffnen(ip, data.term_typ == TEXT ? data.text : std::string(),
                      index.term_typ == TEXT ? index.text : std::string(), result, 5790, " Nl",
                      5791);
}

int32_t nl(Lauf& ip, Term* larg, Term* rarg, Term* result) {
    if (rarg && rarg->term_typ == TERMLIST) {
        if (!rarg->termlist() || rarg->termlist()->size() != 2)
            return meldung(ip.protokoll, "src/osra", 5839,
                           " nachladen benoetigt arglist rechts operanden !!!\n");
        return meldung(ip.protokoll, "src/osra", 5843, " Operanden fehler bei nachladen \n");
    }
    if (!larg || !rarg)
        return meldung(ip.protokoll, "src/osra", 5818, " nachladen benoetigt zwei operanden !!!\n");
    Term h, key;
    if (ip.wert(larg, &h) != 0) return meldung(ip.protokoll, "src/osra", 5819, "\n");
    if (ip.wert(rarg, &key) != 0) return meldung(ip.protokoll, "src/osra", 5820, "\n");
    if (h.term_typ != NLHANDLE || !h.obj)
        return meldung(ip.protokoll, "src/osra", 5822, " Operanden fehler bei nachladen \n");
    if (key.term_typ != TEXT)
        return meldung(ip.protokoll, "src/osra", 5824, " Operanden fehler bei nachladen \n");
    Var& ta = ip.var_vordefiniert(VD_TA);
    static_cast<NlHandle*>(h.obj.get())->datei.lookup(key.text, ta.als_text(), *ip.protokoll);
    result->leeren();
    ergebnis_bool(result, ta.text.empty() ? 0 : 1);
    return 0;
}

} // namespace

WortGruppe woerter_nachladen() {
    // clang-format off
    static constexpr WortZeile zeilen[] = {
        // --- record reload
        {"Nl", &Nl, 0, 9, nur_rechts(5770, " operanden fehlen bei nldat_init \n")},
        {"nldat", &nldat, 0, 9, beide(5797, " operanden fehlen bei nldat_init \n")},
        {"nl", &nl, 0, 9},
    };
    // clang-format on
    return {zeilen, std::size(zeilen)};
}

} // namespace wort
