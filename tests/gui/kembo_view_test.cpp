// The record editor view over the engine: buttons enabled by opening, the
// shortcuts after several showings, the position display, the panes, and
// records stored back in the encoding they were shown in.
#include "deskriptoren.h"
#include "gui_support.h"
#include "kembo.h"
#include "textedit.h"
#include "zuteilung.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>
#include <QTest>
#include <QTextCursor>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray beispiel =
    "000 1\ntit Anfang\n\n000 2\ntit Mitte\n013 1\n\n000 3\ntit Ende\n013 1\n\n";

// Answers the configuration dialog from a list; none left: cancelled.
class CfgDialoge : public FakeDialoge {
public:
    QStringList texte;
    int gefragt = 0;
    QString text(QWidget*, const QString& titel, const QString& label, const QString& vorgabe,
                 bool* ok) override {
        ++gefragt;
        frage = titel + "|" + label + "|" + vorgabe;
        *ok = !texte.isEmpty();
        return *ok ? texte.takeFirst() : QString();
    }
    QString frage;
};

struct Kembofenster {
    Fenster w;
    CfgDialoge dialoge;
    QTemporaryDir dir;

    Kembofenster() {
        dialoge_setzen(&dialoge);
        zeigen("kembo_show_act");
    }
    Win* operator->() const { return w.win.get(); }
    void zeigen(const char* act) { w->findChild<QAction*>(act)->trigger(); }
    void oeffnen(const QByteArray& bytes) {
        dialoge.antworten << datei_schreiben(dir, "satz.dat", bytes);
        w->kembo_open_knopf->click();
    }
    void eingeben(const QString& zeile, QPushButton* knopf) {
        w->kembo_zeile->setText(zeile);
        knopf->click();
    }
    QString status() const { return w->statusBar()->currentMessage(); }
    QList<QPushButton*> gesperrte() const {
        return {w->kembo_write_knopf,       w->kembo_getnr_knopf, w->kembo_suche_knopf,
                w->kembo_geschwister_knopf, w->kembo_getid_knopf, w->kembo_upd_knopf,
                w->kembo_kinder_knopf};
    }
    QByteArray schreiben() {
        QString pfad = dir.filePath("aus.dat");
        dialoge.antworten << pfad;
        w->kembo_write_knopf->click();
        return datei_lesen(pfad);
    }
};

} // namespace

class KemboViewTest : public QObject {
    Q_OBJECT
private slots:
    void buttons_disabled_until_open();
    void shortcuts_once_after_several_shows();
    void position_display_and_navigation();
    void records_keep_their_encoding();
    void record_with_nul_is_not_stored_from_the_pane();
    void line_typed_at_the_end_is_stored();
    void failed_open_keeps_title_and_record();
    void memory_running_out_ends_the_action_only();
    void write_over_a_changed_file_asks();
};

void KemboViewTest::buttons_disabled_until_open() {
    Kembofenster k;
    for (QPushButton* b : k.gesperrte()) QVERIFY(!b->isEnabled());
    QVERIFY(k->kembo_open_knopf->isEnabled() && k->kembo_hilfe_knopf->isEnabled());

    k.oeffnen(beispiel);
    QCOMPARE(k.dialoge.captions, QStringList{"Eingabedateiname"});
    for (QPushButton* b : k.gesperrte()) QVERIFY(b->isEnabled());
    QCOMPARE(k->windowTitle(), "Kembo " + k.dir.filePath("satz.dat"));
    QCOMPARE(k->kembo_text->toPlainText(), QString("000 1\ntit Anfang"));
    QCOMPARE(k->protokoll_edit->toPlainText(), QString("rec_anz = 3\n\nopen OK\n"));
    QCOMPARE(k.status(), QString("Nr= 1  Id= 1"));
    QVERIFY(!QApplication::overrideCursor());

    // Another view and back: disabled again, the file still open.
    k.zeigen("sort_show_act");
    k.zeigen("kembo_show_act");
    for (QPushButton* b : k.gesperrte()) QVERIFY(!b->isEnabled());
    QCOMPARE(k->kembo->nr, 1);
    QCOMPARE(k->kembo->anzahl, 4);

    // A cancelled open reports, keeps the file and enables the buttons.
    k->protokoll_edit->clear();
    k->kembo_open_knopf->click();
    QCOMPARE(k->protokoll_edit->toPlainText(), QString("open fehler ''\n"));
    for (QPushButton* b : k.gesperrte()) QVERIFY(b->isEnabled());
    QCOMPARE(k->kembo->anzahl, 4);
    QCOMPARE(k->kembo_text->toPlainText(), QString("000 1\ntit Anfang"));

    QCOMPARE(k.schreiben(), beispiel);
    QCOMPARE(k.dialoge.captions.last(), QString("Ausgabedateiname"));
    k->protokoll_edit->clear();
    k->kembo_write_knopf->click(); // cancelled
    QCOMPARE(k->protokoll_edit->toPlainText(), QString("open fehler ''\n"));
}

