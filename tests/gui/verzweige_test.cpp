// The dispatcher: the control string, the input and output handles it
// hands a module, the open failures and the same-file guard, what it shows
// after a run, and how it closes the run's files.
#include "deskriptoren.h"
#include "gebietsschemata.h"
#include "gui_support.h"
#include "osra/ausfuehren.h"
#include "parameter.h"
#include "textedit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

#include <clocale>
#include <cstdio>
#include <functional>
#include <new>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace {

// Runs id 5 with a probe in its place and gives back what it saw.
struct Lauf {
    // gelaufen shows whether the probe was reached at all. The four flags record which of the FILE
    // and stream handles were non-null. ein_bytes holds everything the probe read from whichever
    // input it got.
    bool gelaufen = false;
    std::string steuer;
    bool ein = false, ein_stream = false, aus = false, aus_stream = false;
    std::string ein_bytes;
};

// Installs the probe for id 5. lauf is captured by reference, so it must outlive every run of the
// window. danach runs after the handles are recorded and read, and its return value becomes the
// module's status, 0 when absent.
void probe_setzen(Win* w, Lauf& lauf, std::function<int(Parameter&)> danach = nullptr) {
    w->modul_probe_id = 5;
    w->modul_probe = [&lauf, danach](Parameter& p) {
        lauf.gelaufen = true;
        lauf.steuer = p.steuerstring;
        lauf.ein = p.ein;
        lauf.ein_stream = p.ein_stream;
        lauf.aus = p.aus;
        lauf.aus_stream = p.aus_stream;
        // A FILE input is read in preference to a stream. The stream is read only when no FILE was
        // handed over, matching the dispatcher giving one or the other.
        if (p.ein) {
            char buf[256];
            size_t n;
            while ((n = fread(buf, 1, sizeof buf, p.ein)) > 0) lauf.ein_bytes.append(buf, n);
        } else if (p.ein_stream) {
            // Reads the stream to its end, so ein_bytes holds all of the typed input.
            lauf.ein_bytes.assign(std::istreambuf_iterator<char>(*p.ein_stream), {});
        }
        // Without danach the status is 0, so the dispatcher treats the run as successful and shows
        // no box.
        return danach ? danach(p) : 0;
    };
}

// QVERIFY inside this helper returns from the helper only. A failed invoke is still recorded as a
// failure, and the caller then goes on to its own checks.
void verzweige(Win* w, int modul) {
    QVERIFY(QMetaObject::invokeMethod(w, "verzweige", Q_ARG(int, modul)));
}

// F_GETFD fails with -1 on a descriptor that is not open, so this checks openness without touching
// the file.
bool offen(int fd) {
    return fcntl(fd, F_GETFD) != -1;
}

// The button set every dispatcher error box in these tests is expected to carry.
const QMessageBox::StandardButtons ja_nein = QMessageBox::Yes | QMessageBox::No;

} // namespace

// Tests that use *zeilen share one window across data rows. That is why those tests clear
// dialoge.boxen before checking their box count.
class VerzweigeTest : public QObject {
    Q_OBJECT
    ZeilenFenster zeilen;

private slots:
    // QtTest calls init before each test function and each data row, so zeilen.pruefen runs before
    // every case.
    void init() { zeilen.pruefen(); }
    void control_string_data();
    void control_string();
    void input_from_edit_mode();
    void input_file_wins_over_edited_text();
    void missing_input_file();
    void output_file_not_openable();
    void output_file_not_closable();
    void same_file_guard_data();
    void same_file_guard();
    void panes_cut_at_first_nul();
    void output_file_emptied_and_read_back_cut();
    void interpreter_output_read_by_the_run_data();
    void interpreter_output_read_by_the_run();
    void ids_without_module_empty_the_panes();
    void nonzero_status_box();
    void module_exceptions_become_messages();
    void replaced_handles_closed_once_stdout_never();
    void real_warning_box();
    void run_files_not_inherited_and_fifos_do_not_wait();
    void numbers_with_a_point_under_a_german_locale();
};

