// The record editor engine on small record files: the index and its open
// protocol, every way of moving, the listings, storing and deleting in
// memory, and writing the file anew without ever losing a record.
#include "kembo.h"

#include "deskriptoren.h"
#include "platform/dateistand.h"
#include "platform/dateisystem.h"
#include "tool_fixture.h"
#include "zuteilung.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <cstring>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <climits>
#include <cstdlib>

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

struct Pane : KemboSicht {
    std::vector<std::string> absaetze;
    void anhaengen(std::string_view t) override { absaetze.emplace_back(t); }
    void leeren() override { absaetze.clear(); }
};

using Zeilen = std::vector<std::string>;

const std::string beispiel =
    "000 1\ntit Anfang\n\n000 2\ntit Mitte\n013 1\n\n000 3\ntit Ende\n013 1\n\n";
const std::string satz1 = "000 1\ntit Anfang\n\n";
const std::string satz2 = "000 2\ntit Mitte\n013 1\n\n";
const std::string satz3 = "000 3\ntit Ende\n013 1\n\n";
const std::string stopp_meldung =
    ": dahinter wird nichts gelesen, beim Schreiben aber alles unverändert angehängt\n";

class KemboTest : public ::testing::Test {
protected:
    TempDir dir;
    Pane log, aus;
    Kembo k;

    void SetUp() override {
        k.log = &log;
        k.ausgabe = &aus;
    }
    int oeffnen(const std::string& bytes, const std::string& name = "satz.dat") {
        k.ein_name = dir.file(name, bytes);
        return k.open();
    }
    Zeilen meldungen() {
        Zeilen m = log.absaetze;
        log.absaetze.clear();
        return m;
    }
    std::string schreiben(const std::string& name = "aus.dat") {
        k.aus_name = dir.path() + "/" + name;
        EXPECT_EQ(k.write(), 0);
        return TempDir::read(k.aus_name);
    }
    void position(int32_t nr, int32_t id, const std::string& text) {
        EXPECT_EQ(k.nr, nr);
        EXPECT_EQ(k.id, id);
        EXPECT_EQ(k.text, text);
    }
    void upd(const std::string& t, int erwartet = 0) {
        k.text = t;
        EXPECT_EQ(k.upd(), erwartet) << t;
    }
};

TEST_F(KemboTest, OpenIndexesTheExampleFile) {
    ASSERT_EQ(oeffnen(beispiel), 0);
    EXPECT_EQ(meldungen(), (Zeilen{"rec_anz = 3\n", "open OK\n"}));
    EXPECT_EQ(k.kapazitaet, 103);
    EXPECT_EQ(k.anzahl, 4);
    ASSERT_EQ(k.index.size(), 103u);
    int32_t ids[] = {-1, 1, 2, 3}, vaeter[] = {-1, -1, 1, 1};
    int64_t pos[] = {-1, 0, 18, 41};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(k.index[i].id, ids[i]) << i;
        EXPECT_EQ(k.index[i].vater, vaeter[i]) << i;
        EXPECT_EQ(k.index[i].pos, pos[i]) << i;
        EXPECT_FALSE(k.index[i].text);
    }
    for (int i = 4; i < 103; ++i)
        EXPECT_TRUE(k.index[i].id == -1 && k.index[i].pos == -1 && k.index[i].vater == -1) << i;
    position(1, 1, satz1);
}

TEST_F(KemboTest, IdentifiersAndLinksAreReadLikeTheRuntimeReadsNumbers) {
    struct Fall {
        std::string datei;
        int32_t id, vater;
    } faelle[] = {
        {"000 7 abc\n\n", 7, -1},
        {"000 x\n\n", 0, -1},
        {"000   -12\n\n", -12, -1},
        {"000 99999999999\n\n", INT32_MAX, -1},
        {"000 -99999999999\n\n", INT32_MIN, -1},
        {"000 4\ntit 013 5\n\n", 4, -1},          // not at a line start
        {"000 4\ntit a\n013 5\n013 6\n\n", 4, 5}, // the first link counts
        {"000 4\r\ntit a\r\n013 5\r\n\r\n", 4, 5},
        {"000 4\n013 5", 4, 5},       // closed by the end of the file
        {"000 4\n013 \n8\n\n", 4, 8}, // blanks are skipped over the line end
    };
    for (const Fall& f : faelle) {
        ASSERT_EQ(oeffnen(f.datei), 0) << f.datei;
        EXPECT_EQ(k.index[1].id, f.id) << f.datei;
        EXPECT_EQ(k.index[1].vater, f.vater) << f.datei;
        EXPECT_EQ(k.id, f.id) << f.datei;
    }
}

TEST_F(KemboTest, CrLfFileIndexesLikeLfAndHoldsLfTexts) {
    std::string crlf = "000 1\r\ntit Anfang\r\n\r\n000 2\r\ntit Mitte\r\n013 1\r\n\r\n000 3\r\n"
                       "tit Ende\r\n013 1";
    ASSERT_EQ(oeffnen(crlf), 0);
    EXPECT_EQ(k.anzahl, 4);
    EXPECT_EQ(k.index[3].vater, 1);
    position(1, 1, satz1);
    ASSERT_EQ(k.getnr(3), 0);
    EXPECT_EQ(k.text, satz3);
    // Written back with LF ends and the last record closed.
    EXPECT_EQ(schreiben(), beispiel);
}

TEST_F(KemboTest, OpenFailuresReportAndKeepWhatWasOpen) {
    ASSERT_EQ(oeffnen(beispiel), 0);
    upd("000 2\ntit Neu\n013 1");
    meldungen();

    // The reason is named as a write names it; a cancelled dialog has none.
    const std::string gesperrt = dir.file("gesperrt.dat", beispiel);
    ASSERT_EQ(chmod(gesperrt.c_str(), 0), 0);
    struct Fall {
        std::string name, grund;
    } faelle[] = {
        {dir.path() + "/fehlt.dat", std::strerror(ENOENT)},
        {"", ""},
        {dir.path(), std::strerror(EISDIR)},
        {dir.path() + "/fehlt/satz.dat", std::strerror(ENOENT)},
        {dir.path() + "/gesperrt.dat/x", std::strerror(ENOTDIR)},
    };
    for (const Fall& f : faelle) {
        k.ein_name = f.name;
        EXPECT_EQ(k.open(), 1) << f.name;
        EXPECT_EQ(meldungen(), Zeilen{"open fehler '" + f.name + "'" +
                                      (f.grund.empty() ? "" : ": " + f.grund) + "\n"});
    }
    // Root reads any file: only another user is refused.
    k.ein_name = gesperrt;
    if (geteuid() != 0) {
        EXPECT_EQ(k.open(), 1);
        EXPECT_EQ(meldungen(),
                  Zeilen{"open fehler '" + gesperrt + "': " + std::strerror(EACCES) + "\n"});
    }

    EXPECT_EQ(oeffnen("000 1\n\n001 2\ntit x\n\n000 3\n\n", "falsch.dat"), 1);
    EXPECT_EQ(meldungen(),
              (Zeilen{"rec_anz = 3\n", "rec_anz = 3\nid fehler 000  001 2\ntit x\n\n"}));

    // The first file, its index and the change are all still there.
    EXPECT_EQ(k.anzahl, 4);
    position(2, 2, "000 2\ntit Neu\n013 1");
    EXPECT_EQ(schreiben(), satz1 + "000 2\ntit Neu\n013 1\n\n" + satz3);
}

TEST_F(KemboTest, ReaderStopAndEmptyFiles) {
    // A second empty line hides the rest: open says where.
    ASSERT_EQ(oeffnen("000 1\n\n\n000 2\n\n"), 0);
    EXPECT_EQ(meldungen(),
              (Zeilen{"rec_anz = 1\n", "Leerzeile bei Offset 7" + stopp_meldung, "open OK\n"}));
    // Empty lines alone at the end hide nothing.
    ASSERT_EQ(oeffnen("000 1\n\n\n\r\n"), 0);
    EXPECT_EQ(meldungen(), (Zeilen{"rec_anz = 1\n", "open OK\n"}));

    for (std::string leer : {"", "\n", "\n\n"}) {
        ASSERT_EQ(oeffnen(leer), 0);
        Zeilen m = meldungen();
        ASSERT_FALSE(m.empty());
        EXPECT_EQ(m.front(), "rec_anz = 0\n");
        EXPECT_EQ(m.back(), "open OK\n");
        EXPECT_EQ(k.kapazitaet, 100);
        EXPECT_EQ(k.anzahl, 1);
        position(0, 0, "");
    }
    // Ready for new records.
    upd("000 5\ntit neu\n");
    EXPECT_EQ(k.nr, 1);
    EXPECT_EQ(schreiben(), "000 5\ntit neu\n\n");
}

