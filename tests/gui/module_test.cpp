// The module buttons reach the real tools: a run through the dispatcher
// shows the tool's output and its summary in the panes.
#include "gui_support.h"
#include "textedit.h"

#include <QPlainTextEdit>
#include <QTest>

// Each test builds a Fenster, fills its panes, and calls the window's verzweige slot by id with no
// probe installed, so the tool behind the id runs. The ids are 3 for sorting, 5 for line selection
// and 2 for an Ostrivo program.
class ModuleTest : public QObject {
    Q_OBJECT
private slots:
    void typed_text_sorted_into_the_output_pane();
    void input_file_selected_into_an_output_file();
    void ostrivo_program_over_typed_lines();
};

void ModuleTest::typed_text_sorted_into_the_output_pane() {
    Fenster w;
    w->eingabe_edit->setPlainText("b\na\nc\n");
    // invokeMethod finds the slot by name through the meta-object system and returns false if no
    // slot of that name takes one int, so the QVERIFY also guards the slot's signature.
    QVERIFY(QMetaObject::invokeMethod(w.win.get(), "verzweige", Q_ARG(int, 3)));
    QCOMPARE(w->ausgabe_edit->toPlainText(), QString("a\nb\nc\n"));
    // An empty box list means the run ended without any error or status message.
    QVERIFY(w.dialoge.boxen.isEmpty());
}

void ModuleTest::input_file_selected_into_an_output_file() {
    QTemporaryDir dir;
    QString ein = datei_schreiben(dir, "ein", QByteArray("Goethe\nSchiller\nGoethe Faust\n"));
    Fenster w;
    w->eingabe_edit->fileName = ein;
    // The path is queued as the dialog seam's answer before ausgabe_datei is invoked, so the file
    // dialog that slot asks gets it without a user.
    w.dialoge.antworten << dir.filePath("aus");
    QVERIFY(QMetaObject::invokeMethod(w.win.get(), "ausgabe_datei"));
    // Two of the three input lines contain the control text "Goethe". The RECSEL log line below
    // counts them as 2 of 3.
    w->steuer_edit->setPlainText("Goethe");
    QVERIFY(QMetaObject::invokeMethod(w.win.get(), "verzweige", Q_ARG(int, 5)));
    QFile aus(dir.filePath("aus"));
    QVERIFY(aus.open(QIODevice::ReadOnly));
    // Every selected line becomes a one-line record.
    QCOMPARE(aus.readAll(), QByteArray("Goethe\n\nGoethe Faust\n\n"));
    QVERIFY(w->protokoll_edit->toPlainText().contains("RECSEL hat 2 von 3 Zeilen selektiert."));
    QVERIFY(w.dialoge.boxen.isEmpty());
}

void ModuleTest::ostrivo_program_over_typed_lines() {
    Fenster w;
    // The expected output shows ZNR numbering the lines from 0, with & standing for the line
    // itself.
    w->steuer_edit->setPlainText("$ = ZNR + \" \" + &;");
    w->eingabe_edit->setPlainText("x\ny\n");
    QVERIFY(QMetaObject::invokeMethod(w.win.get(), "verzweige", Q_ARG(int, 2)));
    QCOMPARE(w->ausgabe_edit->toPlainText(), QString("0 x\n1 y\n"));
    QVERIFY(w.dialoge.boxen.isEmpty());
}

QTEST_MAIN(ModuleTest)
#include "module_test.moc"
