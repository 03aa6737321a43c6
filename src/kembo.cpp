// The record editor engine: one streaming pass over the file builds
// the index and a fingerprint of every record, navigation fetches records
// through the record reader and checks them against it, changes live in the
// index entries, and a write goes to a temporary file first.
#include "kembo.h"

#include "eigene_datei.h"
#include "fingerabdruck.h"
#include "meldung.h"
#include "quelle.h"
#include "platform/dateisystem.h"

#include "select.h"
#include "up.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <new>
#include <sstream>

// The messages of one call: every report appends all of them so far to the
// protocol pane, so a later report repeats the earlier ones of the call.
class Kembo::Meldungen {
public:
    explicit Meldungen(KemboSicht* ziel) : log(ziel) {}
    std::ostringstream os;
    int32_t melde(std::string_view t) {
        os << t;
        return zeigen();
    }
    int32_t zeigen() {
        if (log) log->anhaengen(os.str());
        return 1;
    }

private:
    KemboSicht* log;
};

namespace {

const char* const label = "src\\kembo";

std::string zahl_text(int64_t v) {
    return std::to_string(v);
}

// Lines as the record reader cuts them: up to a LF, one CR before it dropped
// (also at the end of the file without a LF).
struct Zeile {
    int64_t inhalt_ende; // end of the bytes that stay
    int64_t weiter;      // start of the next line
    bool mit_lf;
};

inline Zeile naechste_zeile(const char* d, int64_t p, int64_t n) {
    const void* lf = std::memchr(d + p, '\n', static_cast<size_t>(n - p));
    int64_t e = lf ? static_cast<const char*>(lf) - d : n;
    Zeile z{e, lf ? e + 1 : n, lf != nullptr};
    if (e > p && d[e - 1] == '\r') z.inhalt_ende = e - 1;
    return z;
}

// A record as the reader hands it out: its lines with LF ends, then one LF.
void satz_bauen(const char* d, int64_t s, int64_t ende, std::string& out) {
    out.clear();
    while (s < ende) {
        Zeile z = naechste_zeile(d, s, ende);
        out.append(d + s, static_cast<size_t>(z.inhalt_ende - s));
        out.push_back('\n');
        s = z.weiter;
    }
    out.push_back('\n');
}

bool hat_leerzeile(std::string_view s) {
    return s.find("\n\n") != std::string_view::npos || s.find("\n\r\n") != std::string_view::npos;
}

// The unread bytes of the buffer; offsets count from the first of them.
int64_t puffer_laenge(const Quelle& in) {
    return static_cast<int64_t>(in.datenende() - in.daten());
}

// Every byte the open reads, once, in the order of the file: the file's
// fingerprint, which tells later whether a change left its bytes as they
// were.
struct Ganzabdruck {
    Fingerabdruck fa;
    int64_t bis = 0; // the file offset up to which the bytes went in