// The index is built in one pass through a reused buffer, here a small one:
// records that cross its end, one longer than it, and empty lines behind the
// stop that fill more than the grown buffer must index and stop like the
// reader reads.
TEST_F(KemboTest, LargeFileIndexesLikeTheRecordReader) {
    const size_t block = 1024;
    std::string datei;
    for (int i = 1; i <= 600; ++i) {
        datei += "000 " + std::to_string(i) + (i % 3 ? "\n" : "\r\n");
        if (i > 1) datei += "013 " + std::to_string(i / 2) + "\n";
        datei += "tit " + std::string(static_cast<size_t>(i % 200), 'a') + "\n\n";
        if (i == 300) datei += "000 0\nlang " + std::string(9 * block / 4, 'x') + "\n\n";
    }
    const size_t halt = datei.size();
    datei += "\n" + std::string(5 * block, '\n') + "000 99\n";
    {
        KleineBloecke bloecke(block);
        ASSERT_EQ(oeffnen(datei), 0);
    }
    EXPECT_EQ(meldungen(), (Zeilen{"rec_anz = 601\n",
                                   "Leerzeile bei Offset " + std::to_string(halt) + stopp_meldung,
                                   "open OK\n"}));

    FILE* f = fopen(k.ein_name.c_str(), "rb");
    RecordReader r;
    r.fp = f;
    int32_t e = 1;
    for (int64_t pos = 0; r.read() == 0; pos = r.pos, ++e) {
        ASSERT_EQ(k.index[e].pos, pos) << e;
        std::string_view t(r.buf.data(), static_cast<size_t>(r.size));
        int32_t id = std::stoi(std::string(t.substr(4)));
        ASSERT_EQ(k.index[e].id, id) << e;
        ASSERT_EQ(k.index[e].vater, id > 1 ? id / 2 : -1) << e;
    }
    fclose(f);
    EXPECT_EQ(e, 602);
}

TEST_F(KemboTest, ConfiguredCategories) {
    k.id_kat = "ID ";
    k.link_kat = "\nPARENT ";
    ASSERT_EQ(oeffnen("ID 10\nT a\n\nID 11\nPARENT 10\n\n"), 0);
    EXPECT_EQ(k.index[2].id, 11);
    EXPECT_EQ(k.index[2].vater, 10);
    ASSERT_EQ(k.getnr(2), 0);
    ASSERT_EQ(k.vater(), 0);
    EXPECT_EQ(k.id, 10);
    meldungen();
    upd("000 3\n", 1);
    EXPECT_EQ(meldungen(), Zeilen{"000 3\n ohne gültige Kat 000\n"});
    upd("ID 12\nPARENT 10");
    EXPECT_EQ(k.nr, 3);
}

TEST_F(KemboTest, NavigationByNumberIdentifierAndParent) {
    ASSERT_EQ(oeffnen(beispiel), 0);
    meldungen();
    struct Fall {
        const char* was;
        int32_t arg;
        int status;
        Zeilen protokoll;
        int32_t nr, id;
    } faelle[] = {
        {"getnr", 2, 0, {}, 2, 2},
        {"getnr", 0, 1, {"2 nanu?\n"}, 2, 2},
        {"getnr", 103, 1, {"src\\kembo 136 nr 103 nicht im gültigen Bereich\n"}, 2, 2},
        {"getnr", -1, 1, {"src\\kembo 136 nr -1 nicht im gültigen Bereich\n"}, 2, 2},
        {"getnr", 50, 1, {"2 nanu?\n"}, 2, 2},
        {"getid", 3, 0, {}, 3, 3},
        {"getid", -1, 1, {"3 nanu?\n"}, 3, 3},
        {"getid", 77, 1, {"Id 77 nicht gefunden\n"}, 3, 3},
        {"vater", 0, 0, {}, 1, 1},
        {"vater", 0, 1, {"1 hat keinen Vater!\n"}, 1, 1},
        {"getid", 2, 0, {}, 2, 2},
    };
    const std::string texte[] = {"", satz1, satz2, satz3};
    for (const Fall& f : faelle) {
        std::string w = f.was;
        int s = w == "getnr" ? k.getnr(f.arg) : w == "getid" ? k.getid(f.arg) : k.vater();
        SCOPED_TRACE(w + " " + std::to_string(f.arg));
        EXPECT_EQ(s, f.status);
        EXPECT_EQ(meldungen(), f.protokoll);
        position(f.nr, f.id, texte[f.id]);
    }
}

TEST_F(KemboTest, ParentThatIsMissingOrDeleted) {
    ASSERT_EQ(oeffnen("000 1\n\n000 2\n013 9\n\n000 3\n013 1\n\n"), 0);
    ASSERT_EQ(k.getnr(2), 0);
    meldungen();
    EXPECT_EQ(k.vater(), 1);
    EXPECT_EQ(meldungen(), Zeilen{"2 hat keinen Vater!\n"});
    ASSERT_EQ(k.getnr(1), 0);
    upd("");
    ASSERT_EQ(k.getnr(3), 0);
    meldungen();
    EXPECT_EQ(k.vater(), 1);
    EXPECT_EQ(meldungen(), Zeilen{"3 hat keinen Vater!\n"});
    position(3, 3, "000 3\n013 1\n\n");
}

TEST_F(KemboTest, ChildrenAndSiblings) {
    ASSERT_EQ(oeffnen(beispiel), 0);
    meldungen();
    ASSERT_EQ(k.kinder(), 0);
    EXPECT_EQ(aus.absaetze, (Zeilen{satz1, satz2, satz3}));
    EXPECT_EQ(meldungen(), Zeilen{"1 hat 2 Kinder!\n"});

    EXPECT_EQ(k.geschwister(), 1);
    EXPECT_TRUE(aus.absaetze.empty());
    EXPECT_EQ(meldungen(), Zeilen{"1 hat keinen keinen Vater!\n"});

    ASSERT_EQ(k.getnr(2), 0);
    ASSERT_EQ(k.geschwister(), 0);
    EXPECT_EQ(aus.absaetze, (Zeilen{satz1, satz2, satz3}));
    EXPECT_EQ(meldungen(), Zeilen{"2 Geschwister gefunden\n"});
    ASSERT_EQ(k.kinder(), 0);
    EXPECT_EQ(aus.absaetze, Zeilen{satz2});
    EXPECT_EQ(meldungen(), Zeilen{"2 hat 0 Kinder!\n"});

    // A deleted child is no child; a stored one is listed with its new text.
    ASSERT_EQ(k.getnr(3), 0);
    upd("");
    upd("000 2\ntit Geaendert\n013 1\n");
    ASSERT_EQ(k.getnr(1), 0);
    meldungen();
    ASSERT_EQ(k.kinder(), 0);
    EXPECT_EQ(aus.absaetze, (Zeilen{satz1, "000 2\ntit Geaendert\n013 1\n\n"}));
    EXPECT_EQ(meldungen(), Zeilen{"1 hat 1 Kinder!\n"});
}

TEST_F(KemboTest, SearchFindsTheNextRecordAndNeverWraps) {
    ASSERT_EQ(oeffnen(beispiel), 0);
    meldungen();
    k.ausdruck = "tit=Ende";
    ASSERT_EQ(k.suche(), 0);
    position(3, 3, satz3);
    EXPECT_TRUE(meldungen().empty());
    // Past the end the record found stays current, search after search.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(k.suche(), 1);
        EXPECT_EQ(meldungen(), Zeilen{"src\\kembo188Dateiende\n"});
        position(3, 3, satz3);
    }
    // The current record itself is not tested.
    ASSERT_EQ(k.getnr(1), 0);
    k.ausdruck = "Anfang";
    EXPECT_EQ(k.suche(), 1);
    EXPECT_EQ(meldungen(), Zeilen{"src\\kembo188Dateiende\n"});
    position(1, 1, satz1);

    k.ausdruck = "=x";
    EXPECT_EQ(k.suche(), 1);
    Zeilen m = meldungen();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_NE(m[0].find("536"), std::string::npos) << m[0];
    EXPECT_NE(m[0].find("361"), std::string::npos) << m[0];
    position(1, 1, satz1);
}