void KemboViewTest::shortcuts_once_after_several_shows() {
    Kembofenster k;
    for (const char* act :
         {"osra_show_act", "kembo_show_act", "statistik_show_act", "kembo_show_act"})
        k.zeigen(act);
    k->show();
    QApplication::setActiveWindow(k.w.win.get());
    QVERIFY(QTest::qWaitForWindowActive(k.w.win.get()));
    QCOMPARE(k->findChildren<QShortcut*>("kembo_vater_shortcut").size(), 1);
    k.oeffnen(beispiel);
    k.eingeben("3", k->kembo_getnr_knopf);

    QTest::keyClick(k->kembo_zeile, Qt::Key_V, Qt::AltModifier);
    QCOMPARE(k.status(), QString("Nr= 1  Id= 1"));
    QCOMPARE(k->kembo_text->toPlainText(), QString("000 1\ntit Anfang"));
    // No parent: the message, and the record pane shows the held text again.
    k->kembo_text->setPlainText("bearbeitet");
    k->protokoll_edit->clear();
    QTest::keyClick(k->kembo_zeile, Qt::Key_V, Qt::AltModifier);
    QCOMPARE(k->protokoll_edit->toPlainText(), QString("1 hat keinen Vater!\n"));
    QCOMPARE(k->kembo_text->toPlainText(), QString("000 1\ntit Anfang"));

    struct Fall {
        QString eingabe;
        std::string id_kat, link_kat;
    } faelle[] = {
        {"ID PARENT", "ID ", "\nPARENT "},
        {"000", "000 ", "\nPARENT "}, // no second part: the link category stays
        {"000  013", "000 ", "\n "},
        {"000 013", "000 ", "\n013 "},
    };
    for (const Fall& f : faelle) {
        k.dialoge.texte << f.eingabe;
        int vorher = k.dialoge.gefragt;
        QTest::keyClick(k->kembo_zeile, Qt::Key_C, Qt::AltModifier);
        QCOMPARE(k.dialoge.gefragt, vorher + 1);
        QCOMPARE(k->kembo->id_kat, f.id_kat);
        QCOMPARE(k->kembo->link_kat, f.link_kat);
    }
    QCOMPARE(k.dialoge.frage, QString("CFG fuer Kembo|Erste(Id)_Kat Link_Kat|000 013"));
    k.dialoge.texte.clear();
    QTest::keyClick(k->kembo_zeile, Qt::Key_C, Qt::AltModifier); // cancelled
    QCOMPARE(k->kembo->link_kat, std::string("\n013 "));
}

