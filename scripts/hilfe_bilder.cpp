// Makes the pictures of the help pages: the window with the examples the
// pages show, run through the real buttons, and the code-page diagram.
// Run by scripts/hilfe-bilder under Xvfb; not part of the program.
#include "charcon_tables.h"
#include "dialoge.h"
#include "mybutton.h"
#include "textedit.h"
#include "win.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <memory>

namespace {

// Answers the output-file dialog with a file of the picture's scratch
// directory and never stops at a box.
class Antworten : public Dialoge {
public:
    QString ausgabe;
    QString datei_speichern(QWidget*, const QString&) override { return ausgabe; }
    void warnung(QWidget*, const QString&, const QString&, QMessageBox::StandardButtons) override {}
};

// The pages are read in a 600-pixel window: its scroll bar and the page's
// margins leave 576 pixels, and the browser enlarges pictures by the
// screen's dpi / 96 (104 % at 100 dpi).
const int breite = 552;

bool speichern(const QImage& bild, const QString& name) {
    QImage b = bild.width() > breite ? bild.scaledToWidth(breite, Qt::SmoothTransformation) : bild;
    if (!b.convertToFormat(QImage::Format_RGB888).save(name, "PNG")) {
        std::fprintf(stderr, "hilfe_bilder: %s not written\n", qPrintable(name));
        return false;
    }
    return true;
}

struct Aufnahme {
    const char* datei;
    const char* ansicht; // action of the "Bearbeiten" menu
    const char* steuer;  // control text
    const char* eingabe; // input bytes
    bool eingabe_datei;  // the input as a file (else typed into the pane)
    bool ausgabe_datei;  // output into a file (else the dock)
    MyButton* Win::*knopf;
};

bool aufnehmen(const Aufnahme& a, const QString& ziel, Antworten& antworten) {
    QTemporaryDir dir;
    QString eingabe = dir.filePath(a.eingabe_datei ? "eingabe.txt" : "");
    QStringList argumente = {"vumoqt"};
    if (a.eingabe_datei) {
        QFile f(eingabe);
        if (!f.open(QIODevice::WriteOnly) || f.write(a.eingabe) != qint64(qstrlen(a.eingabe)))
            return false;
        f.close();
        argumente << "eingabe.txt";
    }
    // Relative names keep the scratch directory out of the picture.
    QString alt = QDir::currentPath();
    QDir::setCurrent(dir.path());
    antworten.ausgabe = "ausgabe.txt";
    bool ok;
    {
        Win w(argumente);
        fenster = &w;
        w.resize(720, 540);
        w.findChild<QAction*>(a.ansicht)->trigger();
        w.steuer_edit->setPlainText(QString::fromUtf8(a.steuer));
        if (!a.eingabe_datei) w.eingabe_edit->setPlainText(QString::fromUtf8(a.eingabe));
        if (a.ausgabe_datei) w.findChild<QAction*>("ausgabe_datei_act")->trigger();
        w.show();
        if (!QTest::qWaitForWindowExposed(&w)) return false;
        (w.*a.knopf)->click();
        QTest::qWait(200);
        ok = speichern(w.grab().toImage(), ziel);
        fenster = nullptr;
    }
    QDir::setCurrent(alt);
    return ok;
}

// The upper halves of CP850 and Windows-1252: for every byte from 80 to FF
// the character it stands for, as CHARCON's code tables hold it.
bool code_tabelle(const QString& ziel) {
    const int zelle_b = 34, zelle_h = 28, rand = 28, kopf = 26;
    const int tafel_h = kopf + rand + 8 * zelle_h;
    QImage bild(rand + 16 * zelle_b + 2, 2 * tafel_h + 10, QImage::Format_RGB888);
    bild.fill(Qt::white);
    QPainter p(&bild);
    QFont klein("DejaVu Sans Mono", 8);
    QFont gross("DejaVu Sans", 12);
    const CodeText* tafeln[] = {cp850_table, win1252_table};
    const char* titel[] = {"CP850 (DOS), Bytes 80 bis FF", "Windows-1252, Bytes 80 bis FF"};
    for (int t = 0; t < 2; ++t) {
        int y0 = t * (tafel_h + 10);
        p.setFont(gross);
        p.setPen(Qt::black);
        p.drawText(QRect(0, y0, bild.width(), kopf), Qt::AlignCenter, titel[t]);
        p.setFont(klein);
        p.setPen(Qt::darkGray);
        for (int s = 0; s < 16; ++s)
            p.drawText(QRect(rand + s * zelle_b, y0 + kopf, zelle_b, rand), Qt::AlignCenter,
                       QString("_%1").arg(s, 1, 16).toUpper());
        for (int z = 0; z < 8; ++z)
            p.drawText(QRect(0, y0 + kopf + rand + z * zelle_h, rand, zelle_h), Qt::AlignCenter,
                       QString("%1_").arg(z + 8, 1, 16).toUpper());
        for (int z = 0; z < 8; ++z) {
            for (int s = 0; s < 16; ++s) {
                const CodeText& c = tafeln[t][128 + z * 16 + s];
                QRect r(rand + s * zelle_b, y0 + kopf + rand + z * zelle_h, zelle_b, zelle_h);
                p.setPen(QColor(190, 190, 190));
                p.drawRect(r);
                QString zeichen = QString::fromUtf8(reinterpret_cast<const char*>(c.bytes), c.len);
                uint code = zeichen.isEmpty() ? 0 : zeichen.toUcs4().value(0);
                // Stand-ins and control functions have no glyph worth showing.
                if (code < 0xA0 || (code >= 0xCE80 && code <= 0xCE8B))
                    zeichen = QString::fromUtf8("·");
                p.setPen(Qt::black);
                p.setFont(gross);
                p.drawText(r, Qt::AlignCenter, zeichen);
            }
        }
    }
    p.end();
    return speichern(bild, ziel);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: hilfe_bilder DIRECTORY\n");
        return 1;
    }
    QString ziel = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    Antworten antworten;
    dialoge_setzen(&antworten);
    const Aufnahme aufnahmen[] = {
        {"hallo.png", "osra_show_act", "$ = \"Hallo Welt\\n\";\n", "", false, false,
         &Win::osra_knopf},
        {"znr.png", "osra_show_act", "$ = ZNR + 1 + \": \" + &;\n", "Anna\nBerta\nCarl\n", false,
         false, &Win::osra_knopf},
        {"sort.png", "sort_show_act", "s=7,l=4\n", "Meier 1970\nAbel  1985\nZuse  1910\n", false,
         false, &Win::recsort_knopf},
        {"select.png", "selektieren_show_act", "Goethe-Faust",
         "Goethe Faust 1808\nSchiller Die Räuber 1781\nGoethe Werther 1774\n", true, true,
         &Win::recsel_knopf},
        {"charcon.png", "konvertieren_show_act", "'ü'=ue;\n'ß'=ss;\n", "Müller\nGrüße\n", true,
         true, &Win::charcon_knopf},
        {"reccon.png", "konvertieren_show_act",
         "[name] ',' [vor] '\\n'\n  = [vor] ' ' [name] '\\n';\n", "Meier,Hans\nAbel,Eva\n", true,
         false, &Win::reccon_knopf},
        {"muscon.png", "konvertieren_show_act", "[a]\\n[b]\\n=[a]\\s[b]\\n;\n", "a\nb\nc\nd\n",
         true, false, &Win::muscon_knopf},
        {"addsub.png", "konvertieren_show_act", "addanf='Kopf\\n';addend='Fuss\\n'\n", "Inhalt\n",
         true, true, &Win::addsub_knopf},
    };
    bool ok = true;
    for (const Aufnahme& a : aufnahmen) ok = aufnehmen(a, ziel + "/" + a.datei, antworten) && ok;
    ok = code_tabelle(ziel + "/chartab.png") && ok;
    dialoge_setzen(nullptr);
    return ok ? 0 : 1;
}
