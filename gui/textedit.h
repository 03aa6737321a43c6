// The text pane of the control, input and output panes: a plain-text editor
// that stands for a file (fileName), loads files dropped on it, and the
// byte-to-text rules every pane load shares.
#pragma once

#include "platform/dateistand.h"

#include <QByteArray>
#include <QFont>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QString>

// Panes show at most pane_grenze() bytes of a file, pane_grenze_vorgabe
// unless a test set another limit: a cut file shows its faults at a few
// bytes, where a megabyte on one line takes the text layout seconds.
constexpr qint64 pane_grenze_vorgabe = 1000000;
qint64 pane_grenze();
void setze_pane_grenze(qint64 bytes);

// The bytes up to the first NUL, decoded as UTF-8; bytes that are not valid
// UTF-8 are read as Latin-1 so that saving the pane again loses nothing. When
// the bytes were cut at a size limit, a character split by the cut does not
// count as invalid.
QString pane_text(const QByteArray& bytes, bool an_grenze_geschnitten = false);

// A file read into a pane.
struct PaneDatei {
    bool geoeffnet = false;
    QString text;
    bool abgeschnitten = false; // cut at the size limit or at a NUL byte
    Namensstand stand;          // the file as it was before the first byte was read
};

// Reads at most grenze bytes (grenze < 0: all) of the file name.
PaneDatei pane_datei_lesen(const QString& name, qint64 grenze);

// The panes' font: "courier" 11, a fixed-pitch face standing in where no
// courier is installed, named by the family really shown.
QFont pane_schrift();
// The font a pane really shows for the one asked for, named so that it
// resolves to itself: every font a pane gets goes through it once, so the
// font dialog, which only knows installed families, starts on the pane's face.
QFont gezeigte_schrift(const QFont& gewuenscht);

class TextEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    TextEdit();
    ~TextEdit() override;

    void loadFile(const QString& name);
    // The file's text replaces the pane's, remembering whether it was cut.
    void datei_zeigen(const PaneDatei& d);

    QString fileName;       // the file the pane stands for; empty: none
    QPointer<QLabel> label; // caption; only the input pane's is shown
    QString labelPrefix;    // put before a dropped file's name in the caption
    // The text shown is a cut copy of its file (size limit, NUL byte); such a
    // copy is never saved over a file. Once all of it was replaced (the pane
    // emptied, or everything selected and typed over) the pane holds the
    // user's own text, until an undo brings the cut copy back.
    bool geschnitten = false;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void text_geaendert(int stelle, int entfernt, int eingefuegt);
    // The undo steps up to the change that replaced the whole cut copy; -1 none.
    int ersatz_stufe = -1;
};
