// The record editor view: its widgets, its arrangement by kembo_show, and
// the slots behind its buttons and shortcuts, which hand the user's input to
// the engine and show what it holds afterwards.
#include "win.h"

#include "dialoge.h"
#include "fremdaenderung.h"
#include "kembo.h"
#include "speicherwache.h"
#include "textedit.h"
#include "utf8.h"
#include "wartecursor.h"

#include <QStatusBar>

#include <QDockWidget>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeySequence>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QVBoxLayout>

#include <string>

namespace {

// The engine writes into a pane through this.
class Pane : public KemboSicht {
public:
    explicit Pane(QPlainTextEdit* p) : pane(p) {}
    void anhaengen(std::string_view t) override {
        pane->appendPlainText(QString::fromUtf8(t.data(), static_cast<int>(t.size())));
    }
    void leeren() override { pane->clear(); }

private:
    QPlainTextEdit* pane;
};

// The engine and its two panes live as long as the window, as its child.
class KemboHalter : public QObject {
public:
    KemboHalter(QObject* parent, QPlainTextEdit* protokoll, QPlainTextEdit* familie)
        : QObject(parent), log(protokoll), ausgabe(familie) {
        setObjectName("kembo_halter");
        engine.log = &log;
        engine.ausgabe = &ausgabe;
    }
    Pane log;
    Pane ausgabe;
    Kembo engine;
    // The record pane shows the text as Latin-1 (it is no valid UTF-8), so
    // "&Upd" stores it back in Latin-1 and an unchanged record keeps its bytes.
    bool latin1 = false;
    // The record pane shows the text cut at a NUL byte: storing it would cut
    // the record.
    bool nul = false;
};

KemboHalter* halter(const QObject* win) {
    return static_cast<KemboHalter*>(
        win->findChild<QObject*>("kembo_halter", Qt::FindDirectChildrenOnly));
}

// The record pane shows the engine's text up to its first NUL byte, and
// without its closing empty line: a line typed behind the last one then
// belongs to the record, and "&Upd" closes it again.
void satz_zeigen(Win* w) {
    const std::string& t = w->kembo->text;
    std::string_view satz(t.data(), strnlen(t.data(), t.size()));
    halter(w)->nul = satz.size() < t.size();
    if (!halter(w)->nul && satz.size() >= 2 && satz.substr(satz.size() - 2) == "\n\n")
        satz.remove_suffix(2);
    bool latin1 = !ist_utf8(satz);
    halter(w)->latin1 = latin1;
    int n = static_cast<int>(satz.size());
    w->kembo_text->setPlainText(latin1 ? QString::fromLatin1(satz.data(), n)
                                       : QString::fromUtf8(satz.data(), n));
}

// An action that runs out of memory ends with a message in the protocol
// pane: an exception out of a slot would end the program, and with it every
// change that only the engine holds.
template <class F> void geschuetzt(Win* w, F&& aktion) {
    if (!speicher_reicht(aktion)) halter(w)->log.anhaengen("malloc fehler\n");
}

void position_zeigen(Win* w) {
    std::string p = "Nr= " + std::to_string(w->kembo->nr) + "  Id= " + std::to_string(w->kembo->id);
    w->statusBar()->showMessage(Win::tr(p.c_str()));
}

// A text is stored only as it is: a character the record's encoding cannot
// hold is refused, never turned into "?". A refused text does not stay in
// the engine, which goes on holding the current record, also when the
// memory runs out half-way.
void upd_speichern(Win* w) {
    KemboHalter* h = halter(w);
    QString t = w->kembo_text->toPlainText();
    std::string nein;
    if (h->nul) {
        nein = "Satz mit NUL-Byte: im Feld nicht bearbeitbar, nicht gespeichert\n";
    } else if (h->latin1) {
        for (uint zeichen : t.toUcs4()) {
            if (zeichen <= 0xFF) continue;
            nein = "Zeichen '" + QString::fromUcs4(&zeichen, 1).toStdString() +
                   "' passt nicht in Latin-1: nicht gespeichert\n";
            break;
        }
    }
    if (!nein.empty()) {
        h->log.anhaengen(nein);
        return;
    }
    std::string neu = (h->latin1 ? t.toLatin1() : t.toUtf8()).toStdString();
    Kembo& k = *w->kembo;
    std::string vorher = std::move(k.text);
    k.text = std::move(neu);
    try {
        if (k.upd() != 0) k.text = std::move(vorher);
    } catch (...) {
        k.text = std::move(vorher);
        throw;
    }
}

} // namespace