TEST_F(KemboTest, SearchSeesRecordsInMemoryAndSkipsDeletedOnes) {
    ASSERT_EQ(oeffnen(beispiel), 0);
    ASSERT_EQ(k.getnr(3), 0);
    upd("");
    upd("000 2\ntit Mitte\ntit Ende neu\n013 1\n");
    ASSERT_EQ(k.getnr(1), 0);
    meldungen();
    k.ausdruck = "tit=Ende";
    ASSERT_EQ(k.suche(), 0);
    position(2, 2, "000 2\ntit Mitte\ntit Ende neu\n013 1\n\n");
    EXPECT_EQ(k.suche(), 1);
    // Lines of a record in memory start where its lines start.
    ASSERT_EQ(k.getnr(1), 0);
    k.ausdruck = "013=1";
    ASSERT_EQ(k.suche(), 0);
    EXPECT_EQ(k.nr, 2);
    k.ausdruck = "Neu=x";
    ASSERT_EQ(k.getnr(1), 0);
    EXPECT_EQ(k.suche(), 1);
    upd("000 9\nx\n");
    ASSERT_EQ(k.getnr(1), 0);
    k.ausdruck = "x";
    ASSERT_EQ(k.suche(), 0);
    position(4, 9, "000 9\nx\n\n");
}

TEST_F(KemboTest, UpdReplacesAddsAndRefuses) {
    ASSERT_EQ(oeffnen(beispiel), 0);
    ASSERT_EQ(k.getnr(2), 0);
    meldungen();

    upd("000 2\ntit Mitte neu\n013 1 \n \n\n  ");
    EXPECT_EQ(k.nr, 2);
    ASSERT_TRUE(k.index[2].text);
    EXPECT_EQ(*k.index[2].text, "000 2\ntit Mitte neu\n013 1\n\n");
    EXPECT_EQ(k.index[2].pos, -1);

    upd("000 9\ntit Neun\r\n");
    EXPECT_EQ(k.nr, 4);
    EXPECT_EQ(k.id, 9);
    EXPECT_EQ(k.anzahl, 5);
    EXPECT_EQ(k.index[4].vater, -1);

    upd("000 3\ntit Drei\n013 1");
    EXPECT_EQ(k.nr, 3);
    EXPECT_EQ(meldungen(),
              (Zeilen{"Id 2 gespeichert\n", "Id 9 gespeichert\n", "Id 3 gespeichert\n"}));

    struct Falsch {
        std::string text;
        std::string meldung;
    } falsch[] = {
        {"000 x\n", "000 x\n ohne gültige Kat 000\n"},
        {"tit y", "tit y ohne gültige Kat 000\n"},
        {"000 ", "000  ohne gültige Kat 000\n"},
        {"000 -5\ntit", "000 -5\ntit ohne gültige Kat 000\n"},
        {"000 4\ntit a\n\ntit b", "Leerzeile im Satz: nicht gespeichert\n"},
        {"000 4\ntit a\n\r\n013 1", "Leerzeile im Satz: nicht gespeichert\n"},
        {"000 4\ntit a\n\r", "Leerzeile im Satz: nicht gespeichert\n"},
        // A NUL byte used to cut the record silently.
        {std::string("000 2\ntit Mitte\n013 1\0Rest", 26), "NUL-Byte im Text: nicht gespeichert\n"},
        {std::string("\0", 1), "NUL-Byte im Text: nicht gespeichert\n"},
    };
    for (const Falsch& f : falsch) {
        upd(f.text, 1);
        EXPECT_EQ(meldungen(), Zeilen{f.meldung});
        EXPECT_EQ(k.nr, 3);
        EXPECT_EQ(k.id, 3);
    }
    EXPECT_EQ(k.anzahl, 5);

    const std::string neu2 = "000 2\ntit Mitte neu\n013 1\n\n";
    EXPECT_EQ(schreiben(), satz1 + neu2 + "000 3\ntit Drei\n013 1\n\n" + "000 9\ntit Neun\r\n\n");
    EXPECT_EQ(schreiben(), satz1 + neu2 + "000 3\ntit Drei\n013 1\n\n" + "000 9\ntit Neun\r\n\n");
}

TEST_F(KemboTest, UpdDeletesOnlyAnEntryInUse) {
    ASSERT_EQ(oeffnen(beispiel), 0);
    ASSERT_EQ(k.getnr(3), 0);
    meldungen();
    upd(" \n\n ");
    EXPECT_EQ(meldungen(), Zeilen{"Id 3 gelöscht\n"});
    position(3, 3, " \n\n ");
    EXPECT_EQ(k.index[3].id, -1);
    EXPECT_EQ(k.index[3].vater, 1);
    EXPECT_EQ(k.getnr(3), 1);
    EXPECT_EQ(meldungen(), Zeilen{"3 nanu?\n"});
    EXPECT_EQ(schreiben(), satz1 + satz2);

    // Entry 0 and the free entries are no records to delete.
    ASSERT_EQ(k.getid(1), 0);
    meldungen();
    k.nr = 0;
    upd("", 1);
    EXPECT_EQ(meldungen(), Zeilen{"Nr= 0 ist kein Satz: nichts gelöscht\n"});
    EXPECT_EQ(schreiben(), satz1 + satz2);
}

TEST_F(KemboTest, AtMostTheFreeEntriesTakeNewRecords) {
    ASSERT_EQ(oeffnen(beispiel), 0);
    meldungen();
    // 103 entries: the placeholder, three records and 99 free ones.
    for (int i = 0; i < 99; ++i) upd("000 " + std::to_string(100 + i) + "\n");
    EXPECT_EQ(k.anzahl, 103);
    EXPECT_EQ(meldungen().back(), "Id 198 gespeichert\n");
    upd("000 500\n", 1);
    EXPECT_EQ(meldungen(), Zeilen{"500 passt nicht mehr hinein\n"});
    upd("000 150\ntit wieder\n");
    EXPECT_EQ(k.nr, 54);
    upd("000 1\ntit eins\n");
    EXPECT_EQ(k.nr, 1);
}

// With the table full, a refused new identifier stayed in id: the next
// empty upd then deleted the current record in a message naming the refused
// identifier.
TEST_F(KemboTest, RefusedUpdKeepsIdAndDeleteNamesItsOwnEntry) {
    ASSERT_EQ(oeffnen(beispiel), 0);
    for (int i = 0; i < 99; ++i) upd("000 " + std::to_string(100 + i) + "\n");
    ASSERT_EQ(k.getnr(2), 0);
    meldungen();
    upd("000 1101\ntit voll\n", 1);
    EXPECT_EQ(meldungen(), Zeilen{"1101 passt nicht mehr hinein\n"});
    EXPECT_EQ(k.nr, 2);
    EXPECT_EQ(k.id, 2);
    upd("");
    EXPECT_EQ(meldungen(), Zeilen{"Id 2 gelöscht\n"});
    EXPECT_EQ(k.index[2].id, -1);
    EXPECT_EQ(k.index[1].id, 1);
    EXPECT_EQ(k.index[3].id, 3);
    // Deleting the deleted entry again is no delete.
    upd("", 1);
    EXPECT_EQ(meldungen(), Zeilen{"Nr= 2 ist kein Satz: nichts gelöscht\n"});
}

// The write used to end at the stop: every record behind a double empty
// line was gone from the written file.
TEST_F(KemboTest, BytesBehindTheStopAreWrittenBackUnchanged) {
    const std::string hinten = "\n000 7\ntit hinter\n\n\n\nfrei\r\ntext\n\n000 8\n";
    ASSERT_EQ(oeffnen(beispiel + hinten), 0);
    EXPECT_EQ(k.anzahl, 4);
    EXPECT_EQ(schreiben(), beispiel + hinten);

    ASSERT_EQ(k.getnr(2), 0);
    upd("000 2\ntit Mitte neu\n013 1\n");
    upd("000 9\ntit Neun\n");
    ASSERT_EQ(k.getnr(3), 0);
    upd("");
    const std::string geschrieben = schreiben();
    EXPECT_EQ(geschrieben,
              satz1 + "000 2\ntit Mitte neu\n013 1\n\n" + "000 9\ntit Neun\n\n" + hinten);
    // Also over the open file, and again from there.
    EXPECT_EQ(schreiben("satz.dat"), geschrieben);
    EXPECT_EQ(schreiben("satz.dat"), geschrieben);
    // Opened again, it stops at the same place, and the rest stays.
    ASSERT_EQ(oeffnen(geschrieben, "neu.dat"), 0);
    EXPECT_EQ(k.anzahl, 4);
    EXPECT_EQ(schreiben(), geschrieben);

    // A file that begins with an empty line is all rest.
    ASSERT_EQ(oeffnen("\n" + beispiel), 0);
    upd("000 5\n");
    EXPECT_EQ(schreiben(), "000 5\n\n\n" + beispiel);
}