// The rows pin down how the control pane becomes the steuerstring. The text is cut at the first
// NUL and encoded as UTF-8. An LF is appended only when the text spans several lines and does not
// already end in one. For example, "a\nb" becomes "a\nb\n" while "a=1" stays as it is.
void VerzweigeTest::control_string_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("steuer");
    QTest::newRow("empty") << "" << QByteArray("");
    QTest::newRow("one line without LF") << "a=1" << QByteArray("a=1");
    QTest::newRow("two lines get an LF") << "a\nb" << QByteArray("a\nb\n");
    QTest::newRow("ending in LF unchanged") << "a\nb\n" << QByteArray("a\nb\n");
    QTest::newRow("only an LF") << "\n" << QByteArray("\n");
    QTest::newRow("UTF-8") << "gr\u00fcn \u20ac\nx" << QByteArray("gr\xc3\xbcn \xe2\x82\xac\nx\n");
    // "ab\nc" NUL "d" is cut to "ab\nc", which has two lines and so gains a final LF: "ab\nc\n".
    QTest::newRow("cut at NUL") << QString("ab\nc") + QChar(0) + "d" << QByteArray("ab\nc\n");
}

void VerzweigeTest::control_string() {
    QFETCH(QString, text);
    QFETCH(QByteArray, steuer);
    Fenster& w = *zeilen;
    Lauf lauf;
    probe_setzen(w.win.get(), lauf);
    w->steuer_edit->setPlainText(text);
    verzweige(w.win.get(), 5);
    QVERIFY(lauf.gelaufen);
    QCOMPARE(QByteArray::fromStdString(lauf.steuer), steuer);
}

// With no input file, no output file and an empty input pane, the module gets neither input
// handle. Its output goes to aus_stream because no output file is set.
void VerzweigeTest::input_from_edit_mode() {
    Fenster w;
    Lauf lauf;
    probe_setzen(w.win.get(), lauf);
    verzweige(w.win.get(), 5);
    QVERIFY(lauf.gelaufen);
    QVERIFY(!lauf.ein && !lauf.ein_stream);
    QVERIFY(!lauf.aus && lauf.aus_stream);

    // Typed input arrives as a stream of UTF-8 bytes. Unlike the control string it gets no
    // appended LF: "zü\nb" stays four characters plus the two bytes of ü.
    w->eingabe_edit->setPlainText("z\u00fc\nb");
    verzweige(w.win.get(), 5);
    QVERIFY(!lauf.ein && lauf.ein_stream);
    QCOMPARE(lauf.ein_bytes, std::string("z\xc3\xbc\nb"));
    QVERIFY(w.dialoge.boxen.isEmpty());
}

void VerzweigeTest::input_file_wins_over_edited_text() {
    QTemporaryDir dir;
    // The explicit length 7 keeps the embedded NUL, so the test shows file input passing bytes
    // through uncut.
    QString ein = datei_schreiben(dir, "ein", QByteArray("da\0tei\n", 7));
    Fenster w;
    Lauf lauf;
    probe_setzen(w.win.get(), lauf);
    w->eingabe_edit->fileName = ein;
    w->eingabe_edit->setPlainText("getippt");
    verzweige(w.win.get(), 5);
    QVERIFY(lauf.ein && !lauf.ein_stream);
    QCOMPARE(lauf.ein_bytes, std::string("da\0tei\n", 7));
}

// A missing input file stops the run before the output file is opened. The file keeps "bleibt",
// and both panes keep their old text.
void VerzweigeTest::missing_input_file() {
    QTemporaryDir dir;
    QString aus = datei_schreiben(dir, "aus", "bleibt");
    Fenster w;
    Lauf lauf;
    probe_setzen(w.win.get(), lauf);
    w->eingabe_edit->fileName = dir.filePath("fehlt");
    w->ausgabe_name = aus;
    w->ausgabe_edit->setPlainText("alte ausgabe");
    w->protokoll_edit->setPlainText("altes protokoll");
    verzweige(w.win.get(), 5);
    QVERIFY(!lauf.gelaufen);
    QCOMPARE(w.dialoge.boxen.size(), 1);
    QCOMPARE(w.dialoge.boxen[0].titel, QString("openfehler1 eingabe"));
    QCOMPARE(w.dialoge.boxen[0].text, dir.filePath("fehlt"));
    QCOMPARE(w.dialoge.boxen[0].knoepfe, ja_nein);
    QCOMPARE(datei_lesen(aus), QByteArray("bleibt"));
    QCOMPARE(w->ausgabe_edit->toPlainText(), QString("alte ausgabe"));
    QCOMPARE(w->protokoll_edit->toPlainText(), QString("altes protokoll"));
}

