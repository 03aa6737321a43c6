// Control and input files in the panes: loads (menu, drop), saves, the
// decoding of file bytes, edit mode, the output mode and the font.
#include "deskriptoren.h"
#include "gui_support.h"
#include "platform/dateistand.h"
#include "platform/dateisystem.h"
#include "textedit.h"

#include <QAction>
#include <QDockWidget>
#include <QApplication>
#include <QDropEvent>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QMimeData>
#include <QStatusBar>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void ausloesen(Win* w, const char* name) {
    w->findChild<QAction*>(name)->trigger();
}

// Qt delivers a drop only to the widget that accepted the drag's entry.
bool fallen_lassen(TextEdit* pane, QMimeData* daten) {
    QDragEnterEvent rein(QPoint(5, 5), Qt::CopyAction, daten, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(pane->viewport(), &rein);
    if (!rein.isAccepted()) return false;
    QDropEvent ev(QPointF(5, 5), Qt::CopyAction, daten, Qt::LeftButton, Qt::NoModifier);
    ev.setAccepted(false);
    QCoreApplication::sendEvent(pane->viewport(), &ev);
    return ev.isAccepted();
}

bool datei_fallen_lassen(TextEdit* pane, const QString& pfad) {
    QMimeData daten;
    daten.setUrls({QUrl::fromLocalFile(pfad)});
    return fallen_lassen(pane, &daten);
}

QString status(Win* w) {
    return w->statusBar()->currentMessage();
}

// The panes' limit set small for one test function, the shipped one back
// after it, however the function ends.
struct KleineGrenze {
    explicit KleineGrenze(qint64 bytes) { setze_pane_grenze(bytes); }
    ~KleineGrenze() { setze_pane_grenze(pane_grenze_vorgabe); }
};

} // namespace

class DateienTest : public QObject {
    Q_OBJECT
    ZeilenFenster zeilen;

private slots:
    void init() { zeilen.pruefen(); }
    void pane_text_data();
    void pane_text();
    void control_save_load_round_trip();
    void control_load_cut_at_nul_does_not_enable_save();
    void drop_on_control_pane();
    void drop_text_and_output_pane();
    void failed_save_shows_box_and_keeps_file();
    void cancelled_dialogs_change_nothing();
    void input_file_limit_and_edit_mode();
    void input_save_as();
    void save_as_of_a_cut_pane_refused();
    void cut_pane_saves_once_its_whole_text_is_replaced();
    void cut_control_pane_replaced_enables_speichern();
    void output_mode();
    void font_dialog();
    void font_resolution_is_idempotent();
    void font_dialog_ok_without_change_keeps_the_font_data();
    void font_dialog_ok_without_change_keeps_the_font();
    void wait_cursor_while_loading_and_saving();
    void fifo_loads_nothing_at_once();
    void save_over_a_changed_control_file_asks();
    void save_over_a_control_name_that_leads_elsewhere_asks();
    void in_place_save_leaves_another_programs_change();
    void save_keeps_links_and_refuses_a_fifo();
};

void DateienTest::pane_text_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("an_grenze");
    QTest::addColumn<QString>("text");
    QTest::newRow("UTF-8") << QByteArray("gr\xc3\xbcn \xe2\x82\xac") << false << "gr\u00fcn \u20ac";
    QTest::newRow("Latin-1") << QByteArray("gr\xfcn") << false << "gr\u00fcn";
    QTest::newRow("cut at NUL") << QByteArray("ab\0\xff", 4) << false << "ab";
    QTest::newRow("surrogate is no UTF-8")
        << QByteArray("\xed\xa0\x80") << false << "\u00ed\u00a0\u0080";
    QTest::newRow("overlong is no UTF-8") << QByteArray("\xc0\xaf") << false << "\u00c0\u00af";
    QTest::newRow("split at the limit stays UTF-8")
        << QByteArray("\xc3\xbc\xe2\x82") << true << "\u00fc\ufffd\ufffd";
    QTest::newRow("split before a NUL is no UTF-8") << QByteArray("\xc3\0", 2) << true << "\u00c3";
}

void DateienTest::pane_text() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, an_grenze);
    QFETCH(QString, text);
    QCOMPARE(::pane_text(bytes, an_grenze), text);
}

void DateienTest::control_save_load_round_trip() {
    QTemporaryDir dir;
    QString pfad = dir.filePath("prog.osra");
    Fenster w;
    const QString text = "gr\u00fcn \u20ac\nzwei\n";
    w->steuer_edit->setPlainText(text);
    w.dialoge.antworten << pfad << pfad;
    ausloesen(w.win.get(), "speichernals_act");
    QCOMPARE(datei_lesen(pfad), text.toUtf8());
    QCOMPARE(status(w.win.get()), QString("SteuerDatei gespeichert"));
    QVERIFY(w->steuer_name.isEmpty());
    QVERIFY(!w->speichern_act->isEnabled());

    w->steuer_edit->clear();
    ausloesen(w.win.get(), "steuerdatei_laden_act");
    QCOMPARE(w.dialoge.captions, QStringList({"Ausgabedateiname", "Steuerdatei laden"}));
    QCOMPARE(w->steuer_edit->toPlainText(), text);
    QCOMPARE(w->steuer_name, pfad);
    QVERIFY(w->speichern_act->isEnabled());
    QCOMPARE(status(w.win.get()), QString("SteuerDatei geladen"));

    w->steuer_edit->setPlainText(text + "drei");
    ausloesen(w.win.get(), "speichern_act");
    QCOMPARE(datei_lesen(pfad), (text + "drei").toUtf8());
    QCOMPARE(status(w.win.get()), QString("SteuerDatei gespeichert"));

    // A Latin-1 file keeps its letters through load and save.
    QString latin = datei_schreiben(dir, "latin", "gr\xfcn\n");
    w.dialoge.antworten << latin;
    ausloesen(w.win.get(), "steuerdatei_laden_act");
    QCOMPARE(w->steuer_edit->toPlainText(), QString("gr\u00fcn\n"));
    ausloesen(w.win.get(), "speichern_act");
    QCOMPARE(datei_lesen(latin), QByteArray("gr\xc3\xbcn\n"));
    QVERIFY(w.dialoge.boxen.isEmpty());
}