    void nehmen(const Quelle& in) {
        const int64_t ende = in.position() + puffer_laenge(in);
        if (ende <= bis) return;
        fa.dazu(in.daten() + (bis - in.position()), static_cast<size_t>(ende - bis));
        bis = ende;
    }
};

// Keeps the bytes from offset ab on and reads on behind them.
void nachladen(Quelle& in, int64_t ab, Ganzabdruck& g) {
    in.mehr(in.daten() + ab);
    g.nehmen(in);
}

// The records of the file as the record reader cuts them, streamed through
// one reused buffer past stdio. A record is looked at only when it lies
// whole in the buffer; otherwise the buffer is refilled behind it (and grown
// for a record longer than it). satz(text, file offset) gets each record
// until it returns false; the records after that are only counted. Returns
// the buffer offset of an empty line where the reader stops, or -1 at the
// end of the file.
template <class Satz>
int64_t saetze_lesen(Quelle& in, Ganzabdruck& g, int64_t& anzahl, Satz&& satz) {
    std::string scratch;
    bool annehmen = true;
    int64_t p = 0;
    for (;;) {
        if (p >= puffer_laenge(in)) {
            if (in.zu_ende()) return -1;
            nachladen(in, p, g);
            p = 0;
            continue;
        }
        const char* d = in.daten();
        const int64_t n = puffer_laenge(in);
        const int64_t s = p;
        int64_t letzte = s; // behind the record's last line
        bool umbau = false; // the reader's text differs from the raw bytes
        bool mehr = false;  // the record runs on behind the buffer
        while (true) {
            if (p >= n) {
                mehr = !in.zu_ende();
                break;
            }
            Zeile z = naechste_zeile(d, p, n);
            if (!z.mit_lf && !in.zu_ende()) {
                mehr = true;
                break;
            }
            if (z.inhalt_ende == p) {
                if (z.weiter - p != 1) umbau = true; // CR LF, or a lone CR at the end
                p = z.weiter;
                break;
            }
            if (z.inhalt_ende != z.weiter - 1) umbau = true;
            p = letzte = z.weiter;
        }
        if (mehr) {
            nachladen(in, s, g);
            p = 0;
            continue;
        }
        if (letzte == s) return s;
        ++anzahl;
        if (!annehmen) continue;
        if (letzte == p) umbau = true; // closed by the end of the file
        std::string_view text;
        if (umbau) {
            satz_bauen(d, s, letzte, scratch);
            text = scratch;
        } else {
            text = std::string_view(d + s, static_cast<size_t>(letzte + 1 - s));
        }
        annehmen = satz(text, in.position() + s);
    }
}

// Only empty lines behind the stop at buffer offset halt lose nothing: the
// stop's file offset when other lines follow, else -1.
int64_t rest_hinter(Quelle& in, Ganzabdruck& g, int64_t halt) {
    const int64_t halt_pos = in.position() + halt;
    bool rest = false;
    for (int64_t q = halt; !rest;) {
        if (q >= puffer_laenge(in) && in.zu_ende()) break;
        Zeile z{};
        if (q < puffer_laenge(in)) z = naechste_zeile(in.daten(), q, puffer_laenge(in));
        if (q >= puffer_laenge(in) || (!z.mit_lf && !in.zu_ende())) {
            nachladen(in, q, g);
            q = 0;
            continue;
        }
        rest = z.inhalt_ende > q;
        q = z.weiter;
    }
    return rest ? halt_pos : -1;
}

} // namespace

Kembo::Kembo() : select(std::make_unique<Select>()), baum(std::make_unique<SelNode>()) {}

Kembo::~Kembo() {
    if (ein) fclose(ein);
}

int32_t Kembo::id_von(std::string_view satz) const {
    if (satz.size() <= id_kat.size()) return 0;
    return zahl_atoi(satz.substr(id_kat.size()));
}

bool Kembo::link_von(std::string_view satz, int32_t& p) const {
    const void* f = memmem(satz.data(), satz.size(), link_kat.data(), link_kat.size());
    if (!f) return false;
    size_t ab = static_cast<size_t>(static_cast<const char*>(f) - satz.data()) + link_kat.size();
    p = zahl_atoi(satz.substr(ab));
    return true;
}

int32_t Kembo::erster_mit_id(int32_t i) const {
    for (int32_t e = 0; e < kapazitaet; ++e)
        if (index[static_cast<size_t>(e)].id == i) return e;
    return -1;
}

bool Kembo::haelt_satz(int32_t n) const {
    const Eintrag& e = index[static_cast<size_t>(n)];
    return e.pos >= 0 || e.text;
}

int32_t Kembo::cmp_id(const Eintrag& a, const Eintrag& b) const {
    int64_t d = static_cast<int64_t>(a.id) - b.id;
    return static_cast<int32_t>(std::clamp<int64_t>(d, INT32_MIN, INT32_MAX));
}