void VerzweigeTest::output_file_not_openable() {
    QTemporaryDir dir;
    Fenster w;
    Lauf lauf;
    probe_setzen(w.win.get(), lauf);
    // The parent directory does not exist, so opening the output fails before the module runs.
    w->ausgabe_name = dir.filePath("kein/verzeichnis");
    w->protokoll_edit->setPlainText("alt");
    verzweige(w.win.get(), 5);
    QVERIFY(!lauf.gelaufen);
    QCOMPARE(w.dialoge.boxen.size(), 1);
    QCOMPARE(w.dialoge.boxen[0].titel, QString("openfehler1 ausgabe"));
    QCOMPARE(w.dialoge.boxen[0].text, w->ausgabe_name);
    QCOMPARE(w->protokoll_edit->toPlainText(), QString("alt"));
}

// A close that fails loses the last buffered bytes of the output: said as
// loudly as a failed open, even when the module itself saw no error.
void VerzweigeTest::output_file_not_closable() {
    Fenster w;
    Lauf lauf;
    probe_setzen(w.win.get(), lauf, [](Parameter& p) {
        std::fputs("im puffer\n", p.aus);
        return 0;
    });
    // /dev/full opens fine but every write to it fails with ENOSPC. fputs only fills the stdio
    // buffer and succeeds, and the failure shows up when the dispatcher closes the file and
    // flushes it.
    w->ausgabe_name = "/dev/full";
    verzweige(w.win.get(), 5);
    QVERIFY(lauf.gelaufen);
    QCOMPARE(w.dialoge.boxen.size(), 1);
    QCOMPARE(w.dialoge.boxen[0].titel, QString("closefehler ausgabe"));
    QCOMPARE(w.dialoge.boxen[0].text, QString("/dev/full"));
    QCOMPARE(w.dialoge.boxen[0].knoepfe, ja_nein);
}

// Each row is a different way for the output path to name a file the run reads: the input by
// identical string, through "/./", through a hard link or a symlink, or the control pane's file.
void VerzweigeTest::same_file_guard_data() {
    QTest::addColumn<QString>("weg"); // how the output names the input
    QTest::newRow("same path") << "gleich";
    QTest::newRow("other path") << "punkt";
    QTest::newRow("hard link") << "link";
    QTest::newRow("symbolic link") << "symlink";
    QTest::newRow("control file") << "steuer";
}

// Opening the output first would empty the input the module is about to read.
void VerzweigeTest::same_file_guard() {
    QFETCH(QString, weg);
    QTemporaryDir dir;
    QString ein = datei_schreiben(dir, "ein", "inhalt\n");
    QString aus = ein;
    // This differs from ein as a string but resolves to the same file, so a plain string
    // comparison would miss it.
    if (weg == "punkt") aus = dir.path() + "/./ein";
    if (weg == "link") {
        aus = dir.filePath("hart");
        // A hard link shares the input's inode under a different name in the same directory.
        QCOMPARE(::link(ein.toUtf8().constData(), aus.toUtf8().constData()), 0);
    }
    if (weg == "symlink") {
        aus = dir.filePath("sym");
        QVERIFY(QFile::link(ein, aus));
    }
    Fenster& w = *zeilen;
    // Boxes from earlier rows stay on the shared window, so they are cleared before this row
    // counts them.
    w.dialoge.boxen.clear();
    // The control pane's file is read by the run as its program.
    const QString steuer = datei_schreiben(dir, "steuer", "programm\n");
    // steuer_name is set on the shared window for every row, including those where the output aims
    // at the input instead.
    w->steuer_name = steuer;
    if (weg == "steuer") aus = steuer;
    Lauf lauf;
    probe_setzen(w.win.get(), lauf);
    w->eingabe_edit->fileName = ein;
    w->ausgabe_name = aus;
    verzweige(w.win.get(), 5);
    QVERIFY(!lauf.gelaufen);
    QCOMPARE(w.dialoge.boxen.size(), 1);
    QCOMPARE(w.dialoge.boxen[0].titel, QString("openfehler1 ausgabe"));
    QCOMPARE(w.dialoge.boxen[0].text, aus);
    // The input and control files keep their contents, showing the guard refuses before the output
    // is opened and truncated.
    QCOMPARE(datei_lesen(ein), QByteArray("inhalt\n"));
    QCOMPARE(datei_lesen(steuer), QByteArray("programm\n"));
}

