// The text pane: file loads by drop, the decoding of file bytes for the
// panes (cut at NUL, UTF-8, Latin-1 when the bytes are no UTF-8), and the
// panes' fixed-pitch font.
#include "textedit.h"

#include "utf8.h"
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
#include <QUrl>

#include <cstring>

QString pane_text(const QByteArray& bytes, bool an_grenze_geschnitten) {
    const char* nul = static_cast<const char*>(std::memchr(bytes.constData(), 0, bytes.size()));
    int n = nul ? int(nul - bytes.constData()) : bytes.size();
    if (ist_utf8(std::string_view(bytes.constData(), size_t(n)), an_grenze_geschnitten && !nul))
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
    datei_zeigen(d);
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
        geschnitten = false;
    }
}