void KemboViewTest::position_display_and_navigation() {
    Kembofenster k;
    k.oeffnen(beispiel);
    k.eingeben("2", k->kembo_getnr_knopf);
    QCOMPARE(k.status(), QString("Nr= 2  Id= 2"));
    QCOMPARE(k->kembo_text->toPlainText(), QString("000 2\ntit Mitte\n013 1"));

    k->protokoll_edit->clear();
    k.eingeben("keine Zahl", k->kembo_getnr_knopf);
    QCOMPARE(k->protokoll_edit->toPlainText(), QString("2 nanu?\n"));
    QCOMPARE(k.status(), QString("Nr= 2  Id= 2"));

    k.eingeben("3", k->kembo_getid_knopf);
    QCOMPARE(k.status(), QString("Nr= 3  Id= 3"));
    k.eingeben("1", k->kembo_getid_knopf);

    k.eingeben("tit=Ende", k->kembo_suche_knopf);
    QCOMPARE(k.status(), QString("Nr= 3  Id= 3"));
    QCOMPARE(k->kembo_text->toPlainText(), QString("000 3\ntit Ende\n013 1"));

    k->kembo_geschwister_knopf->click();
    QCOMPARE(k->ausgabe_edit->toPlainText(),
             QString("000 1\ntit Anfang\n\n\n000 2\ntit Mitte\n013 1\n\n\n"
                     "000 3\ntit Ende\n013 1\n\n"));
    QVERIFY(k->protokoll_edit->toPlainText().endsWith("2 Geschwister gefunden\n"));
    k->kembo_kinder_knopf->click();
    QCOMPARE(k->ausgabe_edit->toPlainText(), QString("000 3\ntit Ende\n013 1\n\n"));
    QCOMPARE(k->ausgabe_dock->windowTitle(), QString("Familie"));

    // Storing under a new identifier adds a record at the end.
    k->kembo_text->setPlainText("000 9\ntit Neun\n");
    k->kembo_upd_knopf->click();
    QCOMPARE(k.status(), QString("Nr= 4  Id= 9"));
    QCOMPARE(k.schreiben(), beispiel + "000 9\ntit Neun\n\n");
}

void KemboViewTest::records_keep_their_encoding() {
    Kembofenster k;
    const QByteArray utf8 = "000 1\ntit \xC3\x9C"
                            "ber\n\n";
    const QByteArray latin1 = "000 2\ntit \xDC"
                              "ber\n\n";
    k.oeffnen(utf8 + latin1);
    QCOMPARE(k->kembo_text->toPlainText(), QString::fromUtf8("000 1\ntit Über"));
    k->kembo_upd_knopf->click();
    k.eingeben("2", k->kembo_getnr_knopf);
    QCOMPARE(k->kembo_text->toPlainText(), QString::fromUtf8("000 2\ntit Über"));
    k->kembo_upd_knopf->click();
    QVERIFY(k->kembo->index[1].text && k->kembo->index[2].text);
    QCOMPARE(k.schreiben(), utf8 + latin1);

    // A character outside Latin-1 in a Latin-1 record is refused, where it
    // used to become "?"; in a UTF-8 record it is stored.
    k->protokoll_edit->clear();
    k->kembo_text->setPlainText(QString::fromUtf8("000 2\ntit Über 10 €\n"));
    k->kembo_upd_knopf->click();
    QCOMPARE(k->protokoll_edit->toPlainText(),
             QString::fromUtf8("Zeichen '€' passt nicht in Latin-1: nicht gespeichert\n"));
    QCOMPARE(k->kembo->text, std::string("000 2\ntit \xDC"
                                         "ber")); // the text stored before
    QCOMPARE(k.status(), QString("Nr= 2  Id= 2"));
    k.eingeben("1", k->kembo_getnr_knopf);
    k->kembo_text->setPlainText(QString::fromUtf8("000 1\ntit Über 10 €\n"));
    k->kembo_upd_knopf->click();
    QCOMPARE(k.schreiben(), QByteArray("000 1\ntit \xC3\x9C"
                                       "ber 10 \xE2\x82\xAC\n\n") +
                                latin1);
}

