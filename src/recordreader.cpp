// Title record reader: one forward pass over the record's lines, the buffers
// reused from record to record.
#include "recordreader.h"

#include "up.h"

#include <string>

int32_t RecordReader::read() {
    nlines = 0;
    size = 0;
    buf.clear();
    lens.clear();
    lines.clear();
    // Reading on from where the last record ended needs no seek; a seek per
    // record costs a system call each.
    if (!fp) return 1;
    if (ftello(fp) != static_cast<off_t>(pos) && fseeko(fp, static_cast<off_t>(pos), SEEK_SET) != 0)
        return 1;

    static thread_local std::string line;
    int32_t r;
    while ((r = read_line(fp, line)) == 0 && line.size() > 1) {
        buf.insert(buf.end(), line.begin(), line.end());
        lens.push_back(static_cast<int64_t>(line.size()));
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
    pos = static_cast<int64_t>(ftello(fp));
    return 0;
}
