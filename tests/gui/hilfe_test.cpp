// The help windows: which page each way in shows, that a window is one,
// built at its first showing, keeps where the reader went and outlives the
// main window, F1 per view, and that every link and image the pages name is
// in the resources.
#include "gui_support.h"
#include "textedit.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include <memory>

namespace {

// Finds a QAction among the window's children by its object name; findChild returns null when no
// child has that name.
QAction* aktion(Win* w, const char* name) {
    return w->findChild<QAction*>(name);
}

// One way into a help page: the "Hilfe" menu action's object name, the view's help button, the
// page to build, and the URL the browser must show.
struct Weg {
    const char* menu;         // entry of the "Hilfe" menu
    // A pointer to member, so one table serves any Win and is applied as (win->*knopf); nullptr on
    // the vumo row, which only the menu opens.
    QPushButton* Win::*knopf; // the view's help button, or none
    Hilfeseite browser;
    const char* seite;
};

// A function-local static built on the first call; vumo comes first, so loops visit the overview
// before the views.
const QList<Weg>& wege() {
    static const QList<Weg> w = {
        {"vumo_hilfe_act", nullptr, Hilfeseite::vumo, "qrc:/html/vumo.html"},
        {"osra_hilfe_act", &Win::osra_hilfe_knopf, Hilfeseite::osra, "qrc:/html/osra.html"},
        {"sortieren_hilfe_act", &Win::sort_hilfe_knopf, Hilfeseite::sortieren,
         "qrc:/html/sortieren.html"},
        {"selektieren_hilfe_act", &Win::selektieren_hilfe_knopf, Hilfeseite::selektieren,
         "qrc:/html/selektieren.html"},
        {"konvertieren_hilfe_act", &Win::konvertieren_hilfe_knopf, Hilfeseite::konvertieren,
         "qrc:/html/konvertieren.html"},
        {"statistik_hilfe_act", &Win::statistik_hilfe_knopf, Hilfeseite::statistik,
         "qrc:/html/statistik.html"},
        {"kembo_hilfe_act", &Win::kembo_hilfe_knopf, Hilfeseite::kembo, "qrc:/html/kembo.html"}};
    return w;
}

// Help windows are found among the application's top-level widgets rather than among the main
// window's children; only the visible ones are counted here.
int sichtbare_browser() {
    int n = 0;
    for (QWidget* t : QApplication::topLevelWidgets())
        if (qobject_cast<QTextBrowser*>(t) && t->isVisible()) ++n;
    return n;
}

// Shown or not.
int gebaute_browser() {
    // Counting hidden ones too shows whether a window was built at all, not only whether it is on
    // screen.
    int n = 0;
    for (QWidget* t : QApplication::topLevelWidgets())
        if (qobject_cast<QTextBrowser*>(t)) ++n;
    return n;
}

// Reads a resource page as UTF-8 and gives an empty string when it cannot be opened, which the
// callers treat as a missing page.
QString seite_lesen(const QString& pfad) {
    QFile f(pfad);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

class HilfeTest : public QObject {
    Q_OBJECT
private slots:
    void each_way_shows_its_own_page();
    void a_help_window_is_built_once_when_first_shown();
    void help_window_keeps_the_program_running_after_the_main_window_closed();
    void choosing_a_page_twice_shows_one_window();
    void followed_link_stays_after_closing();
    void f1_opens_the_shown_views_help_wherever_the_focus_is();
    void hilfe_2_shows_the_ostrivo_page();
    void links_and_images_exist_in_the_resources();
    void only_the_ostrivo_window_opens_outside_links();
    void pages_need_no_horizontal_scrolling_at_600_pixels();
};

// Two passes, each over a fresh window: first every menu action, then every help button, skipping
// the row without one. Each browser is hidden after its checks, so the next row again expects
// exactly one visible.
void HilfeTest::each_way_shows_its_own_page() {
    for (bool menu : {true, false}) {
        Fenster w;
        for (const Weg& weg : wege()) {
            if (menu) {
                aktion(w.win.get(), weg.menu)->trigger();
            } else {
                if (!weg.knopf) continue;
                (w.win.get()->*weg.knopf)->click();
            }
            QTextBrowser* b = w->hilfe_gebaut(weg.browser);
            QVERIFY2(b, weg.seite);
            QCOMPARE(b->source(), QUrl(weg.seite));
            QVERIFY(!b->toPlainText().isEmpty());
            QVERIFY2(b->isVisible(), weg.seite);
            QVERIFY(b->isWindow());
            QCOMPARE(b->width(), 600);
            // The whole frame, title bar included, must lie inside the screen's available area.
            QVERIFY(b->screen()->availableGeometry().contains(b->frameGeometry()));
            QCOMPARE(sichtbare_browser(), 1);
            b->hide();
        }
    }
}

// Each window built at its first showing, by the way in the user took, and
// from then on the same one with its page set once: no showing builds or
// loads again. A window built but not shown goes with the main window.
void HilfeTest::a_help_window_is_built_once_when_first_shown() {
    // Held in a unique_ptr so the window can be destroyed mid-test, which lets the test check that
    // the help windows go with it.
    std::unique_ptr<Fenster> w = std::make_unique<Fenster>();
    QCOMPARE(gebaute_browser(), 0);
    for (const Weg& weg : wege()) QVERIFY(!(*w)->hilfe_gebaut(weg.browser));

    aktion(w->win.get(), "sortieren_hilfe_act")->trigger();
    QTextBrowser* b = (*w)->hilfe_gebaut(Hilfeseite::sortieren);
    QVERIFY(b && b->isVisible());
    QCOMPARE(gebaute_browser(), 1);
    for (const Weg& weg : wege())
        if (weg.browser != Hilfeseite::sortieren) QVERIFY(!(*w)->hilfe_gebaut(weg.browser));

    // Any reload would emit sourceChanged. Two more showings, a close and a reopen follow, and the
    // count must stay 0.
    QSignalSpy geladen(b, &QTextBrowser::sourceChanged);
    aktion(w->win.get(), "sortieren_hilfe_act")->trigger();
    (*w)->sort_hilfe_knopf->click();
    b->close();
    aktion(w->win.get(), "sortieren_hilfe_act")->trigger();
    QVERIFY(b->isVisible());
    QCOMPARE((*w)->hilfe_browser(Hilfeseite::sortieren), b);
    QCOMPARE(gebaute_browser(), 1);
    QCOMPARE(geladen.count(), 0);

    // Unlike hilfe_gebaut, hilfe_browser builds a missing window but leaves it hidden, so the
    // built count rises from 1 to 2.
    QVERIFY((*w)->hilfe_browser(Hilfeseite::kembo)->isHidden());
    QCOMPARE(gebaute_browser(), 2);
    w.reset();
    // Both the shown and the never-shown browser are gone once the Fenster is destroyed.
    QCOMPARE(gebaute_browser(), 0);
}

// A help window is a window of its own: closing the main window leaves it
// open and the program running, until it is closed too.
void HilfeTest::help_window_keeps_the_program_running_after_the_main_window_closed() {
    Fenster w;
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.win.get()));
    aktion(w.win.get(), "osra_hilfe_act")->trigger();
    QTextBrowser* b = w->hilfe_gebaut(Hilfeseite::osra);
    QVERIFY(b && b->isVisible());
    QVERIFY(b->isWindow() && !b->parent());