int dateien_in(const std::string& pfad) {
    DIR* d = opendir(pfad.c_str());
    if (!d) return -1;
    int n = 0;
    while (dirent* e = readdir(d)) n += e->d_name[0] != '.';
    closedir(d);
    return n;
}

// The fd of the open record file, found through the name it was opened by.
int fd_von(const std::string& pfad) {
    char echt[PATH_MAX];
    if (!realpath(pfad.c_str(), echt)) return -1;
    for (int fd = 3; fd < 1024; ++fd) {
        char ziel[PATH_MAX];
        std::string link = "/proc/self/fd/" + std::to_string(fd);
        ssize_t n = readlink(link.c_str(), ziel, sizeof ziel - 1);
        if (n > 0 && std::string(ziel, static_cast<size_t>(n)) == echt) return fd;
    }
    return -1;
}

// A read error ended the index like the end of the file: the open reported
// success over a short index, and a write then dropped the rest.
TEST_F(KemboTest, ReadErrorWhileOpeningFailsTheOpen) {
    ASSERT_EQ(oeffnen(beispiel), 0);
    upd("000 2\ntit Neu\n013 1");
    meldungen();
    // Offset 0 of the process's own memory is not mapped: reading it fails.
    k.ein_name = "/proc/self/mem";
    FILE* probe = fopen(k.ein_name.c_str(), "rb");
    if (!probe) GTEST_SKIP() << "no /proc/self/mem";
    fclose(probe);
    EXPECT_EQ(k.open(), 1);
    EXPECT_EQ(meldungen(), Zeilen{"lese fehler '/proc/self/mem'\n"});
    EXPECT_EQ(k.anzahl, 4);
    position(2, 2, "000 2\ntit Neu\n013 1");
    EXPECT_EQ(schreiben(), satz1 + "000 2\ntit Neu\n013 1\n\n" + satz3);
}

// A read error while writing wrote the records read so far and reported
// success; now the write fails and the old file stays.
TEST_F(KemboTest, ReadErrorWhileWritingKeepsTheOldFile) {
    for (bool im_rest : {false, true}) {
        SCOPED_TRACE(im_rest ? "in the bytes behind the stop" : "in a record");
        Kembo k2;
        k2.log = &log;
        // Larger than the stream's buffer, so that the write reads the file.
        std::string datei = beispiel;
        if (im_rest) {
            datei += "\n";
            for (int i = 0; i < 40000; ++i) datei += "rest\n";
        } else {
            for (int i = 10; i < 6000; ++i) datei += "000 " + std::to_string(i) + "\ntit füllt\n\n";
        }
        k2.ein_name = dir.file("satz.dat", datei);
        ASSERT_EQ(k2.open(), 0);
        k2.aus_name = dir.file("alt.dat", "alt\n");
        meldungen();
        int fd = fd_von(k2.ein_name);
        ASSERT_GE(fd, 0);
        int verzeichnis = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
        ASSERT_GE(verzeichnis, 0);
        if (im_rest) {
            // The records come from memory; only the rest is read from the file.
            for (int32_t e = 1; e <= 3; ++e) {
                ASSERT_EQ(k2.getnr(e), 0);
                k2.upd();
            }
            meldungen();
        }
        ASSERT_EQ(dup2(verzeichnis, fd), fd); // reading a directory fails
        close(verzeichnis);
        EXPECT_EQ(k2.write(), 1);
        EXPECT_EQ(meldungen(), Zeilen{"lese fehler '" + k2.ein_name + "'\n"});
        EXPECT_EQ(TempDir::read(k2.aus_name), "alt\n");
    }
    EXPECT_EQ(dateien_in(dir.path()), 2); // no temporary file left behind
}

TEST_F(KemboTest, NegativeIdentifierAndNulBytesAreWrittenBack) {
    std::string datei = satz1 + "000 -5\ntit neg\n\n" + std::string("000 6\nt a\0b\n\n", 13);
    ASSERT_EQ(oeffnen(datei), 0);
    EXPECT_EQ(k.index[2].id, -5);
    ASSERT_EQ(k.getnr(2), 0);
    EXPECT_EQ(k.id, -5);
    EXPECT_EQ(schreiben(), datei);
}

TEST_F(KemboTest, WriteOverTheOpenFileKeepsEveryRecord) {
    ASSERT_EQ(oeffnen(beispiel), 0);
    ASSERT_EQ(k.getnr(2), 0);
    upd("000 2\ntit Mitte2\n013 1");
    const std::string neu = satz1 + "000 2\ntit Mitte2\n013 1\n\n" + satz3;
    EXPECT_EQ(schreiben("satz.dat"), neu);
    // The engine still reads the records of the file it opened.
    EXPECT_EQ(schreiben("satz.dat"), neu);
    ASSERT_EQ(k.getnr(3), 0);
    EXPECT_EQ(k.text, satz3);
    struct stat st {};
    ASSERT_EQ(stat((dir.path() + "/satz.dat").c_str(), &st), 0);
    EXPECT_NE(st.st_mode & 0600, 0u);
}

TEST_F(KemboTest, FailedWriteKeepsTheOldFile) {
    ASSERT_EQ(oeffnen(beispiel), 0);
    const std::string alt(60, 'x');
    k.aus_name = dir.file("alt.dat", alt);
    meldungen();

    // A file size limit stands in for a full disk.
    struct rlimit vorher {};
    getrlimit(RLIMIT_FSIZE, &vorher);
    auto signal_vorher = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit klein = vorher;
    klein.rlim_cur = 20; // below the 64 bytes to write
    setrlimit(RLIMIT_FSIZE, &klein);
    int s = k.write();
    setrlimit(RLIMIT_FSIZE, &vorher);
    std::signal(SIGXFSZ, signal_vorher);
    EXPECT_EQ(s, 1);
    EXPECT_EQ(meldungen(),
              Zeilen{"schreib fehler '" + k.aus_name + "': " + std::strerror(EFBIG) + "\n"});
    EXPECT_EQ(TempDir::read(k.aus_name), alt);
    EXPECT_EQ(dateien_in(dir.path()), 2);

    // Written in place under a second name, a failed write puts the old
    // bytes back on both.
    const std::string zweit = dir.path() + "/alt2.dat";
    ASSERT_EQ(link(k.aus_name.c_str(), zweit.c_str()), 0);
    schreibnaht_setzen({{"pwrite ziel", 1}});
    s = k.write();
    schreibnaht_setzen();
    EXPECT_EQ(s, 1);
    EXPECT_EQ(meldungen(),
              Zeilen{"schreib fehler '" + k.aus_name + "': " + std::strerror(EIO) + "\n"});
    EXPECT_EQ(TempDir::read(zweit), alt);
    EXPECT_EQ(unlink(zweit.c_str()), 0);

    // The refusal to open names its cause.
    k.aus_name = dir.path();
    EXPECT_EQ(k.write(), 1);
    EXPECT_EQ(meldungen(),
              Zeilen{"open fehler '" + k.aus_name + "': " + std::strerror(EISDIR) + "\n"});

    k.aus_name = dir.path() + "/fehlt/aus.dat";
    EXPECT_EQ(k.write(), 1);
    EXPECT_EQ(meldungen(),
              Zeilen{"open fehler '" + k.aus_name + "': " + std::strerror(ENOENT) + "\n"});
}

TEST_F(KemboTest, BeforeAnyOpen) {
    EXPECT_EQ(k.vater(), 1);
    EXPECT_EQ(k.getnr(1), 1);
    EXPECT_EQ(k.getid(1), 1);
    k.aus_name = dir.path() + "/aus.dat";
    EXPECT_EQ(k.write(), 1);
    EXPECT_EQ(meldungen(),
              (Zeilen{"0 hat keinen Vater!\n", "src\\kembo 136 nr 1 nicht im gültigen Bereich\n",
                      "Id 1 nicht gefunden\n", "keine Datei offen\n"}));
    EXPECT_NE(access(k.aus_name.c_str(), F_OK), 0);
}