void VerzweigeTest::panes_cut_at_first_nul() {
    Fenster w;
    Lauf lauf;
    probe_setzen(w.win.get(), lauf, [](Parameter& p) {
        // Eight bytes are written, NUL included. The pane shows only "vor".
        p.aus_stream->write("vor\0nach", 8);
        // Ten bytes: p, r, o, the two UTF-8 bytes of ü, NUL, then k, o, l, l. The log pane decodes
        // the part before the NUL, giving "proü".
        p.protokoll->write("pro\xc3\xbc\0koll", 10);
        return 0;
    });
    verzweige(w.win.get(), 5);
    QCOMPARE(w->ausgabe_edit->toPlainText(), QString("vor"));
    QCOMPARE(w->protokoll_edit->toPlainText(), QString("pro\u00fc"));
    QVERIFY(w.dialoge.boxen.isEmpty());
}

void VerzweigeTest::output_file_emptied_and_read_back_cut() {
    QTemporaryDir dir;
    QString aus = datei_schreiben(dir, "aus", "alter inhalt");
    Fenster w;
    Lauf lauf;
    // The -1 start means a recorded 0 proves the probe both ran and found the old contents gone.
    long vorher = -1;
    w->ausgabe_name = aus;
    probe_setzen(w.win.get(), lauf, [&](Parameter& p) {
        // Seeking to the end right after opening gives the file's size, which is 0 because the
        // dispatcher truncated "alter inhalt".
        fseek(p.aus, 0, SEEK_END);
        vorher = ftell(p.aus);
        std::string b(size_t(pane_grenze()), 'a');
        // The last byte of the pane_grenze() block is 'z', so the pane must end in "az". The '!'
        // written after it lies past the limit: with a limit of N, the file holds N+1 bytes and
        // the pane shows N.
        b.back() = 'z';
        fwrite(b.data(), 1, b.size(), p.aus);
        fputc('!', p.aus);
        return 0;
    });
    verzweige(w.win.get(), 5);
    QVERIFY(lauf.aus && !lauf.aus_stream);
    QCOMPARE(vorher, 0L);
    QCOMPARE(datei_lesen(aus).size(), int(pane_grenze()) + 1);
    QString gezeigt = w->ausgabe_edit->toPlainText();
    QCOMPARE(gezeigt.size(), int(pane_grenze()));
    QVERIFY(gezeigt.endsWith("az"));

    // A module that writes nothing leaves the file empty, and so the pane.
    w->modul_probe = [](Parameter&) { return 0; };
    verzweige(w.win.get(), 5);
    QCOMPARE(datei_lesen(aus), QByteArray());
    QVERIFY(w->ausgabe_edit->toPlainText().isEmpty());
}

// The rows where the program reads the output file (include, EIN, getfile), and the one that fails
// to parse, end with status 1 and leave the file's "x = 1;\n". "$ = &;" and the AUS row write the
// input "a\nb\n". "z = 1;" writes nothing, so the file ends empty.
void VerzweigeTest::interpreter_output_read_by_the_run_data() {
    QTest::addColumn<QString>("programm"); // @ stands for the output file
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("danach");
    QTest::newRow("output is an include") << "include '@'; $ = &;" << 1 << QByteArray("x = 1;\n");
    QTest::newRow("output is EIN") << "prolog EIN = '@'; $ = &;" << 1 << QByteArray("x = 1;\n");
    QTest::newRow("output read by getfile") << "$ = getfile '@';" << 1 << QByteArray("x = 1;\n");
    QTest::newRow("program does not parse") << "$ = (;" << 1 << QByteArray("x = 1;\n");
    QTest::newRow("output written") << "$ = &;" << 0 << QByteArray("a\nb\n");
    QTest::newRow("AUS onto the output") << "prolog AUS = '@'; $ = &;" << 0 << QByteArray("a\nb\n");
    QTest::newRow("output not written") << "z = 1;" << 0 << QByteArray();
}

