// The text pane: file loads by drop, the decoding of file bytes for the
// panes (cut at NUL, UTF-8, Latin-1 when the bytes are no UTF-8), and the
// panes' fixed-pitch font.
#include "textedit.h"

#include "eigene_datei.h"
#include "platform/dateisystem.h"
#include "utf8.h"
#include "wartecursor.h"
#include "win.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QMimeData>
#include <QStatusBar>
#include <QTextDocument>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

namespace {
qint64 grenze_jetzt = pane_grenze_vorgabe;
}

qint64 pane_grenze() {
    return grenze_jetzt;
}

void setze_pane_grenze(qint64 bytes) {
    grenze_jetzt = bytes;
}

QString pane_text(const QByteArray& bytes, bool an_grenze_geschnitten) {
    const char* nul = static_cast<const char*>(std::memchr(bytes.constData(), 0, bytes.size()));
    int n = nul ? int(nul - bytes.constData()) : bytes.size();
    if (ist_utf8(std::string_view(bytes.constData(), size_t(n)), an_grenze_geschnitten && !nul))
        return QString::fromUtf8(bytes.constData(), n);
    return QString::fromLatin1(bytes.constData(), n);
}

// Only a regular file is shown: a FIFO would hold the window until some
// writer comes, a device might never end.
PaneDatei pane_datei_lesen(const QString& name, qint64 grenze) {
    PaneDatei d;
    const std::string pfad = QFile::encodeName(name).toStdString();
    EigeneDatei datei(name.isEmpty() ? nullptr : zum_lesen_oeffnen(pfad, true));
    FILE* f = datei.get();
    if (!f) return d;
    d.stand = namensstand_von(pfad, stand_von(f));
    QByteArray bytes;
    const qint64 groesse = dateigroesse(f);
    const qint64 bis = grenze < 0 ? std::numeric_limits<int>::max() : grenze + 1;
    bytes.reserve(int(std::min(groesse, bis)));
    char stueck[1 << 16];
    while (bytes.size() < bis) {
        size_t n =
            std::fread(stueck, 1, size_t(std::min<qint64>(sizeof stueck, bis - bytes.size())), f);
        if (n == 0) break;
        bytes.append(stueck, int(n));
    }
    const bool gelesen = !std::ferror(f);
    datei.reset();
    if (!gelesen) return d;
    d.geoeffnet = true;
    bool an_grenze = grenze >= 0 && bytes.size() > grenze;
    if (an_grenze) bytes.truncate(int(grenze));
    d.text = pane_text(bytes, an_grenze);
    d.abgeschnitten = an_grenze || std::memchr(bytes.constData(), 0, bytes.size()) != nullptr;
    return d;
}

QFont gezeigte_schrift(const QFont& gewuenscht) {
    // A family that several foundries provide is named with its foundry
    // ("Nimbus Mono PS [urw]"): that name picks the same face again, where
    // the bare family could pick another foundry's.
    QFont f = gewuenscht;
    f.setFamily(QFontInfo(gewuenscht).family());
    return f;
}

QFont pane_schrift() {
    QFont f("courier", 11);
    f.setStyleHint(QFont::TypeWriter);
    if (!QFontInfo(f).fixedPitch()) {
        f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        f.setPointSize(11);
    }
    return gezeigte_schrift(f);
}

void TextEdit::datei_zeigen(const PaneDatei& d) {
    setPlainText(d.text);
    geschnitten = d.abgeschnitten;
    ersatz_stufe = -1;
    if (fenster && this == fenster->steuer_edit) fenster->speichern_pruefen();
}

TextEdit::TextEdit() : label(new QLabel) {
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setAcceptDrops(true);
    connect(document(), &QTextDocument::contentsChange, this, &TextEdit::text_geaendert);
}

void TextEdit::text_geaendert(int stelle, int entfernt, int eingefuegt) {
    const QTextDocument* doc = document();
    if (ersatz_stufe >= 0 && doc->availableUndoSteps() < ersatz_stufe) {
        // The replacement was undone: the cut copy is back.
        geschnitten = true;
        ersatz_stufe = -1;
    } else if (geschnitten) {
        // The counts include the document's closing paragraph mark when
        // the whole document changes; the text before had this length.
        const int vorher = doc->characterCount() - 1 - eingefuegt + entfernt;
        if (doc->isEmpty() || (stelle == 0 && vorher > 0 && entfernt >= vorher)) {
            geschnitten = false;
            ersatz_stufe = doc->availableUndoSteps();
        }
    } else {
        return;
    }
    if (fenster && this == fenster->steuer_edit) fenster->speichern_pruefen();
}

TextEdit::~TextEdit() {
    // Only the input pane's caption is ever placed in a view; the others
    // have no parent to take them along.
    if (label && !label->parent()) delete label;
}

void TextEdit::loadFile(const QString& name) {
    if (name.isEmpty()) return;
    Wartecursor warten;
    PaneDatei d = pane_datei_lesen(name, pane_grenze());
    if (!d.geoeffnet) return;
    fileName = name;
    label->setText(labelPrefix + name);
    if (fenster && this == fenster->steuer_edit) {
        fenster->steuer_name = name;
        fenster->steuer_stand = d.stand;
        fenster->steuer_speicherbar = true;
    }
    datei_zeigen(d);
    if (fenster && this == fenster->steuer_edit)
        fenster->statusBar()->showMessage(tr("SteuerDatei geladen"));
}

void TextEdit::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls() || event->mimeData()->hasText())
        event->acceptProposedAction();
    else
        event->ignore();
}

void TextEdit::dragMoveEvent(QDragMoveEvent* event) {
    if (event->mimeData()->hasUrls() || event->mimeData()->hasText())
        event->acceptProposedAction();
    else
        event->ignore();
}

void TextEdit::dropEvent(QDropEvent* event) {
    const QMimeData* daten = event->mimeData();
    if (daten->hasUrls()) {
        QList<QUrl> urls = daten->urls();
        if (urls.isEmpty()) return;
        QString name = urls.first().toLocalFile();
        if (name.isEmpty()) return;
        loadFile(name);
        event->acceptProposedAction();
    } else if (daten->hasText()) {
        setPlainText(daten->text());
    }
}
