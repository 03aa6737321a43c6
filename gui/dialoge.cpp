// The plain Qt dialogs behind the seam of dialoge.h.
#include "dialoge.h"

#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QLineEdit>

namespace {

// "*" and not "*.*": on Linux many file names carry no dot.
const char* const filter = "*";

Dialoge qt_dialoge;
Dialoge* installiert = nullptr;

} // namespace

QString Dialoge::datei_oeffnen(QWidget* parent, const QString& caption) {
    return QFileDialog::getOpenFileName(parent, caption, QString(), filter);
}

QString Dialoge::datei_speichern(QWidget* parent, const QString& caption) {
    return QFileDialog::getSaveFileName(parent, caption, QString(), filter);
}

QFont Dialoge::font(bool* ok, const QFont& start) {
    return QFontDialog::getFont(ok, start);
}

QString Dialoge::text(QWidget* parent, const QString& titel, const QString& label,
                      const QString& vorgabe, bool* ok) {
    return QInputDialog::getText(parent, titel, label, QLineEdit::Normal, vorgabe, ok);
}

void Dialoge::warnung(QWidget* parent, const QString& titel, const QString& text,
                      QMessageBox::StandardButtons knoepfe) {
    QMessageBox::warning(parent, titel, text, knoepfe, QMessageBox::NoButton);
}

Dialoge& dialoge() {
    return installiert ? *installiert : qt_dialoge;
}

void dialoge_setzen(Dialoge* d) {
    installiert = d;
}