// Saving the pane would write back only the part before the NUL.
void DateienTest::control_load_cut_at_nul_does_not_enable_save() {
    QTemporaryDir dir;
    QString ganz = datei_schreiben(dir, "ganz", "ganz");
    QString nul = datei_schreiben(dir, "nul", QByteArray("vor\0nach", 8));
    Fenster w;
    w.dialoge.antworten << ganz << nul;
    ausloesen(w.win.get(), "steuerdatei_laden_act");
    QVERIFY(w->speichern_act->isEnabled());
    ausloesen(w.win.get(), "steuerdatei_laden_act");
    QCOMPARE(w->steuer_edit->toPlainText(), QString("vor"));
    QCOMPARE(w->steuer_name, nul);
    QVERIFY(!w->speichern_act->isEnabled());
}

void DateienTest::drop_on_control_pane() {
    QTemporaryDir dir;
    QString pfad = datei_schreiben(dir, "prog", "a=1");
    QByteArray gross(int(pane_grenze()) + 1, 'x');
    QString gross_pfad = datei_schreiben(dir, "gross", gross);
    Fenster w;
    QVERIFY(datei_fallen_lassen(w->steuer_edit, pfad));
    QCOMPARE(w->steuer_edit->toPlainText(), QString("a=1"));
    QCOMPARE(w->steuer_edit->fileName, pfad);
    QCOMPARE(w->steuer_name, pfad);
    QVERIFY(w->speichern_act->isEnabled());
    QCOMPARE(status(w.win.get()), QString("SteuerDatei geladen"));
    w->steuer_edit->setPlainText("b=2");
    ausloesen(w.win.get(), "speichern_act");
    QCOMPARE(datei_lesen(pfad), QByteArray("b=2"));

    // Cut at the drop limit: shown cut, never saved over the whole file.
    QVERIFY(datei_fallen_lassen(w->steuer_edit, gross_pfad));
    QCOMPARE(w->steuer_edit->toPlainText().size(), int(pane_grenze()));
    QVERIFY(!w->speichern_act->isEnabled());

    // A file that does not open changes nothing.
    datei_fallen_lassen(w->steuer_edit, dir.filePath("fehlt"));
    QCOMPARE(w->steuer_edit->fileName, gross_pfad);
    QCOMPARE(w->steuer_name, gross_pfad);
}

void DateienTest::drop_text_and_output_pane() {
    QTemporaryDir dir;
    QString ein = datei_schreiben(dir, "ein", "datei");
    Fenster w;
    QVERIFY(datei_fallen_lassen(w->eingabe_edit, ein));
    QCOMPARE(w->eingabe_edit->fileName, ein);
    QCOMPARE(w->eingabe_edit->label->text(), " Eingabe = <tt>" + ein);
    QVERIFY(!w->eingabe_edit->isReadOnly());
    QVERIFY(w->steuer_name.isEmpty());

    QMimeData text;
    text.setText("gezogen");
    QVERIFY(!fallen_lassen(w->eingabe_edit, &text));
    QCOMPARE(w->eingabe_edit->toPlainText(), QString("gezogen"));
    QCOMPARE(w->eingabe_edit->fileName, ein);

    QVERIFY(datei_fallen_lassen(w->ausgabe_edit, ein));
    QCOMPARE(w->ausgabe_edit->toPlainText(), QString("datei"));
    QCOMPARE(w->ausgabe_dock->windowTitle(), QString("Ausgabe temporaer"));
    QVERIFY(!w->speichern_act->isEnabled());

    QMimeData leer; // neither URLs nor text: the pane refuses the drag
    leer.setData("application/x-anderes", "x");
    QVERIFY(!fallen_lassen(w->ausgabe_edit, &leer));
    QCOMPARE(w->ausgabe_edit->toPlainText(), QString("datei"));
}

void DateienTest::failed_save_shows_box_and_keeps_file() {
    QTemporaryDir dir;
    QString pfad = dir.filePath("kein/verzeichnis");
    Fenster w;
    w->steuer_edit->setPlainText("text");
    w.dialoge.antworten << pfad << dir.path();
    ausloesen(w.win.get(), "speichernals_act");
    QCOMPARE(w.dialoge.boxen.size(), 1);
    QCOMPARE(w.dialoge.boxen[0].titel, QString("fehler bein oeffnen"));
    QVERIFY2(w.dialoge.boxen[0].text.startsWith("konnte datei " + pfad + ":\n"),
             qPrintable(w.dialoge.boxen[0].text));
    QVERIFY(w.dialoge.boxen[0].text.endsWith(","));
    QCOMPARE(w.dialoge.boxen[0].knoepfe, QMessageBox::StandardButtons(QMessageBox::Ok));
    QVERIFY(!QFile::exists(pfad));

    // The directory itself cannot be replaced; it stays what it was.
    ausloesen(w.win.get(), "eingabe_speichernals_act");
    QCOMPARE(w.dialoge.boxen.size(), 2);
    QVERIFY(QFileInfo(dir.path()).isDir());
    QVERIFY(status(w.win.get()).isEmpty());
}

void DateienTest::cancelled_dialogs_change_nothing() {
    Fenster w;
    w->steuer_edit->setPlainText("s");
    w->eingabe_edit->setPlainText("e");
    for (const char* a : {"steuerdatei_laden_act", "speichernals_act", "eingabe_laden_act",
                          "eingabe_speichernals_act"})
        ausloesen(w.win.get(), a);
    QCOMPARE(w.dialoge.captions, QStringList({"Steuerdatei laden", "Ausgabedateiname",
                                              "Eingabedatei laden", "Eingabedatei speichern"}));
    QVERIFY(w.dialoge.boxen.isEmpty());
    QCOMPARE(w->steuer_edit->toPlainText(), QString("s"));
    QCOMPARE(w->eingabe_edit->toPlainText(), QString("e"));
    QVERIFY(w->eingabe_edit->fileName.isEmpty() && w->steuer_name.isEmpty());
    QVERIFY(status(w.win.get()).isEmpty());
}