int32_t Kembo::cmp_vater(const Eintrag& a, const Eintrag& b) const {
    int64_t d = static_cast<int64_t>(a.vater) - b.vater;
    return static_cast<int32_t>(std::clamp<int64_t>(d, INT32_MIN, INT32_MAX));
}

// The index of a file being opened, built aside: entry 0, then one entry per
// record. The first record without the identifier, or a failed allocation,
// ends the building; the records behind it are only counted.
struct Kembo::Indexbau {
    explicit Indexbau(const Kembo& k) : kembo(k) {}

    const Kembo& kembo;
    std::vector<Eintrag> eintraege;
    std::string fehl_text; // the first record without the identifier
    bool fehler = false;
    bool kein_speicher = false;

    // Room for the records a file of this size is likely to hold.
    void bemessen(int64_t groesse) {
        try {
            eintraege.reserve(static_cast<size_t>(groesse / 64 + 128));
            eintraege.emplace_back();
        } catch (const std::bad_alloc&) {
            kein_speicher = true;
        }
    }

    // False once the building has ended.
    bool aufnehmen(std::string_view satz, int64_t pos) {
        if (fehler || kein_speicher) return false;
        if (satz.compare(0, kembo.id_kat.size(), kembo.id_kat) != 0) {
            fehler = true;
            fehl_text.assign(satz);
            return false;
        }
        Eintrag e;
        e.pos = pos;
        e.abdruck = Fingerabdruck::von(satz);
        e.id = kembo.id_von(satz);
        if (!kembo.link_von(satz, e.vater)) e.vater = -1;
        try {
            eintraege.push_back(std::move(e));
        } catch (const std::bad_alloc&) {
            kein_speicher = true;
            std::vector<Eintrag>().swap(eintraege);
            return false;
        }
        return true;
    }

    // The free entries behind the records, so that the index holds kap.
    void auffuellen(int64_t kap) {
        if (fehler || kein_speicher) return;
        try {
            if (kap > INT32_MAX) throw std::bad_alloc();
            eintraege.resize(static_cast<size_t>(kap));
        } catch (const std::bad_alloc&) {
            kein_speicher = true;
        }
    }
};

// The new state is built aside and only replaces the old one when the whole
// file indexed, so a failed or cancelled open keeps the changes in memory.
int32_t Kembo::open() {
    Meldungen m(log);
    // Only a regular file can be indexed; a FIFO must not hold the window
    // until some writer comes.
    // Held by its owner until it becomes the open file, so a failed
    // allocation or a refusal on the way closes it.
    std::string grund;
    EigeneDatei datei(ein_name.empty() ? nullptr : zum_lesen_oeffnen(ein_name, true, grund));
    if (!datei)
        return m.melde("open fehler '" + ein_name + "'" + (grund.empty() ? "" : ": " + grund) +
                       "\n");
    // The file taken before the first byte is read: a change while indexing
    // counts.
    Namensstand stand = namensstand_von(ein_name, stand_von(datei.get()));
    // The reader buffers blocks of its own, and a buffer of the stream as
    // well would serve bytes of before to a check of what is there now.
    setvbuf(datei.get(), nullptr, _IONBF, 0);

    Indexbau bau(*this);
    bau.bemessen(dateigroesse(datei.get()));
    Quelle in;
    in.setzen(fileno(datei.get()), size_t(1) << 22);
    Ganzabdruck ganz;
    int64_t c = 0;
    int64_t halt = saetze_lesen(in, ganz, c, [&bau](std::string_view satz, int64_t pos) {
        return bau.aufnehmen(satz, pos);
    });
    if (halt >= 0) halt = rest_hinter(in, ganz, halt);
    while (!in.zu_ende()) nachladen(in, puffer_laenge(in), ganz);
    // The bytes behind the stop are written back as they are: they get a
    // fingerprint of their own.
    Fingerabdruck rest;
    if (in.fehler() ||
        (halt >= 0 && bytes_durchgehen(datei.get(), halt, rest, nullptr, nullptr) != 0)) {
        return m.melde("lese fehler '" + ein_name + "'\n");
    }

    m.melde("rec_anz = " + zahl_text(c) + "\n");
    const int64_t kap = c + 100;
    bau.auffuellen(kap);
    if (bau.kein_speicher) {
        return m.melde("malloc fehler '" + zahl_text(kap * static_cast<int64_t>(sizeof(Eintrag))) +
                       "'\n");
    }
    if (bau.fehler) {
        return m.melde("id fehler " + id_kat + " " + bau.fehl_text);
    }

    index_uebernehmen(datei.release(), bau.eintraege, c, halt);
    rest_abdruck = rest.wert();
    stand_offen = std::move(stand);
    abdruck_offen = ganz.fa.wert();
    gefragt.reset();
    if (halt >= 0)
        Meldungen(log).melde("Leerzeile bei Offset " + zahl_text(halt) +
                             ": dahinter wird nichts gelesen, beim Schreiben aber alles "
                             "unverändert angehängt\n");
    Meldungen(log).melde("open OK\n");
    return 0;
}