// A FIFO is no record file: the open refuses it at once instead of holding
// the window until a writer comes. The file that does open is not handed
// to commands the process starts.
TEST_F(KemboTest, OpenOfAFifoReturnsAtOnce) {
    ASSERT_EQ(oeffnen(beispiel), 0);
    EXPECT_EQ(vererbte_dateien(dir.path()), std::vector<std::string>{});
    meldungen();
    const std::string fifo = dir.path() + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    k.ein_name = fifo;
    int s = 0;
    EXPECT_TRUE(ohne_warten(fifo, [&] { s = k.open(); }));
    EXPECT_EQ(s, 1);
    EXPECT_EQ(meldungen(), Zeilen{"open fehler '" + fifo + "': keine regulaere Datei\n"});
    ASSERT_EQ(k.getnr(3), 0); // the file open before stays
    EXPECT_EQ(k.text, satz3);
}

TEST_F(KemboTest, WriteFollowsLinksAndKeepsOtherNames) {
    ASSERT_EQ(oeffnen(beispiel), 0);
    ASSERT_EQ(k.getnr(2), 0);
    upd("000 2\ntit Neu\n013 1");
    const std::string neu = satz1 + "000 2\ntit Neu\n013 1\n\n" + satz3;
    const std::string p = dir.path() + "/";
    dir.file("ziel.dat", "alt\n");
    ASSERT_EQ(symlink("ziel.dat", (p + "link.dat").c_str()), 0);
    EXPECT_EQ(schreiben("link.dat"), neu);
    struct stat st {};
    ASSERT_EQ(lstat((p + "link.dat").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(TempDir::read(p + "ziel.dat"), neu);

    ASSERT_EQ(link((p + "ziel.dat").c_str(), (p + "zweit.dat").c_str()), 0);
    dir.file("ziel.dat", "alt\n");
    EXPECT_EQ(schreiben("zweit.dat"), neu);
    EXPECT_EQ(TempDir::read(p + "ziel.dat"), neu);
}

// The open file with a second name can only be written in place, under the
// offsets its records were read from: that was refused with a bare "open
// fehler". Now the content is whole before the file is touched, and the
// index follows the records to where they were written, through deletions
// and additions, for the next fetch and the next write.
TEST_F(KemboTest, HardLinkedOpenFileIsWrittenInPlaceAndReadAtItsNewOffsets) {
    const std::string p = dir.path() + "/";
    k.ein_name = dir.file("satz.dat", beispiel);
    ASSERT_EQ(link(k.ein_name.c_str(), (p + "zweit.dat").c_str()), 0);
    ASSERT_EQ(k.open(), 0);
    upd("000 9\ntit Neun");
    ASSERT_EQ(k.getnr(1), 0);
    upd("");
    const std::string neu = satz2 + satz3 + "000 9\ntit Neun\n\n";
    meldungen();
    EXPECT_EQ(schreiben("satz.dat"), neu);
    EXPECT_EQ(TempDir::read(p + "zweit.dat"), neu);
    struct stat st {};
    ASSERT_EQ(stat((p + "satz.dat").c_str(), &st), 0);
    EXPECT_EQ(st.st_nlink, 2u);
    // Record 3 now stands 18 bytes further up.
    ASSERT_EQ(k.getnr(3), 0);
    EXPECT_EQ(k.text, satz3);
    ASSERT_EQ(k.getnr(2), 0);
    upd("000 2\ntit Mitte zwei\n013 1");
    const std::string zweit = "000 2\ntit Mitte zwei\n013 1\n\n" + satz3 + "000 9\ntit Neun\n\n";
    EXPECT_EQ(schreiben("zweit.dat"), zweit);
    EXPECT_EQ(TempDir::read(p + "satz.dat"), zweit);
    EXPECT_EQ(schreiben("aus.dat"), zweit);
    k.ausdruck = "tit=Ende";
    meldungen();
    ASSERT_EQ(k.suche(), 0);
    EXPECT_EQ(k.nr, 3);
    EXPECT_EQ(meldungen(), Zeilen{});
}

// Other programs beside the editor. A bare touch or an append made every
// write unsaveable (217, to any target); a modification time set back after
// a change in place, or a file replaced during the write, let a write over
// the open file through and lose the other's change. Now a write over the
// open file after any change asks first (216: refused until forced), also
// when the change comes during the write; a write (forced, or to another
// file) goes through where every record it reads is as it was read, and
// is refused with 217 naming the record where one is not. The user's edits
// stay in memory whatever is refused.
TEST_F(KemboTest, OutsideChangesAgainstWritesOverTheOpenFileAndElsewhere) {
    const std::string p = dir.path() + "/";
    const std::string pfad = p + "satz.dat";
    const std::string fremd = "000 4\ntit Fremd\n\n";
    struct stat gelesen {};
    auto pwrite_bei = [&](int64_t off, const std::string& b) {
        int fd = ::open(pfad.c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(pwrite(fd, b.data(), b.size(), off), ssize_t(b.size()));
        close(fd);
    };
    auto mtime_zurueck = [&] {
        struct timespec t[2] = {{0, UTIME_OMIT}, gelesen.st_mtim};
        ASSERT_EQ(utimensat(AT_FDCWD, pfad.c_str(), t, 0), 0);
    };
    auto beruehren = [&] { ASSERT_EQ(utimensat(AT_FDCWD, pfad.c_str(), nullptr, 0), 0); };
    auto anhaengen = [&] { std::ofstream(pfad, std::ios::binary | std::ios::app) << fremd; };
    auto satz2_aendern = [&] { // the record the user holds in memory
        pwrite_bei(22, "Mixte");
        mtime_zurueck();
    };
    auto neu_anlegen = [&] {
        ASSERT_EQ(unlink(pfad.c_str()), 0);
        std::string b = beispiel;
        b.replace(b.find("Ende"), 4, "Fern");
        dir.file("satz.dat", b);
        mtime_zurueck();
    };
    auto grenze_verschieben = [&] { // an empty line inside record 1
        pwrite_bei(9, "\n\n");
        mtime_zurueck();
    };
    auto satz3_aendern = [&] {
        pwrite_bei(51, "Fern");
        mtime_zurueck();
    };
    auto umbenennen = [&] {
        dir.file("fremd.tmp", beispiel + fremd);
        ASSERT_EQ(rename((p + "fremd.tmp").c_str(), pfad.c_str()), 0);
    };
    const std::string eigen = satz1 + "000 2\ntit Eigen\n013 1\n\n" + satz3;
    struct Fall {
        const char* name;
        std::function<void()> aendern;
        bool waehrend;     // the change comes while the write is under way
        const char* was;   // what the 216 names
        int erzwungen;     // forced over the open file: 0, 216 or 217
        int anderswo;      // to another file: 0 or 217
        const char* satz;  // the record a 217 names
        bool bytes = true; // the question warns that the other's bytes get lost
    } faelle[] = {
        {"touch", beruehren, false, "Änderungszeit", 0, 0, "", false},
        {"chmod", [&] { ASSERT_EQ(chmod(pfad.c_str(), 0640), 0); }, false, "Statusänderungszeit", 0,
         0, "", false},
        {"append", anhaengen, false, "Größe 80 statt 63", 0, 0, ""},
        {"same size, mtime set back, in a record held in memory", satz2_aendern, false,
         "Statusänderungszeit", 0, 0, ""},
        {"removed and made anew with the same size, mtime set back", neu_anlegen, false, "ersetzt",
         0, 0, ""},
        {"record boundary moved, mtime set back", grenze_verschieben, false, "Statusänderungszeit",
         217, 217, "Satz Nr 1 (Id 1)"},
        {"record read changed, mtime set back", satz3_aendern, false, "Statusänderungszeit", 217,
         217, "Satz Nr 3 (Id 3)"},
        {"replaced by rename during the write", umbenennen, true, "ersetzt", 216, 0, ""},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        unlink(pfad.c_str());
        ASSERT_EQ(oeffnen(beispiel), 0);
        ASSERT_EQ(stat(pfad.c_str(), &gelesen), 0);
        ASSERT_EQ(k.getnr(2), 0);
        upd("000 2\ntit Eigen\n013 1");
        neuer_zeittakt(pfad);
        k.vor_uebernahme = nullptr;
        if (f.waehrend)
            k.vor_uebernahme = umbenennen;
        else
            f.aendern();
        const std::string danach = TempDir::read(pfad);
        const std::string abgelehnt = "src\\kembo216 '" + pfad +
                                      "' wurde seit dem Lesen geändert (" + f.was +
                                      "): nicht geschrieben\n";
        const std::string fremd_am_ort =
            "src\\kembo217 '" + pfad + "': " + f.satz +
            " ist seit dem Öffnen von anderer Seite geändert: nicht geschrieben. Die Änderungen "
            "hier bleiben im Speicher; um sie zu behalten: die geänderten Sätze mit GetId holen "
            "und sichern, die Datei neu öffnen und sie mit Upd wieder eintragen\n";
        meldungen();

        k.aus_name = pfad;
        EXPECT_EQ(k.write(), 1);
        EXPECT_TRUE(k.fremd_geaendert);
        EXPECT_EQ(k.fremd.was, f.was);
        EXPECT_EQ(k.fremd.bytes, f.bytes);
        EXPECT_EQ(meldungen(), Zeilen{abgelehnt});
        const std::string jetzt = TempDir::read(pfad);
        EXPECT_EQ(jetzt, f.waehrend ? beispiel + fremd : danach);

        // Another file takes what the records read still are.
        const std::string aus = p + "aus.dat";
        unlink(aus.c_str());
        k.aus_name = aus;
        EXPECT_EQ(k.write(), f.anderswo ? 1 : 0);
        EXPECT_FALSE(k.fremd_geaendert);
        if (f.anderswo) {
            EXPECT_EQ(meldungen(), Zeilen{fremd_am_ort});
            EXPECT_NE(access(aus.c_str(), F_OK), 0);
        } else {
            EXPECT_EQ(TempDir::read(aus), eigen);
        }

        // Forced: the other's change goes where the user said so, and only
        // there; a change after the question is asked about again.
        meldungen();
        k.aus_name = pfad;
        k.trotzdem = true;
        EXPECT_EQ(k.write(), f.erzwungen ? 1 : 0);
        EXPECT_FALSE(k.trotzdem);
        EXPECT_EQ(k.fremd_geaendert, f.erzwungen == 216);
        if (f.erzwungen == 0) {
            EXPECT_EQ(TempDir::read(pfad), eigen);
            EXPECT_EQ(meldungen(), Zeilen{});
        } else {
            EXPECT_EQ(TempDir::read(pfad), jetzt);
            EXPECT_EQ(meldungen(), Zeilen{f.erzwungen == 217 ? fremd_am_ort : abgelehnt});
        }
        // The edits are still there.
        ASSERT_EQ(k.getid(2), 0);
        EXPECT_EQ(k.text, "000 2\ntit Eigen\n013 1\n\n");
    }
}

// Another program appends a record to the hard-linked open file at each
// call of a write over it, which goes in place. The refusal (216) gave the
// reservation back as if the file still held its old bytes: it cut the
// record off and set the modification time back. Now, up to the last check
// before our first byte, the write is refused, the file is exactly as the
// other program left it on both names, and the user's edits stay in memory
// for the forced write that follows; past that check the write goes
// through. After our own failed write in place, given back, the next write
// goes through without a word: the times that failure moved are ours.
TEST_F(KemboTest, InPlaceWriteLeavesAnotherProgramsChange) {
    const std::string p = dir.path() + "/";
    const std::string pfad = p + "satz.dat", zweit = p + "zweit.dat";
    const std::string fremd = "000 4\ntit Fremd\n\n";
    const std::string eigen = satz1 + "000 2\ntit Eigen\n013 1\n\n" + satz3;
    auto vorbereiten = [&] {
        unlink(pfad.c_str());
        unlink(zweit.c_str());
        k.ein_name = dir.file("satz.dat", beispiel);
        ASSERT_EQ(link(pfad.c_str(), zweit.c_str()), 0);
        ASSERT_EQ(k.open(), 0);
        ASSERT_EQ(k.getnr(2), 0);
        upd("000 2\ntit Eigen\n013 1");
        k.aus_name = pfad;
        meldungen();
        neuer_zeittakt(pfad);
    };
    vorbereiten();
    schreibnaht_setzen({Schreibnaht{}});
    ASSERT_EQ(k.write(), 0);
    const std::vector<std::string> aufrufe = schreibnaht_aufrufe();
    schreibnaht_setzen();
    ASSERT_EQ(TempDir::read(zweit), eigen); // in place
    // The first call after the last check: the read of the new bytes before
    // the first is written; the reservation and the copy come before it.
    size_t grenze = 0;
    while (grenze + 1 < aufrufe.size() &&
           !(aufrufe[grenze] == "pread zwischen" && aufrufe[grenze + 1] == "pwrite ziel"))
        ++grenze;
    ASSERT_NE(std::find(aufrufe.begin(), aufrufe.begin() + long(grenze), "fsync kopie"),
              aufrufe.begin() + long(grenze));
    const std::string abgelehnt = "src\\kembo216 '" + pfad + "' wurde seit dem Lesen geändert (";
    for (uint64_t n = 1; n <= aufrufe.size(); ++n) {
        SCOPED_TRACE(aufrufe[n - 1] + " (" + std::to_string(n) + ")");
        vorbereiten();
        Dateistand nach_fremd;
        schreibnaht_setzen({{"", n, 0, 0, [&] {
                                 std::ofstream(pfad, std::ios::binary | std::ios::app) << fremd;
                                 nach_fremd = stand_von(pfad);
                             }}});
        const int32_t s = k.write();
        schreibnaht_setzen();
        if (n - 1 >= grenze) {
            EXPECT_EQ(s, 0);
            continue;
        }
        EXPECT_EQ(s, 1);
        EXPECT_TRUE(k.fremd_geaendert);
        const Zeilen m = meldungen();
        ASSERT_EQ(m.size(), 1u);
        // It names the other's change, also where one of the save's own
        // later checks said no.
        EXPECT_EQ(m[0], abgelehnt + "Größe " + std::to_string((beispiel + fremd).size()) +
                            " statt " + std::to_string(beispiel.size()) + "): nicht geschrieben\n");
        EXPECT_EQ(TempDir::read(pfad), beispiel + fremd);
        EXPECT_EQ(TempDir::read(zweit), beispiel + fremd);
        EXPECT_TRUE(unveraendert(stand_von(pfad), nach_fremd));
        EXPECT_EQ(dateien_in(dir.path()), 2);
        ASSERT_EQ(k.getid(2), 0);
        EXPECT_EQ(k.text, "000 2\ntit Eigen\n013 1\n\n");
        k.trotzdem = true;
        EXPECT_EQ(k.write(), 0);
        EXPECT_EQ(TempDir::read(zweit), eigen);
    }

    // Our own failures: no room for the copy at either place, a failed sync
    // of the copy at both, the first block written over the old bytes.
    const std::vector<std::vector<Schreibnaht>> eigene = {
        {{"mkostemp kopie", 1, ENOSPC}, {"mkostemp kopie", 2, ENOSPC}},
        {{"fsync kopie", 1, EIO}, {"fsync kopie", 2, EIO}},
        {{"pwrite ziel", 1, EIO}},
    };
    for (const std::vector<Schreibnaht>& naht : eigene) {
        SCOPED_TRACE(naht[0].aufruf);
        vorbereiten();
        schreibnaht_setzen(naht);
        EXPECT_EQ(k.write(), 1);
        schreibnaht_setzen();
        EXPECT_FALSE(k.fremd_geaendert);
        EXPECT_EQ(meldungen(),
                  Zeilen{"schreib fehler '" + pfad + "': " + std::strerror(naht[0].fehler) + "\n"});
        EXPECT_EQ(TempDir::read(zweit), beispiel);
        EXPECT_EQ(k.write(), 0);
        EXPECT_EQ(meldungen(), Zeilen{});
        EXPECT_EQ(TempDir::read(zweit), eigen);
    }
}

// A device or a FIFO named as the output is never replaced by a plain file.
TEST_F(KemboTest, WriteRefusesADeviceOrFifo) {
    ASSERT_EQ(oeffnen(beispiel), 0);
    meldungen();
    const std::string fifo = dir.path() + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::vector<std::string> ziele = {fifo};
    if (geteuid() == 0) {
        // A copy of /dev/null: writing to it would have said nothing.
        const std::string knoten = dir.path() + "/null";
        ASSERT_EQ(mknod(knoten.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
        ziele.push_back(knoten);
    }
    for (const std::string& z : ziele) {
        struct stat vorher {
        }, nachher{};
        ASSERT_EQ(lstat(z.c_str(), &vorher), 0);
        k.aus_name = z;
        int s = 0;
        EXPECT_TRUE(ohne_warten(fifo, [&] { s = k.write(); }));
        EXPECT_EQ(s, 1);
        EXPECT_EQ(meldungen(), Zeilen{"open fehler '" + z + "': keine regulaere Datei\n"});
        ASSERT_EQ(lstat(z.c_str(), &nachher), 0);
        EXPECT_EQ(nachher.st_mode, vorher.st_mode) << z;
        EXPECT_EQ(nachher.st_rdev, vorher.st_rdev) << z;
    }
    EXPECT_EQ(dateien_in(dir.path()), int(1 + ziele.size()));
}

// The read calls this process has made so far; -1 where the system does not
// tell.
int64_t lese_aufrufe() {
    std::ifstream io("/proc/self/io");
    std::string wort;
    int64_t n = -1;
    while (io >> wort)
        if (wort == "syscr:") io >> n;
    return n;
}

// Every action fetched its records through a fresh reader sized from where
// the stream happened to stand: after anything that read to the end of the
// file that was one byte, and the next Write, search or GetNr read the file
// a byte a call. What an action costs must not depend on what came before.
TEST_F(KemboTest, EveryActionReadsInBlocksWhateverCameBefore) {
    if (lese_aufrufe() < 0) GTEST_SKIP() << "/proc/self/io tells no read calls here";
    std::string datei;
    for (int i = 1; i <= 6000; ++i)
        datei += "000 " + std::to_string(i) + "\ntit Titel Nummer " + std::to_string(i) +
                 " mit etwas Text dahinter\n013 1\n\n";
    // One large record, last in the file: its lines cross many blocks.
    datei += "000 6001\n";
    for (int i = 0; i < 20000; ++i)
        datei += "tit eine Zeile des grossen Satzes " + std::to_string(i) + "\n";
    datei += "\n";
    ASSERT_EQ(oeffnen(datei), 0);
    const std::string aus = dir.path() + "/aus.dat";
    auto zaehlen = [](const std::function<void()>& aktion) {
        const int64_t vorher = lese_aufrufe();
        aktion();
        return lese_aufrufe() - vorher;
    };
    auto schreiben_aus = [&] {
        k.aus_name = aus;
        ASSERT_EQ(k.write(), 0);
    };
    auto gross_holen = [&] { ASSERT_EQ(k.getnr(6001), 0); };
    auto erster_holen = [&] { ASSERT_EQ(k.getnr(1), 0); };
    auto bis_zum_ende_suchen = [&] {
        ASSERT_EQ(k.getnr(1), 0);
        k.ausdruck = "tit=xyzzy";
        EXPECT_EQ(k.suche(), 1);
    };
    struct Aktion {
        const char* name;
        std::function<void()> tun;
    } aktionen[] = {{"Write", schreiben_aus},
                    {"GetNr des grossen Satzes", gross_holen},
                    {"GetNr des ersten Satzes", erster_holen}};
    // Each action's first count right after open.
    std::vector<int64_t> erste;
    for (const Aktion& a : aktionen) {
        ASSERT_EQ(k.open(), 0);
        erste.push_back(zaehlen(a.tun));
    }
    ASSERT_EQ(TempDir::read(aus), datei);
    const Aktion davor[] = {{"Write", schreiben_aus},
                            {"Suche bis zum Ende", bis_zum_ende_suchen},
                            {"GetNr des letzten Satzes", gross_holen}};
    for (const Aktion& d : davor) {
        for (size_t i = 0; i < erste.size(); ++i) {
            d.tun();
            const int64_t n = zaehlen(aktionen[i].tun);
            EXPECT_LE(n, 4 * erste[i] + 8) << aktionen[i].name << " nach " << d.name << ": " << n
                                           << " Lesevorgänge, zuerst " << erste[i];
        }
    }
    EXPECT_EQ(TempDir::read(aus), datei);
}

// The name of the open file that another program turned into a link, or a
// link it was opened through that was repointed, reached another file, and
// a write to that name went there without a word, over that file's bytes.
// Now such a write asks (216, saying where the name leads), before it
// starts or when the name is turned during the write; no leaves every file
// as it was, yes writes where the name leads, as the question said.
TEST_F(KemboTest, WriteOverTheOpenNameChecksWhereTheNameLeadsNow) {
    const std::string p = dir.path() + "/";
    const std::string anders = "anders\n";
    const std::string eigen = satz1 + "000 2\ntit Eigen\n013 1\n\n" + satz3;
    auto ln = [](const std::string& ziel, const std::string& name) {
        unlink(name.c_str());
        ASSERT_EQ(symlink(ziel.c_str(), name.c_str()), 0) << name;
    };
    struct Fall {
        const char* name;
        std::string geoeffnet, geschrieben; // names, under p
        std::function<void()> umbiegen;
        std::string wohin;  // where the name leads afterwards
        std::string bleibt; // a file that must keep the records read
        bool bytes;         // the question warns that bytes get lost
        std::string dort;   // what the file the name leads to holds
    };
    const std::vector<Fall> faelle = {
        {"the name replaced by a link to another file", "k.txt", "k.txt",
         [&] {
             dir.file("other.txt", anders);
             ln("other.txt", p + "k.txt");
         },
         p + "other.txt", "", true, anders},
        {"the name replaced by a link to a copy of the records", "k.txt", "k.txt",
         [&] {
             dir.file("kopie.txt", beispiel);
             ln("kopie.txt", p + "k.txt");
         },
         p + "kopie.txt", "", false, beispiel},
        {"the link the file was opened through repointed", "sl", "sl",
         [&] {
             dir.file("other.txt", anders);
             ln("other.txt", p + "sl");
         },
         p + "other.txt", p + "k.txt", true, anders},
        {"a directory on the path replaced by a link", "d/k.txt", "d/k.txt",
         [&] {
             ASSERT_EQ(rename((p + "d").c_str(), (p + "d.alt").c_str()), 0);
             ASSERT_EQ(mkdir((p + "e").c_str(), 0700), 0);
             dir.file("e/k.txt", anders);
             ln("e", p + "d");
         },
         "", p + "d.alt/k.txt", true, anders},
    };
    for (const Fall& f : faelle) {
        for (bool waehrend : {false, true}) {
            for (bool ja : {false, true}) {
                SCOPED_TRACE(std::string(f.name) + (waehrend ? ", during the write" : "") +
                             (ja ? ", yes" : ", no"));
                for (const char* weg : {"k.txt", "sl", "other.txt", "kopie.txt", "d", "e", "d.alt"})
                    std::filesystem::remove_all(p + weg);
                ASSERT_EQ(mkdir((p + "d").c_str(), 0700), 0);
                dir.file(f.geoeffnet == "d/k.txt" ? "d/k.txt" : "k.txt", beispiel);
                if (f.geoeffnet == "sl") ln("k.txt", p + "sl");
                k.ein_name = p + f.geoeffnet;
                ASSERT_EQ(k.open(), 0);
                ASSERT_EQ(k.getnr(2), 0);
                upd("000 2\ntit Eigen\n013 1");
                meldungen();
                k.vor_uebernahme = nullptr;
                if (waehrend)
                    k.vor_uebernahme = [&] {
                        f.umbiegen();
                        k.vor_uebernahme = nullptr;
                    };
                else
                    f.umbiegen();
                const std::string ziel = p + f.geschrieben;
                std::string wohin = f.wohin;
                if (wohin.empty()) {
                    char* echt = realpath(dir.path().c_str(), nullptr);
                    ASSERT_TRUE(echt);
                    wohin = std::string(echt) + "/e/k.txt";
                    std::free(echt);
                }
                const std::string& vorher = f.dort;
                k.aus_name = ziel;
                EXPECT_EQ(k.write(), 1);
                EXPECT_TRUE(k.fremd_geaendert);
                EXPECT_EQ(k.fremd.wohin, wohin);
                EXPECT_EQ(k.fremd.bytes, f.bytes);
                EXPECT_EQ(meldungen(), Zeilen{"src\\kembo216 '" + ziel +
                                              "' wurde seit dem Lesen geändert (zeigt jetzt auf '" +
                                              wohin + "'): nicht geschrieben\n"});
                EXPECT_EQ(TempDir::read(wohin), vorher);
                if (!f.bleibt.empty()) {
                    EXPECT_EQ(TempDir::read(f.bleibt), beispiel);
                }
                if (ja) {
                    k.trotzdem = true;
                    EXPECT_EQ(k.write(), 0);
                    EXPECT_EQ(meldungen(), Zeilen{});
                    EXPECT_EQ(TempDir::read(wohin), eigen);
                    // The name stays a link where it was one.
                    struct stat st {};
                    if (f.wohin == p + "other.txt" || f.wohin == p + "kopie.txt") {
                        ASSERT_EQ(lstat(ziel.c_str(), &st), 0);
                        EXPECT_TRUE(S_ISLNK(st.st_mode));
                    }
                    // Written there, the name leads to the file as written:
                    // the next write goes through without a question.
                    upd("000 3\ntit Ende neu\n013 1");
                    EXPECT_EQ(k.write(), 0);
                }
                if (!f.bleibt.empty()) {
                    EXPECT_EQ(TempDir::read(f.bleibt), beispiel);
                }
                if (!ja) {
                    EXPECT_EQ(TempDir::read(wohin), vorher);
                }
                // No temporary stays behind, also where its directory was
                // moved away during the write.
                for (const auto& e : std::filesystem::recursive_directory_iterator(dir.path()))
                    EXPECT_EQ(e.path().filename().string().find(".txt."), std::string::npos)
                        << e.path();
                // The edits are still there.
                ASSERT_EQ(k.getid(2), 0);
                EXPECT_EQ(k.text, "000 2\ntit Eigen\n013 1\n\n");
            }
        }
    }
}

// Whether the other program's change left every byte as it was (a touch, a
// chmod) is told by the bytes themselves, for a file as read and for one
// as we last wrote it, with CR LF line ends or bytes behind a stop.
TEST_F(KemboTest, QuestionWarnsOfLostBytesOnlyWhereBytesChanged) {
    const std::string pfad = dir.path() + "/satz.dat";
    const std::string dateien[] = {
        beispiel,
        "000 1\r\ntit a\r\n\r\n000 2\r\ntit b\r\n",
        "000 1\ntit a\n\n\n\nhinter dem Halt\n\n000 2\n",
    };
    // Blocks of a few bytes: the stop and the bytes behind it fall apart.
    KleineBloecke bloecke(5);
    for (const std::string& datei : dateien) {
        for (bool selbst_geschrieben : {false, true}) {
            SCOPED_TRACE(datei + (selbst_geschrieben ? " (written by us)" : ""));
            unlink(pfad.c_str());
            ASSERT_EQ(oeffnen(datei), 0);
            if (selbst_geschrieben) {
                upd("000 7\ntit neu");
                k.aus_name = pfad;
                ASSERT_EQ(k.write(), 0);
            }
            const std::string inhalt = TempDir::read(pfad);
            neuer_zeittakt(pfad);
            ASSERT_EQ(utimensat(AT_FDCWD, pfad.c_str(), nullptr, 0), 0);
            k.aus_name = pfad;
            EXPECT_EQ(k.write(), 1);
            EXPECT_TRUE(k.fremd_geaendert);
            EXPECT_FALSE(k.fremd.bytes);
            std::ofstream(pfad, std::ios::binary | std::ios::app) << "x";
            EXPECT_EQ(k.write(), 1);
            EXPECT_TRUE(k.fremd.bytes);
            EXPECT_EQ(TempDir::read(pfad), inhalt + "x");
        }
    }
}

// The rows of the help page's message table, each as the pattern its text
// stands for: an italic part is a value, "..." a longer text.
std::vector<std::pair<std::string, std::regex>> hilfe_meldungen() {
    std::ifstream f(std::string(VUMO_HILFESEITEN) + "/kembo.html", std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    const std::string html = ss.str();
    const size_t a = html.find("<table class=\"meldungen\"");
    const size_t b = html.find("</table>", a);
    std::vector<std::pair<std::string, std::regex>> zeilen;
    if (a == std::string::npos || b == std::string::npos) return zeilen;
    const std::string tabelle = html.substr(a, b - a);
    const std::regex zelle("<tr><td valign=\"top\"><tt>(.*?)</tt></td>");
    for (std::sregex_iterator i(tabelle.begin(), tabelle.end(), zelle), e; i != e; ++i) {
        const std::string text = (*i)[1];
        std::string muster;
        for (size_t q = 0; q < text.size();) {
            if (text.compare(q, 3, "<i>") == 0) {
                q = text.find("</i>", q) + 4;
                muster += "[\\s\\S]+?";
            } else if (text.compare(q, 3, "...") == 0) {
                q += 3;
                muster += "[\\s\\S]*";
            } else if (text.compare(q, 4, "&gt;") == 0 || text.compare(q, 4, "&lt;") == 0) {
                muster += text[q + 1] == 'g' ? ">" : "<";
                q += 4;
            } else if (text.compare(q, 5, "&amp;") == 0) {
                muster += "&";
                q += 5;
            } else {
                if (std::strchr("\\^$.|?*+()[]{}", text[q])) muster += '\\';
                muster += text[q++];
            }
        }
        zeilen.emplace_back(text, std::regex(muster));
    }
    return zeilen;
}

// The help quoted a 217 the program no longer wrote, and said that a write
// to another file was refused where it went through. Every row of its
// message table must be a message the engine gives, and every message the
// engine gives in these situations must have its row.
TEST_F(KemboTest, HelpPageMessageTableIsWhatTheEngineWrites) {
    const auto zeilen = hilfe_meldungen();
    ASSERT_FALSE(zeilen.empty());
    std::vector<std::string> gegeben;
    auto sammeln = [&] {
        std::string davor;
        for (const std::string& a : meldungen()) {
            // A report repeats the call's earlier messages in front.
            std::string t = a.compare(0, davor.size(), davor) == 0 ? a.substr(davor.size()) : a;
            davor = a;
            while (!t.empty() && t.back() == '\n') t.pop_back();
            if (!t.empty()) gegeben.push_back(t);
        }
    };
    const std::string pfad = dir.path() + "/satz.dat";
    {
        Kembo leer;
        leer.log = &log;
        leer.aus_name = pfad;
        leer.write();
        sammeln();
    }
    oeffnen(beispiel);
    for (const std::string& name : {dir.path() + "/fehlt.dat", std::string()}) {
        k.ein_name = name;
        k.open();
    }
    k.ein_name = "/proc/self/mem";
    k.open();
    oeffnen("000 1\n\n001 2\n\n", "falsch.dat");
    oeffnen("000 1\n\n\nrest\n", "halt.dat");
    k.ein_name = dir.file("speicher.dat", beispiel);
    zuteilung::versagen_ab = 4000; // the index, not the small buffers
    k.open();
    zuteilung::versagen_ab = 0;
    sammeln();
    oeffnen(beispiel);
    k.getnr(100000);
    k.getnr(0);
    k.getid(77);
    k.getnr(1);
    k.vater();
    k.kinder();
    k.geschwister();
    k.getnr(2);
    k.geschwister();
    k.ausdruck = "tit=xyzzy";
    k.suche();
    upd("000 2\ntit Neu\n013 1");
    upd("tit ohne Kennung", 1);
    upd("000 2\ntit a\n\ntit b", 1);
    upd(std::string("000 2\ntit \0", 12), 1);
    upd("");
    upd("", 1);
    sammeln();
    for (int i = 0; i <= 100; ++i) k.text = "000 " + std::to_string(1000 + i), k.upd();
    sammeln();
    // Another program: a touch, then record 3 changed in place.
    neuer_zeittakt(pfad);
    ASSERT_EQ(utimensat(AT_FDCWD, pfad.c_str(), nullptr, 0), 0);
    k.aus_name = pfad;
    k.write();
    {
        int fd = ::open(pfad.c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(pwrite(fd, "Fern", 4, 51), 4);
        close(fd);
    }
    k.getnr(3);
    k.aus_name = dir.path() + "/aus.dat";
    k.write();
    sammeln();
    oeffnen(beispiel, "voll.dat");
    struct rlimit vorher {};
    getrlimit(RLIMIT_FSIZE, &vorher);
    auto signal_vorher = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit klein = vorher;
    klein.rlim_cur = 20;
    setrlimit(RLIMIT_FSIZE, &klein);
    k.aus_name = dir.path() + "/gross.dat";
    k.write();
    setrlimit(RLIMIT_FSIZE, &vorher);
    std::signal(SIGXFSZ, signal_vorher);
    sammeln();

    std::set<std::string> getroffen;
    for (const std::string& g : gegeben) {
        bool hat_zeile = false;
        for (const auto& [text, muster] : zeilen) {
            if (!std::regex_match(g, muster)) continue;
            hat_zeile = true;
            getroffen.insert(text);
        }
        EXPECT_TRUE(hat_zeile) << "keine Zeile in der Hilfe für: " << g;
    }
    for (const auto& z : zeilen)
        EXPECT_TRUE(getroffen.count(z.first))
            << "die Hilfe nennt, was das Programm nicht schreibt: " << z.first;
}

} // namespace
