// The text pane: file loads by drop, and the decoding of file bytes for the
// panes (cut at NUL, UTF-8, Latin-1 when the bytes are no UTF-8).
#include "textedit.h"

#include "win.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QStatusBar>
#include <QUrl>

#include <cstring>

namespace {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
// With offenes_ende a sequence that the end of the bytes cuts short is fine.
bool ist_utf8(const unsigned char* s, size_t n, bool offenes_ende) {
    size_t i = 0;
    while (i < n) {
        unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t laenge;
        unsigned char min2 = 0x80, max2 = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            laenge = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            laenge = 3;
            if (c == 0xE0) min2 = 0xA0;
            if (c == 0xED) max2 = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            laenge = 4;
            if (c == 0xF0) min2 = 0x90;
            if (c == 0xF4) max2 = 0x8F;
        } else {
            return false;
        }
        for (size_t k = 1; k < laenge; ++k) {
            if (i + k >= n) return offenes_ende;
            unsigned char f = s[i + k];
            unsigned char lo = k == 1 ? min2 : 0x80, hi = k == 1 ? max2 : 0xBF;
            if (f < lo || f > hi) return false;
        }
        i += laenge;
    }
    return true;
}

} // namespace

QString pane_text(const QByteArray& bytes, bool an_grenze_geschnitten) {
    const char* nul = static_cast<const char*>(std::memchr(bytes.constData(), 0, bytes.size()));
    int n = nul ? int(nul - bytes.constData()) : bytes.size();
    auto* s = reinterpret_cast<const unsigned char*>(bytes.constData());
    if (ist_utf8(s, size_t(n), an_grenze_geschnitten && !nul))
        return QString::fromUtf8(bytes.constData(), n);
    return QString::fromLatin1(bytes.constData(), n);
}

PaneDatei pane_datei_lesen(const QString& name, qint64 grenze) {
    PaneDatei d;
    QFile f(name);
    if (name.isEmpty() || !f.open(QIODevice::ReadOnly)) return d;
    d.geoeffnet = true;
    QByteArray bytes = grenze < 0 ? f.readAll() : f.read(grenze + 1);
    bool an_grenze = grenze >= 0 && bytes.size() > grenze;
    if (an_grenze) bytes.truncate(int(grenze));
    d.text = pane_text(bytes, an_grenze);
    d.abgeschnitten = an_grenze || std::memchr(bytes.constData(), 0, bytes.size()) != nullptr;
    return d;
}

TextEdit::TextEdit() : label(new QLabel) {
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setAcceptDrops(true);
}

TextEdit::~TextEdit() {
    // Only the input pane's caption is ever placed in a view; the others
    // have no parent to take them along.
    if (label && !label->parent()) delete label;
}

void TextEdit::loadFile(const QString& name) {
    if (name.isEmpty()) return;
    PaneDatei d = pane_datei_lesen(name, pane_grenze);
    if (!d.geoeffnet) return;
    fileName = name;
    label->setText(labelPrefix + name);
    setPlainText(d.text);
    if (fenster && this == fenster->steuer_edit) {
        fenster->steuer_name = name;
        // A cut copy must never be saved over the whole file.
        fenster->speichern_act->setEnabled(!d.abgeschnitten);
        fenster->statusBar()->showMessage(tr("SteuerDatei geladen"));
    }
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