// The indexed file becomes the open one, its first record (if any) current.
void Kembo::index_uebernehmen(FILE* datei, std::vector<Eintrag>& eintraege, int64_t saetze,
                              int64_t halt) {
    if (ein) fclose(ein);
    ein = datei;
    ein_offen = ein_name;
    rest_ab = halt;
    reader = RecordReader();
    reader.fp = ein;
    // The index was read past the stream; one seek puts it back, and after
    // it the C library knows the offset, so reading on costs no system call.
    fseeko(ein, 0, SEEK_SET);
    select = std::make_unique<Select>();
    baum = std::make_unique<SelNode>();
    index = std::move(eintraege);
    kapazitaet = static_cast<int32_t>(index.size());
    anzahl = static_cast<int32_t>(saetze + 1);
    text.clear();
    nr = 0;
    id = 0;
    if (saetze > 0) {
        reader.pos = 0;
        if (reader.read() == 0) text.assign(reader.buf.data(), static_cast<size_t>(reader.size));
        nr = 1;
        id = id_von(text);
    }
}

// Every action reads the file as it is now, not what the reader kept of an
// earlier one.
void Kembo::frisch_lesen() {
    if (!ein) return;
    reader = RecordReader();
    reader.fp = ein;
}

// The error flag is cleared so that a later read can try again.
int32_t Kembo::lese_fehler(Meldungen& m) {
    clearerr(ein);
    return m.melde("lese fehler '" + ein_offen + "'\n");
}

// Reads the file record of entry n into the reader. 0 read, and as it was
// read at open; 1 a read error (reported into m); 2 the file no longer
// holds that record there (someone else changed it), not reported: a write
// says more than the navigation.
int32_t Kembo::datei_satz(int32_t n, Meldungen* m) {
    const Eintrag& e = index[static_cast<size_t>(n)];
    reader.pos = e.pos;
    if (reader.read() == 0) {
        const std::string_view satz(reader.buf.data(), static_cast<size_t>(reader.size));
        return Fingerabdruck::von(satz) == e.abdruck ? 0 : 2;
    }
    if (!ferror(ein)) return 2;
    Meldungen eigene(log);
    return lese_fehler(m ? *m : eigene);
}

// The navigation's word for a record the file no longer holds as read.
int32_t Kembo::nicht_mehr_da(int32_t n, Meldungen* m) {
    Meldungen eigene(log);
    return (m ? *m : eigene).melde("num " + zahl_text(n) + " nicht mehr in der Datei\n");
}