// The window opens the interpreter's output with its bytes: the run may
// still name it as a file it reads, refuses that, and the file stays, as
// after any run that fails before it writes there; AUS naming it writes on.
void VerzweigeTest::interpreter_output_read_by_the_run() {
    QFETCH(QString, programm);
    QFETCH(int, status);
    QFETCH(QByteArray, danach);
    QTemporaryDir dir;
    const QString aus = datei_schreiben(dir, "lib.osra", "x = 1;\n");
    Fenster& w = *zeilen;
    w.dialoge.boxen.clear();
    // QString::replace changes programm in place, putting the output file's path wherever @
    // stands.
    w->steuer_edit->setPlainText(programm.replace("@", aus));
    w->eingabe_edit->fileName = datei_schreiben(dir, "ein", "a\nb\n");
    w->ausgabe_name = aus;
    verzweige(w.win.get(), 2);
    QCOMPARE(datei_lesen(aus), danach);
    QCOMPARE(w.dialoge.boxen.size(), status ? 1 : 0);
    // The box text is the status as a decimal number, so status 1 shows as "1".
    if (status) QCOMPARE(w.dialoge.boxen[0].text, QString::number(status));
}

void VerzweigeTest::ids_without_module_empty_the_panes() {
    Fenster w;
    // None of these ids has a module. -2147483647 - 1 spells INT_MIN, because the literal
    // 2147483648 does not fit in an int. Each run empties both panes and shows no box.
    for (int id : {15, 0, 1, 17, -1, -2147483647 - 1}) {
        w->ausgabe_edit->setPlainText("alt");
        w->protokoll_edit->setPlainText("alt");
        verzweige(w.win.get(), id);
        QVERIFY(w->ausgabe_edit->toPlainText().isEmpty());
        QVERIFY(w->protokoll_edit->toPlainText().isEmpty());
    }
    QVERIFY(w.dialoge.boxen.isEmpty());
}

void VerzweigeTest::nonzero_status_box() {
    Fenster w;
    Lauf lauf;
    // Output and log written before a nonzero status still reach the panes.
    probe_setzen(w.win.get(), lauf, [](Parameter& p) {
        *p.aus_stream << "teil";
        *p.protokoll << "src\\select1 fehler\n";
        return 2;
    });
    verzweige(w.win.get(), 5);
    QCOMPARE(w.dialoge.boxen.size(), 1);
    QCOMPARE(w.dialoge.boxen[0].titel, QString("Modul mit Status beendet"));
    QCOMPARE(w.dialoge.boxen[0].text, QString("2"));
    QCOMPARE(w.dialoge.boxen[0].knoepfe, ja_nein);
    QCOMPARE(w->ausgabe_edit->toPlainText(), QString("teil"));
    QCOMPARE(w->protokoll_edit->toPlainText(), QString("src\\select1 fehler\n"));

    // A negative status also gets a box, shown with its sign. The box list grows across runs on
    // one window, so this is the second entry.
    w->modul_probe = [](Parameter&) { return -7; };
    verzweige(w.win.get(), 5);
    QCOMPARE(w.dialoge.boxen.size(), 2);
    QCOMPARE(w.dialoge.boxen[1].text, QString("-7"));
}

