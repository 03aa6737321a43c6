// The change is told by the file state first, the bytes are read only where
// size and file could still hold the same ones.
#include "fremdaenderung.h"

#include "eigene_datei.h"
#include "fingerabdruck.h"
#include "quelle.h"
#include "platform/dateisystem.h"

#include <cerrno>
#include <cstring>

Fremdaenderung fremdaenderung(const Namensstand& gelesen, const Namensstand& jetzt,
                              const std::string& name, int64_t groesse, uint64_t abdruck) {
    Fremdaenderung f;
    const Dateistand& alt = gelesen.stand;
    const Dateistand& neu = jetzt.stand;
    if (!neu.da) {
        f.was = std::strerror(neu.fehler);
        // Gone: nothing there to lose. A name that cannot be followed may
        // still lead to bytes of someone else's.
        f.weg = neu.fehler == ENOENT;
        f.bytes = !f.weg;
        return f;
    }
    if (!gleiche_kennung(alt, neu) && !gleicher_ort(gelesen.ort, jetzt.ort)) {
        f.wohin = jetzt.pfad;
        f.was = "zeigt jetzt auf '" + jetzt.pfad + "'";
    } else if (!gleiche_kennung(alt, neu)) {
        f.was = "ersetzt";
    } else if (alt.groesse != neu.groesse) {
        f.was = "Größe " + std::to_string(neu.groesse) + " statt " + std::to_string(alt.groesse);
    } else if (alt.mtime_s != neu.mtime_s || alt.mtime_ns != neu.mtime_ns) {
        f.was = "Änderungszeit";
    } else {
        f.was = "Statusänderungszeit";
    }
    f.bytes = neu.groesse != groesse || !gleiche_bytes(name, groesse, abdruck);
    return f;
}

bool gleiche_bytes(const std::string& name, int64_t groesse, uint64_t abdruck) {
    EigeneDatei d(zum_lesen_oeffnen(name, true));
    if (!d || dateigroesse(d.get()) != groesse) return false;
    Fingerabdruck fa;
    return bytes_durchgehen(d.get(), 0, fa, nullptr, nullptr) == 0 && fa.wert() == abdruck;
}

int bytes_durchgehen(std::FILE* f, int64_t ab, Fingerabdruck& fa, Fingerabdruck* ganz,
                     std::FILE* aus) {
    if (fseeko(f, static_cast<off_t>(ab), SEEK_SET) != 0) return 1;
    Quelle in(f, size_t(1) << 16);
    while (in.mehr()) {
        const size_t n = static_cast<size_t>(in.datenende() - in.daten());
        fa.dazu(in.daten(), n);
        if (ganz) ganz->dazu(in.daten(), n);
        if (aus && fwrite(in.daten(), 1, n, aus) != n) return 2;
    }
    return in.fehler() ? 1 : 0;
}
