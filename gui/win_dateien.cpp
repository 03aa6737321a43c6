// The window's file slots: loading and saving the control and input files,
// edit mode, the output mode and the panes' font. Saves write UTF-8, the
// encoding every load reads, and replace the old file only when all is written.
#include "win.h"

#include "dialoge.h"
#include "fremdaenderung.h"
#include "platform/dateistand.h"
#include "platform/dateisystem.h"
#include "textedit.h"
#include "wartecursor.h"

#include <QAction>
#include <QDockWidget>
#include <QLabel>
#include <QFile>
#include <QStatusBar>

#include <cstdio>

void Win::steuerdatei_laden_up() {
    QString name = dialoge().datei_oeffnen(this, tr("Steuerdatei laden"));
    if (name.isEmpty()) return;
    Wartecursor warten;
    PaneDatei d = pane_datei_lesen(name, -1);
    if (!d.geoeffnet) return;
    steuer_name = name;
    steuer_stand = d.stand;
    steuer_speicherbar = true;
    steuer_edit->datei_zeigen(d);
    statusBar()->showMessage(tr("SteuerDatei geladen"));
}

// A link keeps pointing at the saved file, a second hard link shows the
// new text too, and a device or FIFO chosen by mistake is refused rather
// than replaced by a plain file.
Win::Speichern Win::speichern_nach(const QString& name, const QString& text, const char* meldung,
                                   std::function<bool()> pruefung, Dateistand* stand) {
    Wartecursor warten;
    Ersatzdatei f;
    bool ok = f.oeffnen(QFile::encodeName(name).toStdString());
    if (ok) {
        const QByteArray bytes = text.toUtf8();
        const size_t n = size_t(bytes.size());
        // A short write leaves the stream's error set: uebernehmen reports it.
        const bool geschrieben = std::fwrite(bytes.constData(), 1, n, f.datei()) == n;
        if (pruefung) f.pruefung_setzen(std::move(pruefung));
        const Ersatzdatei::Ergebnis e = f.uebernehmen(true);
        if (e == Ersatzdatei::ABGELEHNT) return Speichern::ABGELEHNT;
        ok = e == Ersatzdatei::UEBERNOMMEN && geschrieben;
        // Our own failed save in place, given back, moved the file's times:
        // the next save compares with the state it left.
        if (!ok && stand) f.stand_nachfuehren(*stand);
    }
    if (!ok) {
        warten.ende();
        dialoge().warnung(
            this, tr("fehler bein oeffnen"),
            tr("konnte datei %1:\n%2,").arg(name, QString::fromLocal8Bit(f.fehler().c_str())),
            QMessageBox::Ok);
        return Speichern::FEHLER;
    }
    statusBar()->showMessage(tr(meldung));
    return Speichern::GESPEICHERT;
}

// A cut copy must never be saved over the whole file with "   speichern".
void Win::speichern_pruefen() {
    speichern_act->setEnabled(steuer_speicherbar && !steuer_edit->geschnitten);
}

// A pane that shows only part of its file would save that part as if it
// were all of it.
bool Win::geschnitten_abweisen(const TextEdit* pane) {
    if (!pane->geschnitten) return false;
    dialoge().warnung(this, tr("fehler bein speichern"),
                      tr("Der Bereich zeigt nur einen Teil seiner Datei (Grenze 1000000 Bytes "
                         "oder NUL-Byte):\ndiese Kopie wird nicht gespeichert."),
                      QMessageBox::Ok);
    return true;
}

// A save over the control file (by its name, a link to it or another name
// of it) asks first when someone else changed it since it was loaded or
// last saved here; a save to another file does not. The file must still be
// as the decision saw it just before the new content takes its place: a
// change during the write asks again.
void Win::steuer_speichern(const QString& name) {
    const std::string ziel = QFile::encodeName(name).toStdString();
    const std::string steuer = QFile::encodeName(steuer_name).toStdString();
    const QString text = steuer_edit->toPlainText();
    Namensstand bekannt = steuer_stand;
    for (;;) {
        const Namensstand jetzt = namensstand_von(ziel);
        const bool ueber_steuer =
            !steuer_name.isEmpty() && ueber_gelesener(ziel, jetzt, steuer, steuer_stand);
        // The bytes loaded are not kept: any change may have changed them.
        if (ueber_steuer && !wie_zuvor(jetzt.stand, bekannt.stand) &&
            !dialoge().frage(this, tr("Datei geändert"),
                             aenderung_frage(tr("Die Steuerdatei %1").arg(steuer_name),
                                             fremdaenderung(bekannt, jetzt, ziel, -1, 0),
                                             tr("dem Laden"), tr("speichern"))))
            return;
        std::function<bool()> pruefung;
        if (ueber_steuer)
            pruefung = [&] {
                if (speichern_probe) speichern_probe();
                return wie_zuvor(stand_von(ziel), jetzt.stand);
            };
        const Speichern s =
            speichern_nach(name, text, "SteuerDatei gespeichert", pruefung, &steuer_stand.stand);
        if (s == Speichern::GESPEICHERT && ueber_steuer) steuer_stand = namensstand_von(steuer);
        if (s != Speichern::ABGELEHNT) return;
        bekannt = jetzt;
    }
}

void Win::steuerdatei_speichern_up() {
    if (geschnitten_abweisen(steuer_edit)) return;
    steuer_speichern(steuer_name);
}

void Win::steuerdatei_speichernals_up() {
    if (geschnitten_abweisen(steuer_edit)) return;
    QString name = dialoge().datei_speichern(this, tr("Ausgabedateiname"));
    if (name.isEmpty()) return;
    steuer_speichern(name);
}

void Win::open_eingabe() {
    QString name = dialoge().datei_oeffnen(this, tr("Eingabedatei laden"));
    if (name.isEmpty()) return;
    Wartecursor warten;
    PaneDatei d = pane_datei_lesen(name, pane_grenze());
    if (!d.geoeffnet) return;
    eingabe_edit->datei_zeigen(d);
    eingabe_edit->fileName = name;
    eingabe_edit->label->setText(" EingabeDatei = <tt>" + name);
    eingabe_edit->setReadOnly(true);
}

void Win::save_eingabe_als() {
    if (geschnitten_abweisen(eingabe_edit)) return;
    QString name = dialoge().datei_speichern(this, tr("Eingabedatei speichern"));
    if (name.isEmpty()) return;
    speichern_nach(name, eingabe_edit->toPlainText(), "EingabeDatei gespeichert");
}

void Win::eingabe_editmodus() {
    eingabe_edit->label->setText(" Eingabe Editmodus");
    eingabe_edit->fileName.clear();
    eingabe_edit->setReadOnly(false);
}

void Win::ausgabe_temporaer() {
    ausgabe_titel = "Ausgabe temporaer";
    ausgabe_dock->setWindowTitle(ausgabe_titel);
    ausgabe_name.clear();
}

void Win::ausgabe_datei() {
    ausgabe_name = dialoge().datei_speichern(this, tr("Ausgabedateiname"));
    ausgabe_titel = " Ausgabe = " + ausgabe_name;
    ausgabe_dock->setWindowTitle(ausgabe_titel);
}

void Win::changeFont() {
    bool ok = false;
    const QFont f = gezeigte_schrift(dialoge().font(&ok, eingabe_edit->font()));
    steuer_edit->setFont(f);
    eingabe_edit->setFont(f);
    ausgabe_edit->setFont(f);
}