// A record holding a NUL byte is shown cut at it; storing the pane would
// have cut the record.
void KemboViewTest::record_with_nul_is_not_stored_from_the_pane() {
    Kembofenster k;
    const QByteArray nul("000 1\ntit a\0b\n\n", 15);
    k.oeffnen(nul + "000 2\ntit zwei\n\n");
    QCOMPARE(k->kembo_text->toPlainText(), QString("000 1\ntit a"));
    k->protokoll_edit->clear();
    k->kembo_text->setPlainText("000 1\ntit a neu");
    k->kembo_upd_knopf->click();
    QCOMPARE(k->protokoll_edit->toPlainText(),
             QString("Satz mit NUL-Byte: im Feld nicht bearbeitbar, nicht gespeichert\n"));
    QVERIFY(!k->kembo->index[1].text);
    // The next record is shown whole again and stores.
    k.eingeben("2", k->kembo_getnr_knopf);
    k->kembo_upd_knopf->click();
    QVERIFY(k->kembo->index[2].text);
    QCOMPARE(k.schreiben(), nul + "000 2\ntit zwei\n\n");
}

// The pane showed the closing empty line: a line typed after Return at the
// end followed an empty line, and the text was refused.
void KemboViewTest::line_typed_at_the_end_is_stored() {
    Kembofenster k;
    k.oeffnen(beispiel);
    k.eingeben("2", k->kembo_getnr_knopf);
    k->kembo_text->setFocus();
    k->kembo_text->moveCursor(QTextCursor::End);
    QTest::keyClick(k->kembo_text, Qt::Key_Return);
    QTest::keyClicks(k->kembo_text, "020 neu");
    QTest::keyClick(k->kembo_text, Qt::Key_Return);
    QTest::keyClick(k->kembo_text, Qt::Key_Return); // empty lines at the end are dropped
    k->protokoll_edit->clear();
    k->kembo_upd_knopf->click();
    QCOMPARE(k->protokoll_edit->toPlainText(), QString("Id 2 gespeichert\n"));
    QCOMPARE(k.schreiben(), QByteArray("000 1\ntit Anfang\n\n000 2\ntit Mitte\n013 1\n020 neu\n\n"
                                       "000 3\ntit Ende\n013 1\n\n"));

    // An empty line inside is still refused, and the engine keeps the record.
    k->kembo_text->setPlainText("000 2\ntit a\n\ntit b");
    k->kembo_upd_knopf->click();
    QVERIFY(k->protokoll_edit->toPlainText().endsWith("Leerzeile im Satz: nicht gespeichert\n"));
    QCOMPARE(k->kembo->text, std::string("000 2\ntit Mitte\n013 1\n020 neu\n\n"));
}

// A failed open named the new file in the title while the buttons went on
// acting on the old one. A FIFO fails at once instead of holding the window
// until some writer comes.
void KemboViewTest::failed_open_keeps_title_and_record() {
    Kembofenster k;
    k.oeffnen(beispiel);
    const QString titel = k->windowTitle();
    k.eingeben("2", k->kembo_getnr_knopf);
    const QString fifo = k.dir.filePath("fifo");
    QCOMPARE(mkfifo(fifo.toUtf8().constData(), 0600), 0);
    for (QString name : {k.dir.filePath("fehlt.dat"),
                         datei_schreiben(k.dir, "falsch.dat", "001 1\n\n"), k.dir.path(), fifo}) {
        k.dialoge.antworten << name;
        QVERIFY(ohne_warten(fifo.toStdString(), [&] { k->kembo_open_knopf->click(); }));
        if (name == fifo)
            QVERIFY(k->protokoll_edit->toPlainText().endsWith("open fehler '" + fifo +
                                                              "': keine regulaere Datei\n"));
        QCOMPARE(k->windowTitle(), titel);
        QCOMPARE(k->kembo_text->toPlainText(), QString("000 2\ntit Mitte\n013 1"));
        QCOMPARE(k.status(), QString("Nr= 2  Id= 2"));
        for (QPushButton* b : k.gesperrte()) QVERIFY(b->isEnabled());
    }
    k.eingeben("3", k->kembo_getnr_knopf);
    QCOMPARE(k->kembo_text->toPlainText(), QString("000 3\ntit Ende\n013 1"));
}