// Whatever a module lets out ends its run with a message under its label
// and status 1; what it wrote is shown, and the window goes on.
void VerzweigeTest::module_exceptions_become_messages() {
    // id picks the module whose label the message carries, werfen throws inside the run, and
    // protokoll is the expected log pane.
    struct Fall {
        int id;
        std::function<void(Parameter&)> werfen;
        QString protokoll;
    };
    // The interpreter's run has a thread of its own: what a word throws
    // there comes back to the dispatcher all the same.
    const auto wort_wirft = [](Parameter& p) {
        Ausfuehrung wie;
        // The hook throws as soon as the program opens a file, which the getfile in the
        // steuerstring below triggers.
        wie.beim_oeffnen = [](const std::string&) { throw std::runtime_error("im wort"); };
        p.steuerstring = "x = getfile 'a';";
        osra_ausfuehren(p, wie);
    };
    // The expected log lines carry each module's own label. bad_alloc gives a memory message, and
    // other exceptions give "Ausnahme: " followed by what(). Under id 5, reserve past max_size
    // throws std::length_error and expects the same line as bad_alloc.
    const Fall faelle[] = {
        {5, [](Parameter&) { throw std::bad_alloc(); }, "src\\select238 malloc fehler\n"},
        {5, [](Parameter&) { std::string().reserve(std::string().max_size() + 1); },
         "src\\select238 malloc fehler\n"},
        {3, [](Parameter&) { throw std::runtime_error("kaputt"); },
         "src\\sort187 Ausnahme: kaputt\n"},
        {2, [](Parameter&) { throw std::bad_alloc(); }, "src/osra376 kein Speicher\n"},
        {2, wort_wirft, "src/osra376 Ausnahme: im wort\n"},
        {16, [](Parameter&) { throw std::out_of_range("weg"); }, "src\\hexdump69 Ausnahme: weg\n"},
    };
    Fenster w;
    // Every case adds exactly one box, so n tracks the expected box count across the loop.
    int n = 0;
    for (const Fall& f : faelle) {
        w->modul_probe_id = f.id;
        // f is captured by reference, which holds because faelle outlives the loop. "teil" is
        // written before the throw so the pane shows output from before the exception.
        w->modul_probe = [&f](Parameter& p) -> int {
            *p.aus_stream << "teil";
            f.werfen(p);
            return 0;
        };
        verzweige(w.win.get(), f.id);
        QCOMPARE(w->ausgabe_edit->toPlainText(), QString("teil"));
        QCOMPARE(w->protokoll_edit->toPlainText(), f.protokoll);
        QCOMPARE(w.dialoge.boxen.size(), ++n);
        QCOMPARE(w.dialoge.boxen.back().titel, QString("Modul mit Status beendet"));
        QCOMPARE(w.dialoge.boxen.back().text, QString("1"));
    }
}

// A module may put handles of its own into ein and aus; the dispatcher
// closes them and its own, each once, and leaves standard output open.
void VerzweigeTest::replaced_handles_closed_once_stdout_never() {
    QTemporaryDir dir;
    QString ein = datei_schreiben(dir, "ein", "e");
    QString aus = dir.filePath("aus");
    QString eigen = datei_schreiben(dir, "eigen", "x");
    Fenster w;
    w->eingabe_edit->fileName = ein;
    w->ausgabe_name = aus;
    // Slots 0 and 1 hold the dispatcher's own input and output descriptors, and slot 2 holds the
    // probe's own file.
    int fds[3] = {-1, -1, -1};
    w->modul_probe_id = 2;
    w->modul_probe = [&](Parameter& p) {
        fds[0] = fileno(p.ein);
        fds[1] = fileno(p.aus);
        FILE* f = fopen(eigen.toUtf8().constData(), "rb");
        fds[2] = fileno(f);
        // One FILE now sits in both ein and aus. The dispatcher must close it a single time and
        // still close the two handles it opened itself.
        p.ein = f;
        p.aus = f;
        return 0;
    };
    verzweige(w.win.get(), 2);
    // fd > 2 shows the descriptors were real files rather than the standard streams, and all three
    // must be closed after the run.
    for (int fd : fds) QVERIFY(fd > 2 && !offen(fd));

    w->modul_probe = [&](Parameter& p) {
        fds[1] = fileno(p.aus);
        // With stdout put into both handles, the dispatcher's own output handle is still closed,
        // while stdout stays open and writable.
        p.aus = stdout;
        p.ein = stdout;
        return 0;
    };
    verzweige(w.win.get(), 2);
    QVERIFY(!offen(fds[1]));
    QVERIFY(offen(fileno(stdout)));
    QVERIFY(fprintf(stdout, "%s", "") >= 0);
}

// The plain box behind the seam: a warning with the title and text, Yes and
// No, closed from a timer.
void VerzweigeTest::real_warning_box() {
    // A bare Win, not wrapped in a Fenster, so the error goes to a real QMessageBox. The fenster
    // global points at it only for this run and is reset before the checks.
    Win w({"vumoqt"});
    fenster = &w;
    w.eingabe_edit->fileName = "/nicht/da";
    QString titel, text;
    QMessageBox::StandardButtons knoepfe;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QTimer timer;
    // verzweige blocks in the box's modal loop. The timer fires inside that loop, reads the box
    // and clicks No, and without it the test would hang.
    connect(&timer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Ticks before the box is shown find no modal widget and do nothing.
        if (!box) return;
        titel = box->windowTitle();
        text = box->text();
        knoepfe = box->standardButtons();
        icon = box->icon();
        box->button(QMessageBox::No)->click();
    });
    timer.start(10);
    verzweige(&w, 5);
    timer.stop();
    fenster = nullptr;
    QCOMPARE(titel, QString("openfehler1 eingabe"));
    QCOMPARE(text, QString("/nicht/da"));
    QCOMPARE(knoepfe, ja_nein);
    QCOMPARE(icon, QMessageBox::Warning);
}

