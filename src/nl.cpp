// Record reload ("src/nl"): loads the index whole, finds the first entry of
// a key by binary search, and reads the record from the mapped data file
// line by line the way the record reader does.
#include "nl.h"
#include "platform/dateisystem.h"
#include "speicherwache.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// The leading number of an index line: blanks, a sign, digits. Offsets too
// large for 64 bits saturate and so lie past the end of any data file.
int64_t offset_lesen(const char* p, const char* ende) {
    while (p < ende && (*p == ' ' || (*p >= '\t' && *p <= '\r'))) ++p;
    bool minus = p < ende && *p == '-';
    if (p < ende && (*p == '+' || *p == '-')) ++p;
    uint64_t v = 0;
    const uint64_t grenze = minus ? uint64_t(INT64_MAX) + 1 : uint64_t(INT64_MAX);
    for (; p < ende && *p >= '0' && *p <= '9'; ++p) {
        uint64_t d = static_cast<uint64_t>(*p - '0');
        if (v > (grenze - d) / 10) {
            v = grenze;
            break;
        }
        v = v * 10 + d;
    }
    if (minus) return v == grenze ? INT64_MIN : -static_cast<int64_t>(v);
    return static_cast<int64_t>(v);
}

} // namespace

uint64_t nl_schluesselanfang(const char* key, size_t len) {
    uint64_t p = 0;
    for (size_t i = 0; i < 8; ++i) p = p << 8 | (i < len ? static_cast<unsigned char>(key[i]) : 0u);
    return p;
}

IndexEntry nl_eintrag(int64_t offset, const char* key, size_t len) {
    return IndexEntry{offset, nl_schluesselanfang(key, len), key, len};
}

// Keys hold no NUL byte, so the zero padding of the prefix sorts a shorter
// key before every longer one that starts with it, as strcmp does.
int nl_key_compare(const char* key, size_t len, uint64_t prefix, const IndexEntry& entry) {
    if (prefix != entry.prefix) return prefix < entry.prefix ? -1 : 1;
    if (len > 8 && entry.len > 8) {
        int c = std::memcmp(key + 8, entry.key + 8, std::min(len, entry.len) - 8);
        if (c != 0) return c;
    }
    return len < entry.len ? -1 : len > entry.len ? 1 : 0;
}

Nachladedatei::~Nachladedatei() {
    close();
}

void Nachladedatei::close() {
    daten.reset();
    datei.reset();
    std::string().swap(index_text);
    std::vector<IndexEntry>().swap(entries);
    hat_cursor = false;
}

int Nachladedatei::open(const std::string& data, const std::string& index, std::ostream& log) {
    // Only a regular file has the size the mapping and the index go by: a
    // directory's seek says 2^63-1, a device never ends. Neither open waits
    // for a FIFO's peer, and a command the program runs inherits neither.
    EigeneDatei d(zum_lesen_oeffnen(data, true));
    EigeneDatei i(d ? zum_lesen_oeffnen(index, false) : nullptr);
    return open(std::move(d), std::move(i), data, index, log);
}