// Called once per record by write and the listings: no message buffer
// unless it fails.
int32_t Kembo::record(int32_t n, std::string_view& out) {
    if (n < 0 || n >= kapazitaet)
        return Meldungen(log).melde("num " + zahl_text(n) + " nicht im gültigen Bereich!\n");
    Eintrag& e = index[static_cast<size_t>(n)];
    if (e.pos >= 0) {
        if (const int32_t r = datei_satz(n, nullptr)) return r == 2 ? nicht_mehr_da(n, nullptr) : 1;
        out = std::string_view(reader.buf.data(), static_cast<size_t>(reader.size));
        return 0;
    }
    if (e.text) {
        out = *e.text;
        return 0;
    }
    return Meldungen(log).melde(zahl_text(id) + " nanu?\n");
}

int32_t Kembo::getnr(int32_t n) {
    frisch_lesen();
    Meldungen m(log);
    if (n < 0 || n >= kapazitaet) {
        meldung(m.os, "src\\kembo ", 136,
                (" nr " + zahl_text(n) + " nicht im gültigen Bereich\n").c_str());
        return m.zeigen();
    }
    std::string_view satz;
    if (record(n, satz)) return 1;
    text.assign(satz);
    id = id_von(text);
    nr = n;
    return 0;
}

// An identifier that no entry carries is refused: the position stays on a
// record that is really there.
int32_t Kembo::getid(int32_t i) {
    frisch_lesen();
    int32_t e = erster_mit_id(i);
    if (e < 0) return Meldungen(log).melde("Id " + zahl_text(i) + " nicht gefunden\n");
    std::string_view satz;
    if (record(e, satz)) return 1;
    text.assign(satz);
    nr = e;
    id = i;
    return 0;
}

int32_t Kembo::vater() {
    frisch_lesen();
    Meldungen m(log);
    int32_t p;
    const std::string kein = zahl_text(id) + " hat keinen Vater!\n";
    if (!link_von(text, p)) return m.melde(kein);
    int32_t e = erster_mit_id(p);
    std::string_view satz;
    if (e < 0 || record(e, satz)) return m.melde(kein);
    text.assign(satz);
    nr = e;
    id = p;
    return 0;
}

int32_t Kembo::kinder() {
    frisch_lesen();
    Meldungen m(log);
    if (ausgabe) {
        ausgabe->leeren();
        ausgabe->anhaengen(text);
    }
    int64_t anz = 0;
    for (int32_t e = 0; e < kapazitaet; ++e) {
        if (index[static_cast<size_t>(e)].vater != id || !haelt_satz(e)) continue;
        ++anz;
        std::string_view satz;
        if (record(e, satz)) return 1;
        if (ausgabe) ausgabe->anhaengen(satz);
    }
    m.melde(zahl_text(id) + " hat " + zahl_text(anz) + " Kinder!\n");
    return 0;
}

int32_t Kembo::geschwister() {
    frisch_lesen();
    Meldungen m(log);
    if (ausgabe) ausgabe->leeren();
    int32_t p;
    if (!link_von(text, p)) return m.melde(zahl_text(id) + " hat keinen keinen Vater!\n");
    std::string_view satz;
    int32_t v = erster_mit_id(p);
    if (v >= 0) {
        if (record(v, satz)) return 1;
        if (ausgabe) ausgabe->anhaengen(satz);
    }
    int64_t anz = 0;
    for (int32_t e = 0; e < kapazitaet; ++e) {
        if (index[static_cast<size_t>(e)].vater != p || !haelt_satz(e)) continue;
        ++anz;
        if (record(e, satz)) return 1;
        if (ausgabe) ausgabe->anhaengen(satz);
    }
    m.melde(zahl_text(anz) + " Geschwister gefunden\n");
    return 0;
}