void DateienTest::input_file_limit_and_edit_mode() {
    QCOMPARE(pane_grenze(), qint64(1000000));
    QTemporaryDir dir;
    QString genau = datei_schreiben(dir, "genau", QByteArray(int(pane_grenze()), 'g'));
    QString mehr = datei_schreiben(dir, "mehr", QByteArray(int(pane_grenze()), 'm') + "!");
    Fenster w;
    w.dialoge.antworten << genau << mehr;
    ausloesen(w.win.get(), "eingabe_laden_act");
    QCOMPARE(w->eingabe_edit->toPlainText().size(), int(pane_grenze()));
    QCOMPARE(w->eingabe_edit->fileName, genau);
    QCOMPARE(w->eingabe_edit->label->text(), " EingabeDatei = <tt>" + genau);
    QVERIFY(w->eingabe_edit->isReadOnly());

    ausloesen(w.win.get(), "eingabe_laden_act");
    QString gezeigt = w->eingabe_edit->toPlainText();
    QCOMPARE(gezeigt.size(), int(pane_grenze()));
    QVERIFY(!gezeigt.contains('!'));

    ausloesen(w.win.get(), "editmodus_act");
    QCOMPARE(w->eingabe_edit->label->text(), QString(" Eingabe Editmodus"));
    QVERIFY(w->eingabe_edit->fileName.isEmpty());
    QVERIFY(!w->eingabe_edit->isReadOnly());
    QCOMPARE(w->eingabe_edit->toPlainText(), gezeigt);
}

void DateienTest::input_save_as() {
    QTemporaryDir dir;
    QString ein = datei_schreiben(dir, "ein", "alt");
    QString ziel = dir.filePath("ziel");
    Fenster w;
    w.dialoge.antworten << ein << ziel;
    ausloesen(w.win.get(), "eingabe_laden_act");
    ausloesen(w.win.get(), "eingabe_speichernals_act");
    QCOMPARE(datei_lesen(ziel), QByteArray("alt"));
    QCOMPARE(status(w.win.get()), QString("EingabeDatei gespeichert"));
    QCOMPARE(w->eingabe_edit->fileName, ein);
    QVERIFY(w->eingabe_edit->isReadOnly());
}

// "speichern als" wrote the cut copy of a file loaded cut: the file's rest,
// or everything behind a NUL byte, was lost in the file saved. A file cut at
// 16 bytes is cut all the same; drop_on_control_pane and
// input_file_limit_and_edit_mode cut at the real limit.
void DateienTest::save_as_of_a_cut_pane_refused() {
    KleineGrenze grenze(16);
    QTemporaryDir dir;
    QString gross = datei_schreiben(dir, "gross", QByteArray(int(pane_grenze()) + 1, 'x'));
    QString nul = datei_schreiben(dir, "nul", QByteArray("vor\0nach", 8));
    QString ziel = dir.filePath("ziel");
    struct Fall {
        const char* name;
        std::function<void(Fenster&)> laden;
        const char* speichern;
    } faelle[] = {
        {"control pane, drop over the limit",
         [&](Fenster& w) { datei_fallen_lassen(w->steuer_edit, gross); }, "speichernals_act"},
        {"control pane, menu load with NUL",
         [&](Fenster& w) {
             w.dialoge.antworten << nul;
             ausloesen(w.win.get(), "steuerdatei_laden_act");
         },
         "speichernals_act"},
        {"control pane, command line with NUL",
         [&](Fenster& w) {
             QString osra = datei_schreiben(dir, "p.osra", QByteArray("a\0b", 3));
             w.win = std::make_unique<Win>(QStringList{"vumoqt", osra});
             fenster = w.win.get();
         },
         "speichernals_act"},
        {"input pane, menu load over the limit",
         [&](Fenster& w) {
             w.dialoge.antworten << gross;
             ausloesen(w.win.get(), "eingabe_laden_act");
         },
         "eingabe_speichernals_act"},
        {"input pane, edit mode after a cut load",
         [&](Fenster& w) {
             datei_fallen_lassen(w->eingabe_edit, nul);
             ausloesen(w.win.get(), "editmodus_act");
         },
         "eingabe_speichernals_act"},
        {"input pane, command line over the limit",
         [&](Fenster& w) {
             w.win = std::make_unique<Win>(QStringList{"vumoqt", gross});
             fenster = w.win.get();
         },
         "eingabe_speichernals_act"},
    };
    for (const Fall& f : faelle) {
        Fenster w;
        f.laden(w);
        w.dialoge.captions.clear();
        w.dialoge.antworten = QStringList{ziel};
        ausloesen(w.win.get(), f.speichern);
        QVERIFY2(w.dialoge.boxen.size() == 1, f.name);
        QCOMPARE(w.dialoge.boxen[0].titel, QString("fehler bein speichern"));
        QCOMPARE(w.dialoge.boxen[0].knoepfe, QMessageBox::StandardButtons(QMessageBox::Ok));
        QVERIFY2(w.dialoge.captions.isEmpty(), f.name);
        QVERIFY2(!QFile::exists(ziel), f.name);
    }

    // A text dropped over the cut copy is the whole text: it saves.
    Fenster w;
    datei_fallen_lassen(w->steuer_edit, gross);
    QMimeData text;
    text.setText("ganz");
    fallen_lassen(w->steuer_edit, &text);
    w.dialoge.antworten << ziel;
    ausloesen(w.win.get(), "speichernals_act");
    QVERIFY(w.dialoge.boxen.isEmpty());
    QCOMPARE(datei_lesen(ziel), QByteArray("ganz"));
}

