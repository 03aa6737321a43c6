// The plain Qt dialogs behind the seam of dialoge.h.
#include "dialoge.h"

#include "fremdaenderung.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFontDialog>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QInputDialog>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QSpacerItem>
#include <QTranslator>

namespace {

// "*" and not "*.*": on Linux many file names carry no dot.
const char* const filter = "*";

Dialoge qt_dialoge;
Dialoge* installiert = nullptr;

// Both boxes fix their sizes from their layouts (a message box even
// its maximum): a strut in the layout is what widens them.
void titel_platz(QLayout* l, const QString& titel) {
    auto* strut = new QSpacerItem(titel_breite(titel), 0, QSizePolicy::Fixed);
    if (auto* grid = qobject_cast<QGridLayout*>(l))
        grid->addItem(strut, grid->rowCount(), 0, 1, grid->columnCount());
    else if (l)
        l->addItem(strut);
    else
        delete strut;
}

// The face as shown, at the size asked for: the size a face is shown at
// is rounded to pixels, and two equal requests may round apart.
bool gleiches_gesicht(const QFont& a, const QFont& b) {
    const QFontInfo x(a), y(b);
    return x.family() == y.family() && x.styleName() == y.styleName() && x.weight() == y.weight() &&
           x.italic() == y.italic() && a.pointSizeF() == b.pointSizeF() &&
           a.pixelSize() == b.pixelSize() && a.underline() == b.underline() &&
           a.strikeOut() == b.strikeOut();
}

} // namespace

QString Dialoge::datei_oeffnen(QWidget* parent, const QString& caption) {
    return QFileDialog::getOpenFileName(parent, caption, QString(), filter);
}

QString Dialoge::datei_speichern(QWidget* parent, const QString& caption) {
    return QFileDialog::getSaveFileName(parent, caption, QString(), filter);
}

QFont Dialoge::font(bool* ok, const QFont& start) {
    // The dialog finds its style by name; for a font without one it falls
    // back to the first style of the family's list, which may be "Oblique".
    // Named with the style of the face it shows, it starts on that face.
    QFont benannt = start;
    if (benannt.styleName().isEmpty()) benannt.setStyleName(QFontInfo(start).styleName());
    const QFont f = QFontDialog::getFont(ok, benannt);
    // OK without a change describes the same face anew (with a style name,
    // without the style hint): the pane keeps the font it had.
    if (!*ok || gleiches_gesicht(f, start)) return start;
    return f;
}

QString Dialoge::text(QWidget* parent, const QString& titel, const QString& label,
                      const QString& vorgabe, bool* ok) {
    QInputDialog d(parent);
    d.setWindowTitle(titel);
    d.setLabelText(label);
    d.setTextEchoMode(QLineEdit::Normal);
    d.setTextValue(vorgabe);
    d.minimumSizeHint(); // builds the layout
    titel_platz(d.layout(), titel);
    *ok = d.exec() == QDialog::Accepted;
    return *ok ? d.textValue() : QString();
}

bool Dialoge::frage(QWidget* parent, const QString& titel, const QString& text) {
    QMessageBox box(QMessageBox::Question, titel, text, QMessageBox::Yes | QMessageBox::No, parent);
    box.setDefaultButton(QMessageBox::No);
    titel_platz(box.layout(), titel);
    return box.exec() == QMessageBox::Yes;
}

void Dialoge::warnung(QWidget* parent, const QString& titel, const QString& text,
                      QMessageBox::StandardButtons knoepfe) {
    QMessageBox box(QMessageBox::Warning, titel, text, knoepfe, parent);
    titel_platz(box.layout(), titel);
    box.exec();
}

// Title bars are drawn bold, often a little larger than the application's
// font, beside an icon and up to three buttons; Qt's own allowance for a
// message box (50 pixels) is smaller than that.
QString aenderung_frage(const QString& datei, const Fremdaenderung& f, const QString& seit,
                        const QString& tun) {
    const QString was = QString::fromStdString(f.was);
    if (f.weg)
        return QObject::tr("%1 ist seit %2 von anderer Seite entfernt worden (%3).\n"
                           "Trotzdem %4? Die Datei wird dann neu angelegt.")
            .arg(datei, seit, was, tun);
    if (!f.wohin.empty()) {
        const QString wohin = QFile::decodeName(f.wohin.c_str());
        return QObject::tr("%1 zeigt jetzt auf %2, nicht mehr auf die Datei von vorher.\n"
                           "Trotzdem %3? Geschrieben wird dann nach %2%4")
            .arg(datei, wohin, tun,
                 f.bytes ? QObject::tr("; was dort steht, geht dabei verloren.") : ".");
    }
    if (f.bytes)
        return QObject::tr("%1 wurde seit %2 von anderer Seite geändert (%3).\n"
                           "Trotzdem %4? Die anderen Änderungen gehen dabei verloren.")
            .arg(datei, seit, was, tun);
    return QObject::tr("%1 wurde seit %2 von anderer Seite berührt (%3), kein Byte ist anders.\n"
                       "Trotzdem %4?")
        .arg(datei, seit, was, tun);
}

int titel_breite(const QString& titel) {
    QFont f = QApplication::font();
    f.setBold(true);
    QFontMetrics fm(f);
    return fm.horizontalAdvance(titel) * 5 / 4 + 6 * fm.height();
}

bool qt_deutsch_laden() {
    auto* t = new QTranslator(QCoreApplication::instance());
    if (!t->load("qtbase_de", QLibraryInfo::location(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(t)) {
        delete t;
        return false;
    }
    return true;
}

Dialoge& dialoge() {
    return installiert ? *installiert : qt_dialoge;
}

void dialoge_setzen(Dialoge* d) {
    installiert = d;
}