int Nachladedatei::open(EigeneDatei data_datei, EigeneDatei index_datei, const std::string& data,
                        const std::string& index, std::ostream& log) {
    close();
    datei = std::move(data_datei);
    daten = std::make_unique<Quelle>();
    if (datei) daten->setzen(datei.get(), nullptr);
    if (!datei || daten->ganz() != 0) {
        log << "src/nl" << 68 << "open fehler ." << data.c_str() << ".\n";
        close();
        return 1;
    }
    FILE* f = index_datei.get();
    if (!f) {
        log << "src/nl" << 71 << index.c_str() << "open fehler\n";
        close();
        return 1;
    }
    auto lesefehler = [&] {
        index_datei.reset();
        log << "src/nl" << 83 << index.c_str() << "lesefehler\n";
        close();
        return 1;
    };
    const int64_t groesse = dateigroesse(f);
    if (groesse < 0) return lesefehler();
    auto kein_speicher = [&] {
        log << "src/nl" << 78 << index.c_str()
            << " Restlicher Hauptspeicher langt nicht fuer ganze Datei " << groesse
            << " (Andere Anwendungen bitte schliessen)\n";
        close();
        return 1;
    };
    // The file decides the size: weighed against the machine before it is
    // allocated.
    if (zu_gross(static_cast<uint64_t>(groesse), 1) ||
        !speicher_reicht([&] { index_text.resize(static_cast<size_t>(groesse)); })) {
        index_datei.reset();
        return kein_speicher();
    }
    size_t gelesen = 0;
    {
        Quelle q(f);
        while (gelesen < index_text.size() && q.mehr()) {
            const size_t k = std::min(index_text.size() - gelesen,
                                      static_cast<size_t>(q.datenende() - q.daten()));
            std::memcpy(&index_text[gelesen], q.daten(), k);
            gelesen += k;
        }
        if (gelesen != index_text.size() || q.fehler()) gelesen = SIZE_MAX;
    }
    if (gelesen == SIZE_MAX) return lesefehler();
    index_datei.reset();

    // A NUL byte ends the part that counts; only lines ended by LF and
    // holding a TAB are entries. The table is sized by the entries a first
    // pass finds, once: a file of empty lines or lines without a TAB costs
    // no table at all, and the table is not copied as it grows.
    const char* ende = index_text.data() + index_text.size();
    if (const void* nul = std::memchr(index_text.data(), 0, index_text.size()))
        ende = static_cast<const char*>(nul);
    auto eintraege = [&](auto&& eintrag) {
        for (const char* p = index_text.data(); p < ende;) {
            const char* lf =
                static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(ende - p)));
            if (!lf) break;
            if (const char* tab =
                    static_cast<const char*>(std::memchr(p, '\t', static_cast<size_t>(lf - p))))
                eintrag(p, tab, lf);
            p = lf + 1;
        }
    };
    size_t anzahl = 0;
    eintraege([&](const char*, const char*, const char*) { ++anzahl; });
    if (zu_gross(anzahl, sizeof(IndexEntry)) || !speicher_reicht([&] { entries.reserve(anzahl); }))
        return kein_speicher();
    eintraege([&](const char* p, const char* tab, const char* lf) {
        entries.push_back(
            nl_eintrag(offset_lesen(p, tab), tab + 1, static_cast<size_t>(lf - tab - 1)));
    });
    return 0;
}

void Nachladedatei::fetch(const IndexEntry& e, std::string& record) const {
    record.clear();
    if (!daten || e.offset < 0 || e.offset >= daten->ganz_groesse()) return;
    const char* p = daten->ganz_daten() + e.offset;
    const char* ende = daten->ganz_daten() + daten->ganz_groesse();
    // Lines as the record reader takes them: the LF and a CR before it
    // dropped, each line ended by one "\n"; an empty line ends the record.
    while (p < ende) {
        const char* lf =
            static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(ende - p)));
        const char* zeilenende = lf ? lf : ende;
        const char* inhalt = zeilenende;
        if (inhalt > p && inhalt[-1] == '\r') --inhalt;
        if (inhalt == p) break;
        record.append(p, static_cast<size_t>(inhalt - p));
        record.push_back('\n');
        p = lf ? lf + 1 : ende;
    }
    if (record.empty()) return;
    record.push_back('\n');
    size_t nul = record.find('\0');
    if (nul != std::string::npos) record.resize(nul);
}

int Nachladedatei::lookup(const std::string& key, std::string& record, std::ostream&) {
    record.clear();
    if (!key.empty()) {
        // strcmp sees the key up to its first NUL byte.
        size_t len = std::strlen(key.c_str());
        last_key.assign(key.c_str(), len);
        last_prefix = nl_schluesselanfang(last_key.data(), last_key.size());
        auto it =
            std::lower_bound(entries.begin(), entries.end(), last_key,
                             [this](const IndexEntry& e, const std::string& k) {
                                 return nl_key_compare(k.data(), k.size(), last_prefix, e) > 0;
                             });
        if (it == entries.end() ||
            nl_key_compare(last_key.data(), last_key.size(), last_prefix, *it) != 0) {
            hat_cursor = false;
            return 0;
        }
        cursor = static_cast<size_t>(it - entries.begin());
        hat_cursor = true;
        fetch(*it, record);
        return 0;
    }
    if (!hat_cursor) return 0;
    ++cursor;
    if (cursor >= entries.size() ||
        nl_key_compare(last_key.data(), last_key.size(), last_prefix, entries[cursor]) != 0) {
        hat_cursor = cursor < entries.size();
        return 0;
    }
    fetch(entries[cursor], record);
    return 0;
}