// An action that ran out of memory threw out of its slot and ended the
// program, with every change only the engine held. Now it reports, the
// engine keeps the record it held, and the same action goes through once
// the memory is there.
void KemboViewTest::memory_running_out_ends_the_action_only() {
    Kembofenster k;
    k.oeffnen(beispiel);
    const QString gross = "000 9\ntit " + QString(200000, 'x');
    struct Fall {
        const char* name;
        QPushButton* knopf;
        QString zeile, text;
        QString danach; // the protocol's end once the memory is there
    } faelle[] = {
        {"upd", k->kembo_upd_knopf, "", gross, "Id 9 gespeichert\n"},
        // Searching the record held in memory copies it.
        {"suche", k->kembo_suche_knopf, "000=9", "", ""},
    };
    for (const Fall& f : faelle) {
        if (f.text.isEmpty())
            k.eingeben("1", k->kembo_getnr_knopf);
        else
            k->kembo_text->setPlainText(f.text);
        k->kembo_zeile->setText(f.zeile);
        const std::string vorher = k->kembo->text;
        const QString status = k.status();
        k->protokoll_edit->clear();
        zuteilung::versagen_ab = 100000;
        f.knopf->click();
        zuteilung::versagen_ab = 0;
        QVERIFY2(k->protokoll_edit->toPlainText().endsWith("malloc fehler\n"), f.name);
        QCOMPARE(k->kembo->text, vorher);
        QCOMPARE(k.status(), status);
        k->protokoll_edit->clear();
        f.knopf->click();
        QVERIFY2(k->protokoll_edit->toPlainText().endsWith(f.danach), f.name);
        QCOMPARE(k.status(), QString("Nr= 4  Id= 9"));
    }
    QCOMPARE(k->kembo_text->toPlainText(), gross);
}