// The search never wraps around; when it fails the current record stays
// current, so the position never points behind the entries in use.
int32_t Kembo::suche() {
    frisch_lesen();
    Meldungen m(log);
    baum = std::make_unique<SelNode>();
    if (select->get_ausdruck(ausdruck.c_str(), *baum, m.os)) return m.zeigen();
    for (int32_t e = nr + 1; e < anzahl; ++e) {
        Eintrag& ein_trag = index[static_cast<size_t>(e)];
        int32_t flag = 0;
        if (ein_trag.pos >= 0) {
            if (const int32_t r = datei_satz(e, &m)) return r == 2 ? nicht_mehr_da(e, &m) : 1;
            if (select->eval_titel(*baum, reader, flag, m.os)) {
                meldung(m.os, label, 202, "Fehler\n");
                return m.zeigen();
            }
            if (flag) text.assign(reader.buf.data(), static_cast<size_t>(reader.size));
        } else if (ein_trag.text) {
            const std::string& t = *ein_trag.text;
            RecordReader& r = speicher_satz;
            r.buf.assign(t.begin(), t.end());
            r.buf.push_back('\0');
            r.size = static_cast<int64_t>(t.size());
            r.lens.clear();
            r.lines.clear();
            for (int64_t q = 0; q + 1 < r.size;) {
                const void* lf =
                    std::memchr(r.buf.data() + q, '\n', static_cast<size_t>(r.size - 1 - q));
                int64_t w = lf ? static_cast<const char*>(lf) - r.buf.data() + 1 : r.size - 1;
                r.lines.push_back(r.buf.data() + q);
                r.lens.push_back(w - q);
                q = w;
            }
            r.nlines = static_cast<int32_t>(r.lines.size());
            if (select->eval_titel(*baum, r, flag, m.os)) {
                meldung(m.os, label, 215, "Fehler\n");
                return m.zeigen();
            }
            if (flag) text = t;
        } else {
            continue;
        }
        if (flag) {
            id = id_von(text);
            nr = e;
            return 0;
        }
    }
    meldung(m.os, label, 188, "Dateiende\n");
    return m.zeigen();
}

// A stored text that held an empty line would come back as two records,
// and a NUL byte would cut it, so both are refused; deletion only touches an
// entry that holds a record. Nothing changes, id included, until the text is
// stored.
int32_t Kembo::upd() {
    Meldungen m(log);
    if (std::memchr(text.data(), '\0', text.size()))
        return m.melde("NUL-Byte im Text: nicht gespeichert\n");
    std::string_view t(text);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\n')) t.remove_suffix(1);
    if (t.empty()) {
        if (nr < 1 || nr >= anzahl || !haelt_satz(nr))
            return m.melde("Nr= " + zahl_text(nr) + " ist kein Satz: nichts gelöscht\n");
        Eintrag& e = index[static_cast<size_t>(nr)];
        const int32_t weg = e.id;
        e.id = -1;
        e.pos = -1;
        e.text.reset();
        m.melde("Id " + zahl_text(weg) + " gelöscht\n");
        return 0;
    }
    if (t.size() <= id_kat.size() || t.compare(0, id_kat.size(), id_kat) != 0 ||
        t[id_kat.size()] < '0' || t[id_kat.size()] > '9')
        return m.melde(text + " ohne gültige Kat 000\n");
    auto gespeichert = std::make_unique<std::string>(t);
    gespeichert->push_back('\n');
    if (hat_leerzeile(*gespeichert)) return m.melde("Leerzeile im Satz: nicht gespeichert\n");
    gespeichert->push_back('\n');
    const int32_t i = id_von(*gespeichert);
    int32_t e = erster_mit_id(i);
    if (e < 0) {
        if (anzahl >= kapazitaet) return m.melde(zahl_text(i) + " passt nicht mehr hinein\n");
        e = anzahl++;
        index[static_cast<size_t>(e)].id = i;
    }
    Eintrag& x = index[static_cast<size_t>(e)];
    x.pos = -1;
    x.text = std::move(gespeichert);
    nr = e;
    id = i;
    // After an earlier refusal this is the last word the user reads.
    m.melde("Id " + zahl_text(i) + " gespeichert\n");
    return 0;
}