void Win::kembo_bauen() {
    auto knopf = [this](const char* caption, const char* name, void (Win::*slot)()) {
        auto* b = eigen(new QPushButton(caption));
        b->setObjectName(name);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    kembo_hilfe_knopf = knopf("&Hilfe", "kembo_hilfe_knopf", &Win::kembo_hilfe);
    kembo_open_knopf = knopf("&Open ...", "kembo_open_knopf", &Win::kembo_open);
    kembo_write_knopf = knopf("&Write ...", "kembo_write_knopf", &Win::kembo_write);
    kembo_getnr_knopf = knopf("Get&Nr", "kembo_getnr_knopf", &Win::kembo_getnr);
    kembo_suche_knopf = knopf("&Suche", "kembo_suche_knopf", &Win::kembo_suche);
    kembo_geschwister_knopf =
        knopf("&Geschwister", "kembo_geschwister_knopf", &Win::kembo_geschwister);
    kembo_getid_knopf = knopf("Get&Id", "kembo_getid_knopf", &Win::kembo_getid);
    kembo_upd_knopf = knopf("&Upd", "kembo_upd_knopf", &Win::kembo_upd);
    kembo_kinder_knopf = knopf("&Kinder", "kembo_kinder_knopf", &Win::kembo_kinder);

    kembo_group = eigen(new QGroupBox("Kembo"));
    kembo_group->setObjectName("kembo_group");
    kembo_grid = new QGridLayout(kembo_group);
    kembo_grid->setObjectName("kembo_grid");
    kembo_vsplitter = eigen(new QSplitter(Qt::Vertical));
    kembo_vsplitter->setObjectName("kembo_vsplitter");
    kembo_hsplitter = eigen(new QSplitter(Qt::Horizontal));
    kembo_hsplitter->setObjectName("kembo_hsplitter");
    kembo_protokoll_group = eigen(new QGroupBox("Protokoll"));
    kembo_protokoll_group->setObjectName("kembo_protokoll_group");
    kembo_protokoll_layout = new QVBoxLayout(kembo_protokoll_group);
    kembo_protokoll_layout->setObjectName("kembo_protokoll_layout");
}

void Win::kembo_engine_bauen() {
    kembo = &(new KemboHalter(this, protokoll_edit, ausgabe_edit))->engine;
}

void Win::kembo_show() {
    setWindowTitle("Vumo Kembo");
    if (QWidget* alt = protokoll_edit->parentWidget())
        if (QLayout* l = alt->layout()) l->removeWidget(protokoll_edit);
    kembo_protokoll_layout->addWidget(protokoll_edit);
    if (!kembo_cfg_shortcut) {
        kembo_cfg_shortcut =
            new QShortcut(QKeySequence("Alt+C"), kembo_group, nullptr, nullptr, Qt::WindowShortcut);
        kembo_cfg_shortcut->setObjectName("kembo_cfg_shortcut");
        connect(kembo_cfg_shortcut, &QShortcut::activated, this, &Win::kembo_cfg_show);
        kembo_vater_shortcut =
            new QShortcut(QKeySequence("Alt+V"), kembo_group, nullptr, nullptr, Qt::WindowShortcut);
        kembo_vater_shortcut->setObjectName("kembo_vater_shortcut");
        connect(kembo_vater_shortcut, &QShortcut::activated, this, &Win::kembo_vater);
    }
    in_grid(kembo_grid, kembo_open_knopf, 0, 0);
    in_grid(kembo_grid, kembo_write_knopf, 0, 1);
    in_grid(kembo_grid, kembo_hilfe_knopf, 0, 2);
    in_grid(kembo_grid, kembo_zeile, 1, 0, 1, 3);
    in_grid(kembo_grid, kembo_getnr_knopf, 2, 0);
    in_grid(kembo_grid, kembo_suche_knopf, 2, 1);
    in_grid(kembo_grid, kembo_geschwister_knopf, 2, 2);
    in_grid(kembo_grid, kembo_getid_knopf, 3, 0);
    in_grid(kembo_grid, kembo_upd_knopf, 3, 1);
    in_grid(kembo_grid, kembo_kinder_knopf, 3, 2);
    for (QPushButton* b :
         {kembo_write_knopf, kembo_getnr_knopf, kembo_suche_knopf, kembo_geschwister_knopf,
          kembo_getid_knopf, kembo_upd_knopf, kembo_kinder_knopf})
        b->setEnabled(false);
    kembo_hsplitter->insertWidget(0, kembo_group);
    kembo_hsplitter->insertWidget(1, kembo_protokoll_group);
    kembo_vsplitter->insertWidget(0, kembo_hsplitter);
    kembo_vsplitter->insertWidget(1, kembo_text);
    zentral_tauschen(kembo_vsplitter);
    ausgabe_dock->setWindowTitle("Familie");
}

void Win::kembo_open() {
    QString name = dialoge().datei_oeffnen(this, tr("Eingabedateiname"));
    geschuetzt(this, [&] {
        kembo->ein_name = name.toUtf8().toStdString();
        Wartecursor warten;
        // A failed open keeps the file open before, so the title and the
        // record pane go on naming and showing it.
        if (kembo->open() == 0) {
            satz_zeigen(this);
            setWindowTitle("Kembo " + name);
        }
    });
    for (QPushButton* b :
         {kembo_write_knopf, kembo_getnr_knopf, kembo_suche_knopf, kembo_geschwister_knopf,
          kembo_getid_knopf, kembo_upd_knopf, kembo_kinder_knopf})
        b->setEnabled(true);
    geschuetzt(this, [&] { position_zeigen(this); });
}

// Someone else's change to the open file since it was read is written over
// only when the user says so, and a change that comes while the forced write
// is under way is asked about again; the engine's messages stay in the
// protocol.
void Win::kembo_write() {
    QString name = dialoge().datei_speichern(this, tr("Ausgabedateiname"));
    geschuetzt(this, [&] {
        kembo->aus_name = name.toUtf8().toStdString();
        Wartecursor warten;
        for (int32_t s = kembo->write(); s != 0 && kembo->fremd_geaendert;) {
            warten.ende();
            if (!dialoge().frage(
                    this, tr("Datei geändert"),
                    aenderung_frage(name, kembo->fremd, tr("dem Lesen"), tr("schreiben"))))
                return;
            Wartecursor wieder;
            kembo->trotzdem = true;
            s = kembo->write();
        }
    });
}

void Win::kembo_getnr() {
    geschuetzt(this, [&] {
        if (kembo->getnr(kembo_zeile->text().toInt(nullptr, 10)) == 0) satz_zeigen(this);
        position_zeigen(this);
    });
}

void Win::kembo_getid() {
    geschuetzt(this, [&] {
        if (kembo->getid(kembo_zeile->text().toInt(nullptr, 10)) == 0) satz_zeigen(this);
        position_zeigen(this);
    });
}

void Win::kembo_suche() {
    geschuetzt(this, [&] {
        kembo->ausdruck = kembo_zeile->text().toUtf8().toStdString();
        if (kembo->suche() == 0) {
            satz_zeigen(this);
            position_zeigen(this);
        }
    });
}

void Win::kembo_upd() {
    geschuetzt(this, [&] {
        upd_speichern(this);
        position_zeigen(this);
    });
}

void Win::kembo_vater() {
    geschuetzt(this, [&] {
        kembo->vater();
        satz_zeigen(this);
        position_zeigen(this);
    });
}

void Win::kembo_geschwister() {
    geschuetzt(this, [&] { kembo->geschwister(); });
}

void Win::kembo_kinder() {
    geschuetzt(this, [&] { kembo->kinder(); });
}

// "ID PARENT" makes the categories "ID " and "\nPARENT "; without a blank the
// link category stays as it was.
void Win::kembo_cfg_show() {
    bool ok = false;
    QString t =
        dialoge().text(this, tr("CFG fuer Kembo"), "Erste(Id)_Kat Link_Kat", "000 013", &ok);
    if (!ok) return;
    geschuetzt(this, [&] {
        QStringList teile = t.split(' ');
        kembo->id_kat = (teile.at(0) + " ").toUtf8().toStdString();
        if (teile.size() > 1) kembo->link_kat = ("\n" + teile.at(1) + " ").toUtf8().toStdString();
    });
}