// A write over the open file that someone else changed since it was read
// asks: Nein keeps the other's file (and the next write asks again), Ja
// writes ours, and the next write of our own file asks nothing. A touch, an
// append or a change with its modification time set back used to give no
// question but 217 or a silent write; they ask now. Where a record the write
// must read really changed, Ja ends in 217 naming it, the file untouched.
void KemboViewTest::write_over_a_changed_file_asks() {
    Kembofenster k;
    const QString pfad = k.dir.filePath("satz.dat");
    const QByteArray name = QFile::encodeName(pfad);
    const QByteArray fremd = "000 1\ntit Fremde\n\n";
    const QByteArray eigen = "000 1\ntit Eigen\n\n" + beispiel.mid(18);
    struct stat gelesen {};
    auto an_ort = [&](qint64 off, const QByteArray& b) {
        QFile d(pfad);
        QVERIFY(d.open(QIODevice::ReadWrite) && d.seek(off) && d.write(b) == b.size());
        d.close();
        struct timespec t[2] = {{0, UTIME_OMIT}, gelesen.st_mtim};
        QCOMPARE(utimensat(AT_FDCWD, name.constData(), t, 0), 0);
    };
    const QString anders = k.dir.filePath("anders.dat");
    const auto umbiegen = [&] {
        datei_schreiben(k.dir, "anders.dat", "000 5\ntit Anders\n\n");
        QVERIFY(QFile::remove(pfad));
        QCOMPARE(symlink("anders.dat", name.constData()), 0);
    };
    struct Fall {
        const char* name;
        std::function<void()> aendern;
        bool ja;
        QString was;           // what the 216 names
        bool satz_weg = false; // a record the write reads changed: 217 after Ja
        bool bytes = true;     // the question warns of the other's lost bytes
    } faelle[] = {
        {"replaced, Nein",
         [&] {
             const QString neu = datei_schreiben(k.dir, "fremd", fremd);
             QCOMPARE(std::rename(QFile::encodeName(neu), name), 0);
         },
         false, "ersetzt"},
        {"replaced, Ja",
         [&] {
             const QString neu = datei_schreiben(k.dir, "fremd", fremd);
             QCOMPARE(std::rename(QFile::encodeName(neu), name), 0);
         },
         true, "ersetzt"},
        {"appended, Ja",
         [&] {
             QFile d(pfad);
             QVERIFY(d.open(QIODevice::Append) && d.write(fremd) == fremd.size());
         },
         true, "Größe"},
        {"touched, Nein", [&] { QCOMPARE(utimensat(AT_FDCWD, name.constData(), nullptr, 0), 0); },
         false, "Änderungszeit", false, false},
        {"touched, Ja", [&] { QCOMPARE(utimensat(AT_FDCWD, name.constData(), nullptr, 0), 0); },
         true, "Änderungszeit", false, false},
        {"record in memory changed, mtime set back, Ja", [&] { an_ort(10, "Fremde"); }, true,
         "Statusänderungszeit"},
        {"record read changed, mtime set back", [&] { an_ort(28, "Fremde"); }, true,
         "Statusänderungszeit", true},
        {"removed, Ja", [&] { QVERIFY(QFile::remove(pfad)); }, true, std::strerror(ENOENT), false,
         false},
        {"turned into a link to another file, Nein", umbiegen, false, "zeigt jetzt auf '" + anders},
        {"turned into a link to another file, Ja", umbiegen, true, "zeigt jetzt auf '" + anders},
    };
    for (const Fall& f : faelle) {
        QFile::remove(pfad);
        k.oeffnen(beispiel);
        QCOMPARE(stat(name.constData(), &gelesen), 0);
        k->kembo_text->setPlainText("000 1\ntit Eigen");
        k->kembo_upd_knopf->click();
        neuer_zeittakt(name.toStdString());
        f.aendern();
        const QByteArray danach = datei_lesen(pfad);
        k.dialoge.boxen.clear();
        k.dialoge.ja = {f.ja};
        k->protokoll_edit->clear();
        k.dialoge.antworten << pfad;
        k->kembo_write_knopf->click();
        const QString protokoll = k->protokoll_edit->toPlainText();
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY2(protokoll.startsWith("src\\kembo216 '" + pfad +
                                      "' wurde seit dem Lesen geändert (" + f.was),
                 qPrintable(f.name + (": " + protokoll)));
        if (f.satz_weg) {
            QVERIFY2(protokoll.contains("src\\kembo217 '" + pfad + "': Satz Nr 2 (Id 2) ist"),
                     qPrintable(protokoll));
            QCOMPARE(k.dialoge.boxen.size(), 1);
            QCOMPARE(datei_lesen(pfad), danach);
            continue;
        }
        QCOMPARE(k.dialoge.boxen.size(), 1);
        QCOMPARE(k.dialoge.boxen[0].titel, QString("Datei geändert"));
        const QString frage = k.dialoge.boxen[0].text;
        if (f.was == std::strerror(ENOENT))
            QCOMPARE(frage, pfad + " ist seit dem Lesen von anderer Seite entfernt worden (" +
                                f.was +
                                ").\nTrotzdem schreiben? Die Datei wird dann neu angelegt.");
        else if (f.was.startsWith("zeigt"))
            QCOMPARE(frage, pfad + " zeigt jetzt auf " + anders +
                                ", nicht mehr auf die Datei von vorher.\nTrotzdem schreiben? "
                                "Geschrieben wird dann nach " +
                                anders + "; was dort steht, geht dabei verloren.");
        else if (f.bytes)
            QVERIFY2(frage.startsWith(pfad + " wurde seit dem Lesen von anderer Seite geändert (" +
                                      f.was) &&
                         frage.endsWith(").\nTrotzdem schreiben? Die anderen Änderungen gehen "
                                        "dabei verloren."),
                     qPrintable(frage));
        else
            QCOMPARE(frage, pfad + " wurde seit dem Lesen von anderer Seite berührt (" + f.was +
                                "), kein Byte ist anders.\nTrotzdem schreiben?");
        QCOMPARE(k.dialoge.boxen[0].knoepfe, QMessageBox::Yes | QMessageBox::No);
        QVERIFY(!k.dialoge.boxen[0].wartecursor);
        QCOMPARE(datei_lesen(pfad), f.ja ? eigen : danach);

        k.dialoge.antworten << pfad;
        k->kembo_write_knopf->click();
        QCOMPARE(k.dialoge.boxen.size(), f.ja ? 1 : 2);
        QCOMPARE(datei_lesen(pfad), f.ja ? eigen : danach);
    }
}

QTEST_MAIN(KemboViewTest)
#include "kembo_view_test.moc"
