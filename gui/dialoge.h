// The one seam between the window and the modal dialogs that would ask a
// person: file, font and text dialogs and the warning boxes. The window asks
// dialoge(); the Qt tests install a replacement that answers at once.
#pragma once

#include <QFont>
#include <QMessageBox>
#include <QString>

class QWidget;
struct Fremdaenderung;

class Dialoge {
public:
    virtual ~Dialoge() = default;
    // An empty name means the dialog was cancelled.
    virtual QString datei_oeffnen(QWidget* parent, const QString& caption);
    virtual QString datei_speichern(QWidget* parent, const QString& caption);
    // Qt's font dialog without parent, on start's face; *ok false when
    // cancelled. Cancel and OK without a change give start back as it is.
    virtual QFont font(bool* ok, const QFont& start);
    virtual QString text(QWidget* parent, const QString& titel, const QString& label,
                         const QString& vorgabe, bool* ok);
    // A question with the buttons Ja and Nein, Nein the default: true for Ja.
    virtual bool frage(QWidget* parent, const QString& titel, const QString& text);
    // A warning box with the given buttons and no default button.
    virtual void warnung(QWidget* parent, const QString& titel, const QString& text,
                         QMessageBox::StandardButtons knoepfe);
};

// The question before a write over a file that another program changed
// since we read it (datei: its name as the user gave it; seit: "dem Lesen",
// "dem Laden"; tun: "schreiben", "speichern"). It says what changed, where
// the name leads now if that is another file, and warns of lost bytes only
// where bytes changed.
QString aenderung_frage(const QString& datei, const Fremdaenderung& f, const QString& seit,
                        const QString& tun);

// The width a box needs so that the window manager shows its whole title.
int titel_breite(const QString& titel);

// Installs Qt's German translation (qtbase_de) for Qt's own dialogs and
// buttons, whatever the locale: the program's texts are German. false when
// the translation is missing.
bool qt_deutsch_laden();

// The installed seam; the plain Qt dialogs unless a test installed another.
Dialoge& dialoge();
// nullptr brings back the plain Qt dialogs; the caller keeps ownership.
void dialoge_setzen(Dialoge* d);