// The bytes behind the stop go out as they are, and must still be the ones
// read at open. 0: copied; 1: a read error or a change (reported), or a
// write error (schreib_gut false, reported by the caller).
int32_t Kembo::rest_kopieren(FILE* aus, Fingerabdruck& ganz, bool& schreib_gut, Meldungen& m) {
    Fingerabdruck fa;
    const int r = bytes_durchgehen(ein, rest_ab, fa, &ganz, aus);
    if (r == 1) return lese_fehler(m);
    if (r == 2) {
        schreib_gut = false;
        return 1;
    }
    if (fa.wert() != rest_abdruck)
        return fremd_am_ort(m,
                            "die Bytes ab Offset " + zahl_text(rest_ab) + " hinter der Leerzeile");
    return 0;
}

// What a write must read from the open file is no longer what was read:
// nothing is written anywhere, and the changes held in memory stay.
int32_t Kembo::fremd_am_ort(Meldungen& m, const std::string& was) {
    meldung(m.os, label, 217,
            (" '" + ein_offen + "': " + was +
             " seit dem Öffnen von anderer Seite geändert: nicht geschrieben. Die Änderungen "
             "hier bleiben im Speicher; um sie zu behalten: die geänderten Sätze mit GetId "
             "holen und sichern, die Datei neu öffnen und sie mit Upd wieder eintragen\n")
                .c_str());
    return m.zeigen();
}

// After the open file itself was written in place, its records stand at the
// offsets they were written to. A record in memory stays there, and so does
// a file record that the reader would read back otherwise than it was
// written (a lone CR drops on reading).
void Kembo::index_nachfuehren(const std::vector<int64_t>& neue_pos,
                              std::vector<std::pair<int32_t, std::string>>& behalten,
                              int64_t neuer_rest) {
    for (size_t e = 0; e < index.size(); ++e) {
        Eintrag& x = index[e];
        if (x.pos >= 0) x.pos = neue_pos[e];
    }
    for (auto& [e, t] : behalten) {
        Eintrag& x = index[static_cast<size_t>(e)];
        x.pos = -1;
        x.text = std::make_unique<std::string>(std::move(t));
    }
    rest_ab = neuer_rest;
    // The reader's blocks hold bytes of before.
    frisch_lesen();
}

