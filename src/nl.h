// Record reload ("src/nl"): title records fetched by key from a data file
// through a sorted index file of "offset TAB key" lines. The index is held
// in memory and searched by binary search; the data file is mapped.
#pragma once

#include "eigene_datei.h"
#include "quelle.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

struct IndexEntry {
    int64_t offset = 0;
    // The key's first eight bytes, big-endian and padded with zeros: most
    // steps of the search are decided here without touching the key text.
    uint64_t prefix = 0;
    const char* key = nullptr; // into the index text, not NUL-terminated, no NUL
    size_t len = 0;
};

uint64_t nl_schluesselanfang(const char* key, size_t len);
IndexEntry nl_eintrag(int64_t offset, const char* key, size_t len);
// Byte-order comparison of a key (with its prefix) with an entry's key, as
// strcmp orders them.
int nl_key_compare(const char* key, size_t len, uint64_t prefix, const IndexEntry& entry);

class Nachladedatei {
public:
    Nachladedatei() {}
    ~Nachladedatei();
    Nachladedatei(const Nachladedatei&) = delete;
    Nachladedatei& operator=(const Nachladedatei&) = delete;

    // 0, or 1 after its message to log.
    int open(const std::string& data, const std::string& index, std::ostream& log);
    // The same over the two files as a caller opened them (null: did not
    // open); the names are for the messages.
    int open(EigeneDatei data_datei, EigeneDatei index_datei, const std::string& data,
             const std::string& index, std::ostream& log);
    // The record of key (empty key: the next one with the last key) into
    // record; record is empty when there is none.
    int lookup(const std::string& key, std::string& record, std::ostream& log);
    void close();

    size_t eintragszahl() const { return entries.size(); }

private:
    void fetch(const IndexEntry& e, std::string& record) const;

    EigeneDatei datei;
    std::unique_ptr<Quelle> daten; // reads datei, so it goes first
    std::string index_text;
    std::vector<IndexEntry> entries;
    size_t cursor = 0;
    bool hat_cursor = false;
    std::string last_key;
    uint64_t last_prefix = 0;
};