// The run's files reach no command a module starts; a FIFO without a writer
// is an input that has ended, one without a reader an output that does not
// open: neither holds the window.
void VerzweigeTest::run_files_not_inherited_and_fifos_do_not_wait() {
    QTemporaryDir dir;
    const std::string fifo = dir.filePath("fifo").toStdString();
    QCOMPARE(mkfifo(fifo.c_str(), 0600), 0);
    Fenster w;
    Lauf lauf;
    // The "?" start means an empty result can only come from the probe having run.
    std::vector<std::string> vererbt = {"?"};
    probe_setzen(w.win.get(), lauf, [&](Parameter&) {
        vererbt = vererbte_dateien(dir.path().toStdString());
        return 0;
    });
    w->eingabe_edit->fileName = datei_schreiben(dir, "ein", "e\n");
    w->ausgabe_name = dir.filePath("aus");
    verzweige(w.win.get(), 5);
    QVERIFY(lauf.gelaufen && lauf.ein && lauf.aus);
    // The expected empty list means no file the run opened under dir would be inherited by a
    // started command.
    QCOMPARE(vererbt, std::vector<std::string>{});

    // The probe holds lauf by reference, so it is reset in place for the next run.
    lauf = Lauf();
    w->eingabe_edit->fileName = QString::fromStdString(fifo);
    // A FIFO with no writer must not hold the run: it reads as zero bytes, is treated as empty
    // input, and raises no box.
    QVERIFY(ohne_warten(fifo, [&] { verzweige(w.win.get(), 5); }));
    QVERIFY(lauf.gelaufen && lauf.ein);
    QCOMPARE(lauf.ein_bytes, std::string());
    QVERIFY(w.dialoge.boxen.isEmpty());

    lauf = Lauf();
    w->eingabe_edit->fileName.clear();
    // A FIFO with no reader as the output must fail to open with an openfehler1 box, and the
    // module does not run.
    w->ausgabe_name = QString::fromStdString(fifo);
    QVERIFY(ohne_warten(fifo, [&] { verzweige(w.win.get(), 5); }));
    QVERIFY(!lauf.gelaufen);
    QCOMPARE(w.dialoge.boxen.size(), 1);
    QCOMPARE(w.dialoge.boxen[0].titel, QString("openfehler1 ausgabe"));
}

// The window runs under the user's locale, as Qt sets it at start-up; an
// Ostrivo program run from it writes its floats with a point all the same,
// and the window keeps the user's locale afterwards.
void VerzweigeTest::numbers_with_a_point_under_a_german_locale() {
    ProzessGebietsschema unter("de_DE.UTF-8");
    // The test is skipped, with the reason given, when the system cannot set that locale.
    if (!unter.gesetzt) QSKIP(unter.grund.c_str());
    Fenster w;
    w->steuer_edit->setPlainText(
        "$ = '%.2f' printf 0.25 + ' ' + (2 potenz 0.5) + ' ' + (1.5 * 3);");
    verzweige(w.win.get(), 2);
    // de_DE writes decimal commas, yet all three numbers come out with points, both the
    // printf-formatted one and the plain floats.
    QCOMPARE(w->ausgabe_edit->toPlainText(), QString("0.25 1.41421 4.5"));
    QCOMPARE(w->protokoll_edit->toPlainText(), QString());
    // After the run, LC_NUMERIC is still the user's locale, so the run's switch to points does not
    // leak into the window.
    QCOMPARE(QByteArray(std::setlocale(LC_NUMERIC, nullptr)), QByteArray("de_DE.UTF-8"));
    QVERIFY(w.dialoge.boxen.isEmpty());
}

QTEST_MAIN(VerzweigeTest)
#include "verzweige_test.moc"