    // The last window closed ends the event loop only while it runs.
    int schritt = 0;
    // Holds the step that was running when lastWindowClosed fired. Expecting 2 means closing the
    // main window at step 1 did not count while the help browser was still open.
    int schritt_am_ende = -1;
    QMetaObject::Connection ende =
        connect(qApp, &QGuiApplication::lastWindowClosed, [&] { schritt_am_ende = schritt; });
    // Zero-delay timers make both closes run inside exec(). The nested timer puts the browser's
    // close in a later pass of the loop than the main window's close.
    QTimer::singleShot(0, w.win.get(), [&] {
        schritt = 1;
        w->close();
        QTimer::singleShot(0, b, [&] {
            schritt = 2;
            b->close();
        });
    });
    // Against a loop that would not end.
    QTimer notbremse;
    // On a 30-second timeout the loop exits with 1, so a loop that never ends fails the check on
    // the result instead of hanging.
    notbremse.setSingleShot(true);
    connect(&notbremse, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    notbremse.start(30000);
    const int ergebnis = QApplication::exec();
    // Disconnected before the locals it captures by reference go out of scope.
    disconnect(ende);
    QCOMPARE(ergebnis, 0);
    QCOMPARE(schritt_am_ende, 2);
    // Both the main window and the help window must have been closed by the steps.
    QVERIFY(!w->isVisible() && !b->isVisible());
}

// Two triggers of the same menu action and one button click must still leave a single visible
// window.
void HilfeTest::choosing_a_page_twice_shows_one_window() {
    Fenster w;
    aktion(w.win.get(), "sortieren_hilfe_act")->trigger();
    aktion(w.win.get(), "sortieren_hilfe_act")->trigger();
    w->sort_hilfe_knopf->click();
    QCOMPARE(sichtbare_browser(), 1);
    QVERIFY(w->hilfe_gebaut(Hilfeseite::sortieren)->isVisible());
}

void HilfeTest::followed_link_stays_after_closing() {
    Fenster w;
    aktion(w.win.get(), "vumo_hilfe_act")->trigger();
    QTextBrowser* b = w->hilfe_gebaut(Hilfeseite::vumo);
    QVERIFY(b);
    // The browser must be the active, focused window for the key clicks to reach its link
    // navigation.
    QApplication::setActiveWindow(b);
    QVERIFY(QTest::qWaitForWindowActive(b));
    b->setFocus();
    // The reader's way: Tab to the first link, Return follows it.
    QTest::keyClick(b, Qt::Key_Tab);
    QTest::keyClick(b, Qt::Key_Return);
    // QTRY_VERIFY polls because following the link may finish only after further events; the loop
    // ends once the source has left the start page.
    QTRY_VERIFY(b->source() != QUrl("qrc:/html/vumo.html"));
    QUrl gefolgt = b->source();
    QVERIFY(gefolgt.toString().startsWith("qrc:/html/"));
    b->close();
    QVERIFY(!b->isVisible());
    aktion(w.win.get(), "vumo_hilfe_act")->trigger();
    QVERIFY(b->isVisible());
    // Reopening from the menu must keep the page the reader went to, not reset it to vumo.html.
    QCOMPARE(b->source(), gefolgt);
    QCOMPARE(sichtbare_browser(), 1);
}

void HilfeTest::f1_opens_the_shown_views_help_wherever_the_focus_is() {
    Fenster w;
    w->show();
    QApplication::setActiveWindow(w.win.get());
    QVERIFY(QTest::qWaitForWindowActive(w.win.get()));
    // Each view's show action is paired with the page F1 must open. The kembo view is tried from
    // its own two fields, the other views from the three shared edits.
    const QList<QPair<const char*, Hilfeseite>> ansichten = {
        {"sort_show_act", Hilfeseite::sortieren},
        {"selektieren_show_act", Hilfeseite::selektieren},
        {"konvertieren_show_act", Hilfeseite::konvertieren},
        {"statistik_show_act", Hilfeseite::statistik},
        {"osra_show_act", Hilfeseite::osra},
        {"kembo_show_act", Hilfeseite::kembo}};
    for (const auto& a : ansichten) {
        aktion(w.win.get(), a.first)->trigger();
        // Lets the view switch settle before focus is set on a field in it.
        QCoreApplication::processEvents();
        QList<QWidget*> ziele;
        if (a.second == Hilfeseite::kembo)
            ziele = {static_cast<QWidget*>(w->kembo_text), w->kembo_zeile};
        else
            ziele = {static_cast<QWidget*>(w->steuer_edit), w->eingabe_edit, w->protokoll_edit};
        for (QWidget* ziel : ziele) {
            // Any browser left from the previous target is hidden, so each F1 press must show the
            // page anew.
            if (QTextBrowser* b = w->hilfe_gebaut(a.second)) b->hide();
            QApplication::setActiveWindow(w.win.get());
            QVERIFY(QTest::qWaitForWindowActive(w.win.get()));
            ziel->setFocus();
            QTest::keyClick(ziel, Qt::Key_F1);
            QTextBrowser* b = w->hilfe_gebaut(a.second);
            QVERIFY2(b && b->isVisible(), qPrintable(QString(a.first) + " " + ziel->objectName()));
            QCOMPARE(sichtbare_browser(), 1);
            b->hide();
        }
    }
}

void HilfeTest::hilfe_2_shows_the_ostrivo_page() {
    Fenster w;
    for (int modul : {0, 1, 3, 5, 16}) {
        // The slot is called by name with an int through the meta-object system. These module
        // numbers must neither show nor build a browser; only 2 opens the osra page.
        QVERIFY(QMetaObject::invokeMethod(w.win.get(), "hilfe", Q_ARG(int, modul)));
        QCOMPARE(sichtbare_browser(), 0);
    }
    QCOMPARE(gebaute_browser(), 0);
    QVERIFY(QMetaObject::invokeMethod(w.win.get(), "hilfe", Q_ARG(int, 2)));
    QVERIFY(w->hilfe_gebaut(Hilfeseite::osra));
    QVERIFY(w->hilfe_gebaut(Hilfeseite::osra)->isVisible());
    QCOMPARE(sichtbare_browser(), 1);
}

void HilfeTest::links_and_images_exist_in_the_resources() {
    Fenster w; // registers the resources
    // Group 1 is the attribute (href or src) and group 2 the quoted target. anker collects name
    // and id values so that fragment targets can be checked.
    QRegularExpression verweis("(href|src)=\"([^\"]*)\"");
    QRegularExpression anker("(?:name|id)=\"([^\"]*)\"");
    for (const Weg& weg : wege()) {
        QString pfad = QUrl(weg.seite).path();
        QString html = seite_lesen(":" + pfad);
        QVERIFY2(!html.isEmpty(), qPrintable(pfad));
        auto it = verweis.globalMatch(html);
        int n = 0;
        while (it.hasNext()) {
            auto m = it.next();
            QString ziel = m.captured(2);
            // Any colon, as in a scheme prefix, marks an outside address; only relative targets
            // pass.
            QVERIFY2(!ziel.contains(":"), qPrintable(pfad + ": outside address " + ziel));
            // Splitting at '#' turns "sortieren.html#a" into file "sortieren.html" and anchor "a".
            // "#a" gives an empty file, which means the current page.
            QString datei = ziel.section('#', 0, 0);
            QString stelle = ziel.section('#', 1);
            QString ziel_pfad = datei.isEmpty() ? pfad : "/html/" + datei;
            QVERIFY2(QFile::exists(":" + ziel_pfad), qPrintable(pfad + ": " + ziel));
            if (m.captured(1) == "src") {
                QImage bild(":" + ziel_pfad);
                QVERIFY2(!bild.isNull(), qPrintable(ziel));
                // 600 pixels less the scroll bar and the page's margins leave
                // 576, which a 100-dpi screen fills with 552 pixels.
                QVERIFY2(bild.width() <= 552, qPrintable(ziel));
            }
            if (!stelle.isEmpty()) {
                QStringList namen;
                // Anchors are read from the target page, which may be the page being checked.
                auto a = anker.globalMatch(seite_lesen(":" + ziel_pfad));
                while (a.hasNext()) namen << a.next().captured(1);
                QVERIFY2(namen.contains(stelle), qPrintable(pfad + ": no anchor " + ziel));
            }
            ++n;
        }
        // Every page must hold at least one link or image.
        QVERIFY2(n > 0, qPrintable(pfad));
    }
    // The overview reaches every other page.
    QString vumo = seite_lesen(":/html/vumo.html");
    // The overview must link to each other page by its file name.
    for (const Weg& weg : wege())
        if (weg.browser != Hilfeseite::vumo)
            QVERIFY2(vumo.contains("href=\"" + QUrl(weg.seite).fileName()), weg.seite);
}

// hilfe_browser builds each window without showing it, so the settings can be checked before any
// page is displayed.
void HilfeTest::only_the_ostrivo_window_opens_outside_links() {
    Fenster w;
    for (const Weg& weg : wege()) {
        QTextBrowser* b = w->hilfe_browser(weg.browser);
        QCOMPARE(b->openExternalLinks(), weg.browser == Hilfeseite::osra);
        QVERIFY(b->openLinks());
        QVERIFY(b->isReadOnly());
        // The window title is either empty or the one the loaded document declares.
        QVERIFY(b->windowTitle().isEmpty() || b->windowTitle() == b->documentTitle());
    }
}

// The wide examples of Charsta and the Hexdump table made the whole page
// scroll sideways in the 600-pixel window; example blocks wrap inside their
// own box instead.
void HilfeTest::pages_need_no_horizontal_scrolling_at_600_pixels() {
    Fenster w;
    for (const Weg& weg : wege()) {
        QTextBrowser* b = w->hilfe_browser(weg.browser);
        // Shown and exposed before the resize, so the page is laid out at the real window size;
        // the width is checked again afterwards.
        b->show();
        QVERIFY(QTest::qWaitForWindowExposed(b));
        b->resize(600, 500);
        QCOMPARE(b->width(), 600);
        // A long page is laid out in steps, the scroll bars following.
        QTRY_VERIFY2(b->horizontalScrollBar()->maximum() == 0,
                     qPrintable(QString("%1: %2 pixels too wide")
                                    .arg(weg.seite)
                                    .arg(b->horizontalScrollBar()->maximum())));
        b->hide();
    }
}

// QTEST_MAIN creates the QApplication that the windows, the event-loop test and QApplication::exec
// need.
QTEST_MAIN(HilfeTest)
#include "hilfe_test.moc"
