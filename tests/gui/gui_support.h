// Shared by the Qt tests of the window: dialogs that answer at once and
// record what was asked, a window built over them, and small file helpers.
#pragma once

#include "dialoge.h"
#include "win.h"

#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

struct Box {
    QString titel;
    QString text;
    QMessageBox::StandardButtons knoepfe;
    bool wartecursor; // the wait cursor was shown over the box
};

// The wait cursor the window shows over everything, if any.
inline bool wartecursor_gezeigt() {
    const QCursor* c = QApplication::overrideCursor();
    return c && c->shape() == Qt::WaitCursor;
}

class FakeDialoge : public Dialoge {
public:
    QStringList antworten; // file names handed out in order; none left: cancelled
    QStringList captions;  // what each file dialog asked
    QList<Box> boxen;
    bool font_ok = false;
    QFont font_antwort;
    QFont font_start;

    QString datei_oeffnen(QWidget*, const QString& caption) override { return naechste(caption); }
    QString datei_speichern(QWidget*, const QString& caption) override { return naechste(caption); }
    QFont font(bool* ok, const QFont& start) override {
        font_start = start;
        *ok = font_ok;
        return font_ok ? font_antwort : start;
    }
    QString text(QWidget*, const QString&, const QString&, const QString& vorgabe,
                 bool* ok) override {
        *ok = true;
        return vorgabe;
    }
    void warnung(QWidget*, const QString& titel, const QString& text,
                 QMessageBox::StandardButtons knoepfe) override {
        boxen.append({titel, text, knoepfe, QApplication::overrideCursor() != nullptr});
    }
    QList<bool> ja; // answers to questions in order; none left: Nein
    bool frage(QWidget*, const QString& titel, const QString& text) override {
        boxen.append({titel, text, QMessageBox::Yes | QMessageBox::No,
                      QApplication::overrideCursor() != nullptr});
        return !ja.isEmpty() && ja.takeFirst();
    }

private:
    QString naechste(const QString& caption) {
        captions << caption;
        return antworten.isEmpty() ? QString() : antworten.takeFirst();
    }
};

// One window over fake dialogs, the process-wide pointer set as main does.
struct Fenster {
    FakeDialoge dialoge;
    std::unique_ptr<Win> win;

    explicit Fenster(const QStringList& argumente = {"vumoqt"}) {
        dialoge_setzen(&dialoge);
        win = std::make_unique<Win>(argumente);
        fenster = win.get();
    }
    ~Fenster() {
        win.reset();
        fenster = nullptr;
        dialoge_setzen(nullptr);
    }
    Win* operator->() const { return win.get(); }
};

// One window for the rows of a data-driven test function, where each row
// sets what it reads and checks, so the rows share one window's building.
// The test class calls pruefen() from init(), so a window never outlives its
// function's rows.
class ZeilenFenster {
public:
    Fenster& operator*() {
        if (!w) {
            w = std::make_unique<Fenster>();
            funktion = QTest::currentTestFunction();
        }
        return *w;
    }
    void pruefen() {
        if (w && funktion != QTest::currentTestFunction()) w.reset();
    }

private:
    std::unique_ptr<Fenster> w;
    QByteArray funktion;
};

inline QString datei_schreiben(const QTemporaryDir& dir, const QString& name,
                               const QByteArray& bytes) {
    QString pfad = dir.filePath(name);
    QFile f(pfad);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) return QString();
    return pfad;
}

inline QByteArray datei_lesen(const QString& pfad) {
    QFile f(pfad);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<fehlt>");
}