// Written to a temporary file beside the target, which takes the target's
// place only when every byte is out and on the disk: the open file (also
// when it is the target) and an old target survive any failure. A target
// that must be written in place (hard-linked, or in a directory we cannot
// write) gets the content once it is whole; where that is the open file,
// the index then follows its records to their new offsets. A device or
// FIFO is never replaced by a plain file.
int32_t Kembo::write() {
    frisch_lesen();
    Meldungen m(log);
    const bool erzwingen = trotzdem;
    trotzdem = false;
    fremd_geaendert = false;
    fremd = Fremdaenderung();
    const std::optional<Namensstand> frage = gefragt;
    if (!offen()) return m.melde("keine Datei offen\n");
    const std::string oeffnen_fehler = "open fehler '" + aus_name + "'";
    if (aus_name.empty()) return m.melde(oeffnen_fehler + "\n");
    // The target is the open file by its name, by its place, also after the
    // file there was replaced or removed or the name now leads elsewhere, or
    // by the file itself under another name. A forced write goes where the
    // question said the name leads.
    const Namensstand ziel = namensstand_von(aus_name);
    const bool ueber_offene = ueber_gelesener(aus_name, ziel, ein_offen, stand_offen);
    const Namensstand& bezug = erzwingen && frage ? *frage : stand_offen;
    // A question is answered by the next write over the open file.
    if (ueber_offene) gefragt.reset();
    auto abgelehnt = [&](const Namensstand& jetzt) {
        fremd_geaendert = true;
        fremd = fremdaenderung(bezug, jetzt, aus_name, stand_offen.stand.groesse, abdruck_offen);
        gefragt = jetzt;
        meldung(m.os, label, 216,
                (" '" + aus_name + "' wurde seit dem Lesen geändert (" + fremd.was +
                 "): nicht geschrieben\n")
                    .c_str());
        return m.zeigen();
    };
    if (ueber_offene && !wie_zuvor(bezug.stand, ziel.stand)) return abgelehnt(ziel);
    Ersatzdatei neu;
    if (!neu.oeffnen(aus_name)) return m.melde(oeffnen_fehler + ": " + neu.fehler() + "\n");
    // In place over the open file: its records move to where they are
    // written, which is known while writing.
    const bool ueber_ein = neu.an_ort() && gleiche_kennung(stand_von(ein), stand_von(aus_name));
    std::vector<int64_t> neue_pos(ueber_ein ? index.size() : 0, -1);
    std::vector<std::pair<int32_t, std::string>> behalten;
    int64_t neuer_rest = -1;
    // Once more just before the content takes the file's place: the name
    // must still lead to the file as it was when this write began.
    if (ueber_offene)
        neu.pruefung_setzen([&] {
            if (vor_uebernahme) vor_uebernahme();
            return wie_zuvor(ziel.stand, stand_von(aus_name));
        });
    FILE* aus = neu.datei();
    static thread_local std::vector<char> puffer(1 << 20);
    setvbuf(aus, puffer.data(), _IOFBF, puffer.size());
    bool gut = true;
    int64_t geschrieben = 0;
    Fingerabdruck ganz; // of the new content, for the next change by others
    for (int32_t e = 0; e < kapazitaet && gut; ++e) {
        if (!haelt_satz(e)) continue;
        std::string_view satz;
        const Eintrag& x = index[static_cast<size_t>(e)];
        if (x.pos >= 0) {
            if (const int32_t r = datei_satz(e, &m))
                return r == 1 ? 1
                              : fremd_am_ort(m, "Satz Nr " + zahl_text(e) + " (Id " +
                                                    zahl_text(x.id) + ") ist");
            satz = std::string_view(reader.buf.data(), static_cast<size_t>(reader.size));
            if (ueber_ein && memmem(satz.data(), satz.size(), "\r\n", 2))
                behalten.emplace_back(e, std::string(satz));
        } else if (record(e, satz)) {
            return 1;
        }
        if (ueber_ein) neue_pos[static_cast<size_t>(e)] = geschrieben;
        gut = fwrite(satz.data(), 1, satz.size(), aus) == satz.size();
        ganz.dazu(satz.data(), satz.size());
        geschrieben += static_cast<int64_t>(satz.size());
    }
    if (gut && rest_ab >= 0) {
        neuer_rest = geschrieben;
        if (rest_kopieren(aus, ganz, gut, m) && gut) return 1;
    }
    // A short write leaves the stream's error set, so the content cannot
    // take the target's place and the failure names its cause.
    if (!gut && !std::ferror(aus)) neu.verwerfen();
    const Ersatzdatei::Ergebnis erg = neu.uebernehmen(true);
    // The save's own checks after the first may have said no: the name is
    // asked again for what the question names.
    if (erg == Ersatzdatei::ABGELEHNT) return abgelehnt(namensstand_von(aus_name));
    if (!gut || erg != Ersatzdatei::UEBERNOMMEN) {
        // Our own failed save in place, given back, moved the file's times:
        // the next save compares with the state it left.
        neu.stand_nachfuehren(stand_offen.stand);
        const std::string grund = neu.fehler().empty() ? "" : ": " + neu.fehler();
        return m.melde("schreib fehler '" + aus_name + "'" + grund + "\n");
    }
    if (ueber_ein) index_nachfuehren(neue_pos, behalten, neuer_rest);
    // Read right after it took its place: the file under the name is ours.
    if (ueber_offene) {
        stand_offen = namensstand_von(aus_name);
        abdruck_offen = ganz.wert();
    }
    return 0;
}
