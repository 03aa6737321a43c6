// Record reload words ("src/osra"): Nl and nldat open a data file with its
// sorted index behind a handle; nl fetches the record of a key into TA.
#include "nl.h"
#include "osra/wort.h"
#include "osra/kern.h"
#include "osra/wortliste.h"

#include <iterator>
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
                   long nr) {
    if (!ip.systemschritt_ok()) return 1;
    // An output of the run is neither read nor, refused, emptied.
    if (ip.liest_ausgabe(data) || ip.liest_ausgabe(index))
        return meldung(ip.protokoll, "src/osra", nr, "open fehler\n");
    auto h = std::make_shared<NlHandle>();
    if (h->datei.open(data, index, *ip.protokoll) != 0)
        return meldung(ip.protokoll, "src/osra", nr, "open fehler\n");
    // Read from for the rest of the run: no word may write over them.
    ip.gelesen.merken(data);
    ip.gelesen.merken(index);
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
    return nl_oeffnen(ip, data.text, index.text, result, 5804);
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
                      index.term_typ == TEXT ? index.text : std::string(), result, 5790);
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