// Replacing the whole text of a pane that once held a cut file still gave
// "Der Bereich zeigt nur einen Teil seiner Datei": the flag stayed until the
// next load.
void DateienTest::cut_pane_saves_once_its_whole_text_is_replaced() {
    QTemporaryDir dir;
    QByteArray zeilen;
    while (zeilen.size() < 1500000) zeilen += "eine Zeile einer grossen Datei, 1,5 MB lang\n";
    QString gross = datei_schreiben(dir, "gross", zeilen);
    QString nul = datei_schreiben(dir, "nul", QByteArray("vor\0nach", 8));
    QString ziel = dir.filePath("ziel");
    auto alles = [](TextEdit* p) { QTest::keyClick(p, Qt::Key_A, Qt::ControlModifier); };
    struct Fall {
        const char* name;
        const QString& datei;
        std::function<void(TextEdit*)> bearbeiten;
        const char* gespeichert; // nullptr: refused
    } faelle[] = {
        {"all selected and typed over", gross,
         [&](TextEdit* p) {
             alles(p);
             QTest::keyClicks(p, "neu");
         },
         "neu"},
        {"emptied, then typed", nul,
         [&](TextEdit* p) {
             alles(p);
             QTest::keyClick(p, Qt::Key_Delete);
             QTest::keyClicks(p, "x");
         },
         "x"},
        {"emptied by backspaces", nul,
         [&](TextEdit* p) {
             p->moveCursor(QTextCursor::End);
             for (int i = 0; i < 3; ++i) QTest::keyClick(p, Qt::Key_Backspace);
         },
         ""},
        {"typed at the end", nul,
         [&](TextEdit* p) {
             p->moveCursor(QTextCursor::End);
             QTest::keyClicks(p, "!");
         },
         nullptr},
        {"first character deleted", gross,
         [&](TextEdit* p) {
             p->moveCursor(QTextCursor::Start);
             QTest::keyClick(p, Qt::Key_Delete);
         },
         nullptr},
        {"all but the last character typed over", nul,
         [&](TextEdit* p) {
             p->moveCursor(QTextCursor::Start);
             p->moveCursor(QTextCursor::Right, QTextCursor::KeepAnchor);
             p->moveCursor(QTextCursor::Right, QTextCursor::KeepAnchor);
             QTest::keyClicks(p, "ne");
         },
         nullptr},
        {"replaced, then undone", nul,
         [&](TextEdit* p) {
             alles(p);
             QTest::keyClicks(p, "neu");
             QTest::keyClick(p, Qt::Key_Z, Qt::ControlModifier);
             QCOMPARE(p->toPlainText(), QString("vor"));
         },
         nullptr},
        {"replaced, undone, redone", nul,
         [&](TextEdit* p) {
             alles(p);
             QTest::keyClicks(p, "neu");
             QTest::keyClick(p, Qt::Key_Z, Qt::ControlModifier);
             QTest::keyClick(p, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
         },
         "neu"},
        {"replaced, undone, edited", nul,
         [&](TextEdit* p) {
             alles(p);
             QTest::keyClicks(p, "neu");
             QTest::keyClick(p, Qt::Key_Z, Qt::ControlModifier);
             p->moveCursor(QTextCursor::End);
             QTest::keyClicks(p, "abc");
         },
         nullptr},
    };
    // One window for all cases: each begins with a load, which replaces the
    // pane's text, its undo steps and its cut state.
    Fenster w;
    for (const Fall& f : faelle) {
        QFile::remove(ziel);
        w.dialoge.boxen.clear();
        w.dialoge.antworten = QStringList{f.datei};
        ausloesen(w.win.get(), "eingabe_laden_act");
        ausloesen(w.win.get(), "editmodus_act");
        QVERIFY(w->eingabe_edit->geschnitten);
        f.bearbeiten(w->eingabe_edit);
        w.dialoge.antworten = QStringList{ziel};
        ausloesen(w.win.get(), "eingabe_speichernals_act");
        if (f.gespeichert) {
            QVERIFY2(w.dialoge.boxen.isEmpty(), f.name);
            QCOMPARE(datei_lesen(ziel), QByteArray(f.gespeichert));
        } else {
            QVERIFY2(w.dialoge.boxen.size() == 1, f.name);
            QCOMPARE(w.dialoge.boxen[0].titel, QString("fehler bein speichern"));
            QVERIFY2(!QFile::exists(ziel), f.name);
        }
    }
}

// The control pane: "   speichern" comes back with the whole text replaced
// and writes to the loaded file; an undo takes it away again.
void DateienTest::cut_control_pane_replaced_enables_speichern() {
    QTemporaryDir dir;
    QString nul = datei_schreiben(dir, "nul", QByteArray("vor\0nach", 8));
    Fenster w;
    w.dialoge.antworten << nul;
    ausloesen(w.win.get(), "steuerdatei_laden_act");
    QVERIFY(!w->speichern_act->isEnabled());
    QTest::keyClick(w->steuer_edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(w->steuer_edit, "a=1");
    QVERIFY(w->speichern_act->isEnabled());
    QTest::keyClick(w->steuer_edit, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(!w->speichern_act->isEnabled());
    QTest::keyClick(w->steuer_edit, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(w->speichern_act->isEnabled());
    ausloesen(w.win.get(), "speichern_act");
    QCOMPARE(datei_lesen(nul), QByteArray("a=1"));
    QVERIFY(w.dialoge.boxen.isEmpty());

    // A control file named on the command line never enables the action.
    QString osra = datei_schreiben(dir, "p.osra", QByteArray("a\0b", 3));
    Fenster kommando({"vumoqt", osra});
    QTest::keyClick(kommando->steuer_edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(kommando->steuer_edit, "b=2");
    QVERIFY(!kommando->speichern_act->isEnabled());
}

void DateienTest::output_mode() {
    Fenster w;
    w.dialoge.antworten << "/tmp/aus.txt";
    ausloesen(w.win.get(), "ausgabe_datei_act");
    QCOMPARE(w->ausgabe_name, QString("/tmp/aus.txt"));
    QCOMPARE(w->ausgabe_dock->windowTitle(), QString(" Ausgabe = /tmp/aus.txt"));
    ausloesen(w.win.get(), "ausgabe_temporaer_act");
    QVERIFY(w->ausgabe_name.isEmpty());
    QCOMPARE(w->ausgabe_dock->windowTitle(), QString("Ausgabe temporaer"));
    ausloesen(w.win.get(), "ausgabe_datei_act"); // cancelled
    QVERIFY(w->ausgabe_name.isEmpty());
    QCOMPARE(w->ausgabe_dock->windowTitle(), QString(" Ausgabe = "));
    QCOMPARE(w.dialoge.captions, QStringList({"Ausgabedateiname", "Ausgabedateiname"}));
}

// Qt's own font dialog, accepted as soon as it shows: OK without a change.
class EchterFontDialog : public FakeDialoge {
public:
    QFont font(bool* ok, const QFont& start) override {
        font_start = start;
        auto* timer = new QTimer;
        QObject::connect(timer, &QTimer::timeout, [timer] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<QFontDialog*>(w); d && d->isVisible()) {
                    timer->deleteLater();
                    d->accept();
                }
        });
        timer->start(10);
        return Dialoge::font(ok, start);
    }
};

void DateienTest::font_dialog() {
    Fenster w;
    const QFont protokoll = w->protokoll_edit->font();
    for (TextEdit* t : {w->steuer_edit, w->eingabe_edit, w->ausgabe_edit}) {
        QFontInfo info(t->font());
        QVERIFY(info.fixedPitch());
        QCOMPARE(info.pointSize(), 11);
        QCOMPARE(t->font().family(), info.family());
    }

    // The dialog starts on the pane's own font, not on the one it then sets;
    // an alias the dialog offers ("monospace") reaches the panes as the face
    // it shows, so the next dialog starts there.
    const QFont vorher = w->eingabe_edit->font();
    w.dialoge.font_ok = true;
    w.dialoge.font_antwort = QFont("monospace", 17);
    ausloesen(w.win.get(), "changeFont_act");
    QCOMPARE(w.dialoge.font_start, vorher);
    const QFont gewaehlt = w->eingabe_edit->font();
    QCOMPARE(gewaehlt.family(), QFontInfo(w.dialoge.font_antwort).family());
    for (TextEdit* t : {w->steuer_edit, w->eingabe_edit, w->ausgabe_edit}) {
        QCOMPARE(t->font(), gewaehlt);
        QCOMPARE(QFontInfo(t->font()).family(), gewaehlt.family());
        QCOMPARE(t->font().pointSize(), 17);
    }
    QCOMPARE(w->protokoll_edit->font(), protokoll);

    w.dialoge.font_ok = false;
    ausloesen(w.win.get(), "changeFont_act");
    QCOMPARE(w.dialoge.font_start, gewaehlt);
    QCOMPARE(w->steuer_edit->font(), gewaehlt);
}

// Every installed family, also one named with its foundry where several
// foundries provide it, resolves to a font that resolves to itself.
void DateienTest::font_resolution_is_idempotent() {
    QStringList familien = QFontDatabase().families();
    familien << "courier"
             << "monospace";
    for (const QString& familie : familien) {
        QFont f(familie, 11);
        f.setStyleHint(QFont::TypeWriter);
        const QFont einmal = gezeigte_schrift(f);
        QCOMPARE(QFontInfo(einmal).family(), einmal.family());
        QCOMPARE(gezeigte_schrift(einmal), einmal);
    }
    const QFont pane = pane_schrift();
    QCOMPARE(gezeigte_schrift(pane), pane);
}

// OK without a change gave the panes another face: the dialog knew no
// "courier", and it preselected the first style its list holds ("Oblique")
// for a font without a style name. Rows: the panes' own font, each style of
// its family, and styles asked for without a style name.
void DateienTest::font_dialog_ok_without_change_keeps_the_font_data() {
    QTest::addColumn<QFont>("schrift");
    const QFont pane = pane_schrift();
    QTest::newRow("pane font") << pane;
    const QFontDatabase db;
    for (const QString& stil : db.styles(pane.family())) {
        QFont f = db.font(pane.family(), stil, 13);
        QTest::newRow(qPrintable("style " + stil)) << gezeigte_schrift(f);
    }
    QFont kursiv = pane;
    kursiv.setItalic(true);
    QTest::newRow("italic without style name") << kursiv;
    QFont fett = pane;
    fett.setBold(true);
    fett.setPointSize(14);
    QTest::newRow("bold 14 without style name") << fett;
}

void DateienTest::font_dialog_ok_without_change_keeps_the_font() {
    QFETCH(QFont, schrift);
    Fenster& w = *zeilen;
    for (TextEdit* t : {w->steuer_edit, w->eingabe_edit, w->ausgabe_edit}) t->setFont(schrift);
    const QFont vorher = w->eingabe_edit->font();
    const QFontInfo vorher_info(vorher);
    EchterFontDialog echt;
    dialoge_setzen(&echt);
    ausloesen(w.win.get(), "changeFont_act");
    dialoge_setzen(&w.dialoge); // the window stays for the next row
    QCOMPARE(echt.font_start, vorher);
    for (TextEdit* t : {w->steuer_edit, w->eingabe_edit, w->ausgabe_edit}) {
        QCOMPARE(t->font(), vorher);
        const QFontInfo info(t->font());
        QCOMPARE(info.family(), vorher_info.family());
        QCOMPARE(info.styleName(), vorher_info.styleName());
        QCOMPARE(info.weight(), vorher_info.weight());
        QCOMPARE(info.italic(), vorher_info.italic());
        QCOMPARE(info.pointSize(), vorher_info.pointSize());
    }
}

// Loading a large control file showed no sign of life for seconds. The
// text is replaced, and a save reports, under the wait cursor; it is gone
// after, and a failed save's box comes without it.
void DateienTest::wait_cursor_while_loading_and_saving() {
    QTemporaryDir dir;
    const QString datei = datei_schreiben(dir, "text", "inhalt\n");
    Fenster w;
    QList<bool> beim_laden;
    for (TextEdit* t : {w->steuer_edit, w->eingabe_edit})
        QObject::connect(t->document(), &QTextDocument::contentsChange,
                         [&] { beim_laden << wartecursor_gezeigt(); });
    w.dialoge.antworten << datei << datei;
    ausloesen(w.win.get(), "steuerdatei_laden_act");
    ausloesen(w.win.get(), "eingabe_laden_act");
    QVERIFY(datei_fallen_lassen(w->steuer_edit, datei));
    QVERIFY(beim_laden.size() >= 3);
    QVERIFY(!beim_laden.contains(false));
    QVERIFY(!QApplication::overrideCursor());

    QList<bool> beim_speichern;
    QObject::connect(w->statusBar(), &QStatusBar::messageChanged,
                     [&] { beim_speichern << wartecursor_gezeigt(); });
    w.dialoge.antworten << dir.filePath("neu") << dir.filePath("fehlt/neu");
    ausloesen(w.win.get(), "speichern_act");
    ausloesen(w.win.get(), "eingabe_speichernals_act");
    ausloesen(w.win.get(), "speichernals_act");
    QCOMPARE(datei_lesen(dir.filePath("neu")), QByteArray("inhalt\n"));
    QCOMPARE(beim_speichern, QList<bool>({true, true}));
    QVERIFY(!QApplication::overrideCursor());
    QCOMPARE(w.dialoge.boxen.size(), 1);
    QVERIFY(!w.dialoge.boxen[0].wartecursor);
}

// A FIFO would hold the window in its open until a writer comes; a pane
// shows regular files only, so nothing is loaded and nothing changes.
void DateienTest::fifo_loads_nothing_at_once() {
    QTemporaryDir dir;
    const QString fifo = dir.filePath("fifo");
    QCOMPARE(mkfifo(fifo.toUtf8().constData(), 0600), 0);
    Fenster w;
    w->steuer_edit->setPlainText("s");
    w->eingabe_edit->setPlainText("e");
    w.dialoge.antworten << fifo << fifo;
    QVERIFY(ohne_warten(fifo.toStdString(), [&] {
        ausloesen(w.win.get(), "steuerdatei_laden_act");
        ausloesen(w.win.get(), "eingabe_laden_act");
        datei_fallen_lassen(w->eingabe_edit, fifo);
    }));
    QCOMPARE(w->steuer_edit->toPlainText(), QString("s"));
    QCOMPARE(w->eingabe_edit->toPlainText(), QString("e"));
    QVERIFY(w->eingabe_edit->fileName.isEmpty() && w->steuer_name.isEmpty());
    QVERIFY(!w->speichern_act->isEnabled());
    QVERIFY(w.dialoge.boxen.isEmpty());
}

// A save through a link writes the file it names and leaves the link; a file
// with a second name shows the text under both; a FIFO is refused, not
// replaced by a plain file.
void DateienTest::save_keeps_links_and_refuses_a_fifo() {
    QTemporaryDir dir;
    const QString ziel = datei_schreiben(dir, "ziel", "alt");
    const QString link = dir.filePath("link"), zweit = dir.filePath("zweit");
    QVERIFY(QFile::link("ziel", link));
    QCOMPARE(::link(ziel.toUtf8().constData(), zweit.toUtf8().constData()), 0);
    const QString fifo = dir.filePath("fifo");
    QCOMPARE(mkfifo(fifo.toUtf8().constData(), 0600), 0);
    Fenster w;
    w->steuer_edit->setPlainText("neu");
    w.dialoge.antworten << link;
    ausloesen(w.win.get(), "speichernals_act");
    QCOMPARE(datei_lesen(ziel), QByteArray("neu"));
    QVERIFY(QFileInfo(link).isSymLink());

    w->eingabe_edit->setPlainText("zweit");
    w.dialoge.antworten << zweit << fifo;
    ausloesen(w.win.get(), "eingabe_speichernals_act");
    QCOMPARE(datei_lesen(ziel), QByteArray("zweit"));
    QVERIFY(w.dialoge.boxen.isEmpty());

    QVERIFY(ohne_warten(fifo.toStdString(),
                        [&] { ausloesen(w.win.get(), "eingabe_speichernals_act"); }));
    QCOMPARE(w.dialoge.boxen.size(), 1);
    QCOMPARE(w.dialoge.boxen[0].titel, QString("fehler bein oeffnen"));
    QVERIFY2(w.dialoge.boxen[0].text.startsWith("konnte datei " + fifo + ":\n"),
             qPrintable(w.dialoge.boxen[0].text));
    struct stat st {};
    QCOMPARE(lstat(fifo.toUtf8().constData(), &st), 0);
    QVERIFY(S_ISFIFO(st.st_mode));
    QCOMPARE(
        QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size(),
        4);
}

// "   speichern" over a control file someone else changed since it was
// loaded asks: Nein keeps the other's file (and the next save asks again),
// Ja saves, and the next save of our own file asks nothing. "speichern als"
// to another file never asks.
void DateienTest::save_over_a_changed_control_file_asks() {
    QTemporaryDir dir;
    const QString pfad = dir.filePath("prog.osra"), kopie = dir.filePath("kopie.osra");
    Fenster w;
    // Another program's change: an append, a replacement by rename, a
    // same-size edit whose modification time it set back (only the
    // status-change time tells), or an append while the save writes.
    enum Art { anhaengen, umbenennen, mtime_zurueck, waehrend };
    struct Fall {
        const char* name;
        Art art;
        bool ja;
        const char* was; // what the question names
    } faelle[] = {
        {"appended, Nein", anhaengen, false, "Größe 8 statt 4"},
        {"replaced by rename, Ja", umbenennen, true, "ersetzt"},
        {"same size with the old mtime, Nein", mtime_zurueck, false, "Statusänderungszeit"},
        {"same size with the old mtime, Ja", mtime_zurueck, true, "Statusänderungszeit"},
        {"appended during the write, Nein", waehrend, false, "Größe 8 statt 4"},
        {"appended during the write, Ja", waehrend, true, "Größe 8 statt 4"}};
    const auto anhaengen_an = [&] {
        QFile d(pfad);
        QVERIFY(d.open(QIODevice::Append) && d.write("c=3\n") == 4);
    };
    for (const Fall& f : faelle) {
        datei_schreiben(dir, "prog.osra", "a=1\n");
        w.dialoge.antworten << pfad;
        ausloesen(w.win.get(), "steuerdatei_laden_act");
        w->steuer_edit->setPlainText("b=2\n");
        w->speichern_probe = nullptr;
        struct stat geladen {};
        QCOMPARE(stat(QFile::encodeName(pfad).constData(), &geladen), 0);
        neuer_zeittakt(QFile::encodeName(pfad).toStdString());
        QByteArray fremd = "a=1\nc=3\n";
        if (f.art == umbenennen) {
            const QString neu = datei_schreiben(dir, "fremd", "c=3\n");
            QCOMPARE(std::rename(QFile::encodeName(neu), QFile::encodeName(pfad)), 0);
            fremd = "c=3\n";
        } else if (f.art == anhaengen) {
            anhaengen_an();
        } else if (f.art == mtime_zurueck) {
            QFile d(pfad);
            QVERIFY(d.open(QIODevice::ReadWrite) && d.write("a=9\n") == 4);
            d.close();
            const struct timespec zeiten[2] = {geladen.st_atim, geladen.st_mtim};
            QCOMPARE(utimensat(AT_FDCWD, QFile::encodeName(pfad).constData(), zeiten, 0), 0);
            fremd = "a=9\n";
        } else {
            w->speichern_probe = [&, einmal = true]() mutable {
                if (einmal) anhaengen_an();
                einmal = false;
            };
        }
        w.dialoge.boxen.clear();
        w.dialoge.ja = {f.ja};
        ausloesen(w.win.get(), "speichern_act");
        QCOMPARE(w.dialoge.boxen.size(), 1);
        QCOMPARE(w.dialoge.boxen[0].titel, QString("Datei geändert"));
        QCOMPARE(w.dialoge.boxen[0].text,
                 "Die Steuerdatei " + pfad + " wurde seit dem Laden von anderer Seite geändert (" +
                     f.was +
                     ").\nTrotzdem speichern? Die anderen Änderungen gehen dabei verloren.");
        QCOMPARE(w.dialoge.boxen[0].knoepfe, QMessageBox::Yes | QMessageBox::No);
        QVERIFY(!w.dialoge.boxen[0].wartecursor);
        QCOMPARE(datei_lesen(pfad), f.ja ? QByteArray("b=2\n") : fremd);
        QCOMPARE(status(w.win.get()),
                 f.ja ? QString("SteuerDatei gespeichert") : QString("SteuerDatei geladen"));

        w.dialoge.antworten << kopie;
        ausloesen(w.win.get(), "speichernals_act");
        QCOMPARE(datei_lesen(kopie), QByteArray("b=2\n"));
        ausloesen(w.win.get(), "speichern_act");
        QCOMPARE(w.dialoge.boxen.size(), f.ja ? 1 : 2);
        QCOMPARE(datei_lesen(pfad), f.ja ? QByteArray("b=2\n") : fremd);
    }
}

// The control file's name turned into a link to another file (or to a copy
// of its bytes), a link it was loaded through repointed, a directory on its
// path replaced by a link: "   speichern" asks where the name leads now;
// Nein leaves every file as it was, Ja saves where the name leads.
void DateienTest::save_over_a_control_name_that_leads_elsewhere_asks() {
    QTemporaryDir dir;
    const std::string p = QFile::encodeName(dir.path()).toStdString() + "/";
    const auto ln = [](const std::string& ziel, const std::string& name) {
        std::filesystem::remove(name);
        std::filesystem::create_symlink(ziel, name);
    };
    const auto schreiben = [&](const std::string& name, const QByteArray& b) {
        datei_schreiben(dir, QFile::decodeName(name.c_str()), b);
    };
    struct Fall {
        const char* name;
        std::string geladen;
        std::function<void()> umbiegen;
        std::string wohin;  // where the name leads afterwards, under p
        std::string bleibt; // a file that must keep the loaded bytes
        QByteArray dort;    // what the file there holds
    };
    const Fall faelle[] = {
        {"name turned into a link to another file", "prog.osra",
         [&] {
             schreiben("anders.osra", "x=1\n");
             ln("anders.osra", p + "prog.osra");
         },
         "anders.osra", "", "x=1\n"},
        {"name turned into a link to a copy", "prog.osra",
         [&] {
             schreiben("kopie.osra", "a=1\n");
             ln("kopie.osra", p + "prog.osra");
         },
         "kopie.osra", "", "a=1\n"},
        {"link loaded through repointed", "sl",
         [&] {
             schreiben("anders.osra", "x=1\n");
             ln("anders.osra", p + "sl");
         },
         "anders.osra", "prog.osra", "x=1\n"},
        {"directory on the path replaced by a link", "d/prog.osra",
         [&] {
             std::filesystem::rename(p + "d", p + "d.alt");
             std::filesystem::create_directory(p + "e");
             schreiben("e/prog.osra", "x=1\n");
             ln("e", p + "d");
         },
         "e/prog.osra", "d.alt/prog.osra", "x=1\n"},
    };
    char* echt = realpath(p.c_str(), nullptr);
    QVERIFY(echt);
    const std::string echt_p = std::string(echt) + "/";
    std::free(echt);
    for (const Fall& f : faelle) {
        for (bool ja : {false, true}) {
            const QByteArray fall = QByteArray(f.name) + (ja ? ", Ja" : ", Nein");
            for (const char* weg :
                 {"prog.osra", "sl", "anders.osra", "kopie.osra", "d", "e", "d.alt"})
                std::filesystem::remove_all(p + weg);
            std::filesystem::create_directory(p + "d");
            schreiben(f.geladen == "d/prog.osra" ? "d/prog.osra" : "prog.osra", "a=1\n");
            if (f.geladen == "sl") ln("prog.osra", p + "sl");
            Fenster w;
            const QString pfad = QFile::decodeName((p + f.geladen).c_str());
            w.dialoge.antworten << pfad;
            ausloesen(w.win.get(), "steuerdatei_laden_act");
            w->steuer_edit->setPlainText("b=2\n");
            f.umbiegen();
            const std::string wohin = (f.geladen == "d/prog.osra" ? echt_p : p) + f.wohin;
            w.dialoge.ja = {ja};
            ausloesen(w.win.get(), "speichern_act");
            QVERIFY2(w.dialoge.boxen.size() == 1, fall.constData());
            const QString ort = QFile::decodeName(wohin.c_str());
            QCOMPARE(w.dialoge.boxen[0].text,
                     "Die Steuerdatei " + pfad + " zeigt jetzt auf " + ort +
                         ", nicht mehr auf die Datei von vorher.\nTrotzdem speichern? "
                         "Geschrieben wird dann nach " +
                         ort + "; was dort steht, geht dabei verloren.");
            QCOMPARE(datei_lesen(ort), ja ? QByteArray("b=2\n") : f.dort);
            if (!f.bleibt.empty())
                QCOMPARE(datei_lesen(QFile::decodeName((p + f.bleibt).c_str())),
                         QByteArray("a=1\n"));
            if (ja) { // saved there: the next save asks nothing
                ausloesen(w.win.get(), "speichern_act");
                QCOMPARE(w.dialoge.boxen.size(), 1);
            }
        }
    }
}

// "   speichern" over a hard-linked control file goes in place. Another
// program's append at each call of that save, up to the last check before
// our first byte, was cut off again (and its modification time set back)
// before the question came. Now the question comes over the file as the
// other program left it, Nein keeps it so, bytes and times, and the pane
// keeps the user's text, which Ja then saves; past the last check the save
// goes through without a question. After our own failed save in place the
// next save asks nothing: the times that failure moved are ours.
void DateienTest::in_place_save_leaves_another_programs_change() {
    QTemporaryDir dir;
    const QString pfad = dir.filePath("prog.osra"), zweit = dir.filePath("zweit.osra");
    const std::string name = QFile::encodeName(pfad).toStdString();
    Fenster w;
    auto laden = [&] {
        QFile::remove(pfad);
        QFile::remove(zweit);
        datei_schreiben(dir, "prog.osra", "a=1\n");
        QCOMPARE(::link(name.c_str(), QFile::encodeName(zweit).constData()), 0);
        w.dialoge.antworten << pfad;
        ausloesen(w.win.get(), "steuerdatei_laden_act");
        w->steuer_edit->setPlainText("b=2\n");
        w.dialoge.boxen.clear();
        neuer_zeittakt(name);
    };
    laden();
    schreibnaht_setzen({Schreibnaht{}});
    ausloesen(w.win.get(), "speichern_act");
    const std::vector<std::string> aufrufe = schreibnaht_aufrufe();
    schreibnaht_setzen();
    QCOMPARE(datei_lesen(zweit), QByteArray("b=2\n")); // in place
    // The first call after the last check: the read of the new bytes before
    // the first is written; the reservation and the copy come before it.
    size_t grenze = 0;
    while (grenze + 1 < aufrufe.size() &&
           !(aufrufe[grenze] == "pread zwischen" && aufrufe[grenze + 1] == "pwrite ziel"))
        ++grenze;
    QVERIFY(std::find(aufrufe.begin(), aufrufe.begin() + long(grenze), "fsync kopie") !=
            aufrufe.begin() + long(grenze));
    for (uint64_t n = 1; n <= aufrufe.size(); ++n) {
        const QByteArray wo = QByteArray::fromStdString(aufrufe[n - 1]) + " (" +
                              QByteArray::number(qulonglong(n)) + ")";
        laden();
        Dateistand nach_fremd;
        schreibnaht_setzen({{"", n, 0, 0, [&] {
                                 QFile d(pfad);
                                 if (d.open(QIODevice::Append)) d.write("c=3\n");
                                 d.close();
                                 nach_fremd = stand_von(name);
                             }}});
        w.dialoge.ja = {false};
        ausloesen(w.win.get(), "speichern_act");
        schreibnaht_setzen();
        if (n - 1 >= grenze) {
            QVERIFY2(w.dialoge.boxen.isEmpty(), wo.constData());
            QVERIFY2(datei_lesen(pfad).startsWith("b=2\n"), wo.constData());
            continue;
        }
        QVERIFY2(w.dialoge.boxen.size() == 1, wo.constData());
        QVERIFY2(w.dialoge.boxen[0].titel == "Datei geändert", wo.constData());
        QVERIFY2(datei_lesen(pfad) == "a=1\nc=3\n", wo.constData());
        QVERIFY2(datei_lesen(zweit) == "a=1\nc=3\n", wo.constData());
        QVERIFY2(unveraendert(stand_von(name), nach_fremd), wo.constData());
        QVERIFY2(w->steuer_edit->toPlainText() == "b=2\n", wo.constData());
        QVERIFY2(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size() == 2,
                 wo.constData());
        w.dialoge.ja = {true};
        ausloesen(w.win.get(), "speichern_act");
        QVERIFY2(w.dialoge.boxen.size() == 2, wo.constData());
        QVERIFY2(datei_lesen(zweit) == "b=2\n", wo.constData());
    }

    // No room for the copy of the old bytes at either place.
    laden();
    schreibnaht_setzen({{"mkostemp kopie", 1, ENOSPC}, {"mkostemp kopie", 2, ENOSPC}});
    ausloesen(w.win.get(), "speichern_act");
    schreibnaht_setzen();
    QCOMPARE(w.dialoge.boxen.size(), 1);
    QCOMPARE(w.dialoge.boxen[0].titel, QString("fehler bein oeffnen"));
    QCOMPARE(datei_lesen(zweit), QByteArray("a=1\n"));
    ausloesen(w.win.get(), "speichern_act");
    QCOMPARE(w.dialoge.boxen.size(), 1);
    QCOMPARE(datei_lesen(zweit), QByteArray("b=2\n"));
    QCOMPARE(status(w.win.get()), QString("SteuerDatei gespeichert"));
}

QTEST_MAIN(DateienTest)
#include "dateien_test.moc"
