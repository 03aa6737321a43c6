// Title record reader: one forward pass over the record's lines, the buffers
// reused from record to record.
#include "recordreader.h"

int32_t RecordReader::read() {
    nlines = 0;
    size = 0;
    buf.clear();
    lens.clear();
    lines.clear();
    if (!fp) return 1;
    if (quelle_datei != fp) {
        quelle.setzen(fp, nullptr, BLOCK);
        quelle_datei = fp;
    }
    // After a failed read the file is asked again: the user may have cleared it.
    if (quelle.fehler() ? !quelle.suchen(pos) : !quelle.stellen(pos)) return 1;

    int32_t r;
    while ((r = quelle.zeile(zeile)) == Quelle::GELESEN && zeile.size() > 1) {
        buf.insert(buf.end(), zeile.begin(), zeile.end());
        lens.push_back(static_cast<int64_t>(zeile.size()));
        ++nlines;
    }
    // A record cut by a read error is no record: its rest was never seen.
    if (nlines == 0 || r == 2) {
        nlines = 0;
        buf.clear();
        lens.clear();
        return r == 2 ? 2 : 1;
    }
    buf.push_back('\n');
    size = static_cast<int64_t>(buf.size());
    buf.push_back('\0');
    lines.resize(static_cast<size_t>(nlines));
    char* p = buf.data();
    for (int32_t i = 0; i < nlines; ++i) {
        lines[static_cast<size_t>(i)] = p;
        p += lens[static_cast<size_t>(i)];
    }
    pos = quelle.position();
    return 0;
}
