// The fuzz targets over the module entries. Whatever a fuzz input may name
// beyond its own bytes (a key table file, the shell, the network or the
// environment from a program) is never run: such inputs are skipped. A
// program's files stay in a directory of the run's own.
#include "fuzz_ziele.h"

#include "addsub.h"
#include "quelle.h"
#include "charcon.h"
#include "charsta.h"
#include "convert.h"
#include "hexdump.h"
#include "kembo.h"
#include "osra/ausfuehren.h"
#include "osra/interpreter.h"
#include "platform/speicher.h"
#include "recordreader.h"
#include "recsta.h"
#include "select.h"
#include "sort.h"
#include "utfsta.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

struct Fuzzfall {
    uint8_t modus = 0;
    std::string steuer;
    std::string bytes;

    int variante(int n) const { return (modus & 7) % n; }
    bool pipe() const { return modus & 0x10; }
    bool getippt() const { return modus & 0x20; }
    bool strom_aus() const { return modus & 0x40; }
};

Fuzzfall zerlegen(const uint8_t* data, size_t size) {
    Fuzzfall e;
    if (size == 0) return e;
    e.modus = data[0];
    std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    size_t nul = rest.find('\0');
    e.steuer = std::string(rest.substr(0, nul));
    if (nul != std::string_view::npos) e.bytes = std::string(rest.substr(nul + 1));
    setze_blockgroesse(e.modus & 0x80 ? (e.modus & 8 ? 13 : 2) : 0);
    // A fuzz run has 2 GB; what a program or a key table may ask for is less.
    setze_speichergrenze(uint64_t(256) << 20);
    return e;
}

// A file in memory that the modules see as a regular file, positioned at 0.
FILE* speicherdatei(const std::string& bytes) {
    int fd = memfd_create("fuzz", 0);
    if (fd < 0) std::abort();
    if (!bytes.empty() &&
        write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
        std::abort();
    lseek(fd, 0, SEEK_SET);
    FILE* f = fdopen(fd, "w+b");
    if (!f) std::abort();
    return f;
}

// A pipe that already holds every byte and is closed for writing. Fuzz
// inputs stay far below the pipe's capacity; longer ones are cut.
FILE* pipedatei(const std::string& bytes) {
    int fd[2];
    if (pipe(fd) != 0) std::abort();
    size_t n = std::min<size_t>(bytes.size(), 60000);
    if (n && write(fd[1], bytes.data(), n) != static_cast<ssize_t>(n)) std::abort();
    close(fd[1]);
    FILE* f = fdopen(fd[0], "rb");
    if (!f) std::abort();
    return f;
}

// The bytes of a file from its start.
std::string inhalt(FILE* f) {
    std::string bytes;
    if (std::fflush(f) != 0 || std::fseek(f, 0, SEEK_SET) != 0) std::abort();
    char puffer[4096];
    for (size_t n; (n = std::fread(puffer, 1, sizeof puffer, f)) > 0;) bytes.append(puffer, n);
    if (std::ferror(f)) std::abort();
    return bytes;
}

// One run of entry as the dispatcher makes it, with input and output as the
// mode byte says; typed: the module can take typed text instead of a file.
// ergebnis, where given, receives the output and the protocol.
int lauf(const Fuzzfall& e, const std::function<int(Parameter&)>& entry, bool typed_ok = false,
         bool strom_ok = false, const std::function<void(Parameter&)>& setup = nullptr,
         FuzzLauf* ergebnis = nullptr) {
    Parameter p;
    std::istringstream typed(e.bytes);
    std::ostringstream temp, prot;
    FILE* in = nullptr;
    FILE* out = nullptr;
    if (typed_ok && e.getippt()) {
        p.ein_stream = &typed;
    } else {
        in = e.pipe() ? pipedatei(e.bytes) : speicherdatei(e.bytes);
        p.ein = in;
    }
    if (strom_ok && e.strom_aus()) {
        p.aus_stream = &temp;
    } else {
        out = speicherdatei("");
        p.aus = out;
    }
    p.protokoll = &prot;
    p.steuerstring = e.steuer.c_str();
    if (setup) setup(p);
    int r = entry(p);
    FILE* left_in = p.ein;
    FILE* left_out = p.aus;
    if (ergebnis) {
        ergebnis->status = r;
        // What a program wrote after its AUS named a file is in that file.
        ergebnis->ausgabe = out ? inhalt(out) : temp.str();
        ergebnis->protokoll = prot.str();
    }
    auto zu = [](FILE* f) {
        if (f && f != stdout && f != stderr && f != stdin) std::fclose(f);
    };
    zu(left_in);
    if (left_out != left_in) zu(left_out);
    if (in && in != left_in && in != left_out) std::fclose(in);
    if (out && out != left_in && out != left_out) std::fclose(out);
    return r;
}

int select_ziel(const uint8_t* data, size_t size) {
    Fuzzfall e = zerlegen(data, size);
    switch (e.variante(3)) {
    case 0:
        return lauf(e, [](Parameter& p) { return Select().recsel(p); });
    case 1:
        return lauf(e, [](Parameter& p) { return Select().titsel(p); });
    default: {
        // The matcher on records and lines held in memory, as the record
        // editor's search uses it.
        Select s;
        SelNode root;
        std::ostringstream log;
        if (s.get_ausdruck(e.steuer.c_str(), root, log) != 0) return 0;
        RecordReader rec;
        rec.fp = speicherdatei(e.bytes);
        int32_t flag = 0;
        while (rec.read() == 0)
            if (s.eval_titel(root, rec, flag, log) != 0) break;
        std::fclose(rec.fp);
        std::string_view rest(e.bytes);
        while (!rest.empty()) {
            size_t lf = rest.find('\n');
            size_t n = lf == std::string_view::npos ? rest.size() : lf + 1;
            if (s.eval_zeile(root, rest.substr(0, n), flag, log) != 0) break;
            rest.remove_prefix(n);
        }
        return 0;
    }
    }
}

int sort_ziel(const uint8_t* data, size_t size) {
    Fuzzfall e = zerlegen(data, size);
    // "sk" names a key table file to write: not for a fuzzer.
    if (e.steuer.find("sk") != std::string::npos) return 0;
    Sort::reset_prozess_werte();
    int r = e.variante(2) == 0 ? lauf(
                                     e, [](Parameter& p) { return Sort().recsort(p); }, true, true)
                               : lauf(e, [](Parameter& p) { return Sort().titsort(p); });
    Sort::reset_prozess_werte();
    return r;
}

int charcon_ziel(const uint8_t* data, size_t size) {
    Fuzzfall e = zerlegen(data, size);
    charcon_reset_prozess_werte();
    // Variants 0 to 1: the rules of the control string; 2 to 7 the built-in
    // conversions 20 to 25. Bit 3 turns the rules round.
    int v = e.modus & 7;
    return lauf(e, charcon, false, false, [&](Parameter& p) {
        p.invers = (e.modus >> 3) & 1;
        p.typ = v < 2 ? 0 : 18 + v;
    });
}

int convert_ziel(const uint8_t* data, size_t size) {
    Fuzzfall e = zerlegen(data, size);
    if (e.variante(2) == 0)
        return lauf(
            e, [](Parameter& p) { return Convert().reccon(p); }, false, true);
    return lauf(
        e, [](Parameter& p) { return Convert().muscon(p); }, false, true);
}

int addsub_ziel(const uint8_t* data, size_t size) {
    Fuzzfall e = zerlegen(data, size);
    return lauf(e, [](Parameter& p) { return Addsub().addsub(p); });
}

int recsta_ziel(const uint8_t* data, size_t size) {
    Fuzzfall e = zerlegen(data, size);
    recsta_reset_prozess_werte();
    return lauf(e, e.variante(2) == 0 ? recsta : katsta);
}

int hexdump_ziel(const uint8_t* data, size_t size) {
    Fuzzfall e = zerlegen(data, size);
    return lauf(e, hexdump, false, true);
}

int charsta_ziel(const uint8_t* data, size_t size) {
    Fuzzfall e = zerlegen(data, size);
    utfsta_reset_prozess_werte();
    switch (e.variante(3)) {
    case 0:
        return lauf(e, charsta);
    case 1:
        return lauf(e, charsta, false, false, [](Parameter& p) { p.typ = 12; });
    default:
        return lauf(e, utfsta);
    }
}

class Stumm : public KemboSicht {
public:
    void anhaengen(std::string_view) override {}
    void leeren() override {}
};

int kembo_ziel(const uint8_t* data, size_t size) {
    Fuzzfall e = zerlegen(data, size);
    FILE* f = speicherdatei(e.bytes);
    Stumm log, aus;
    Kembo k;
    k.log = &log;
    k.ausgabe = &aus;
    k.ein_name = "/proc/self/fd/" + std::to_string(fileno(f));
    if (k.open() == 0) {
        // A walk through the index, then the search with the control string.
        for (int32_t n = 0; n < k.anzahl && n < 64; ++n) {
            std::string_view t;
            k.record(n, t);
        }
        k.vater();
        k.kinder();
        k.geschwister();
        k.ausdruck = e.steuer;
        k.suche();
    }
    std::fclose(f);
    return 0;
}

// A fresh directory of its own for each run, made below the temporary
// directory and removed with whatever the run wrote into it; the working
// directory is the caller's again afterwards.
class Arbeitsordner {
public:
    Arbeitsordner() : zurueck(open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        std::string muster = (std::filesystem::temp_directory_path() / "vumo_fuzz.XXXXXX").string();
        if (zurueck < 0 || !mkdtemp(muster.data()) || chdir(muster.c_str()) != 0) std::abort();
        pfad = muster;
    }
    ~Arbeitsordner() {
        if (fchdir(zurueck) != 0) std::abort();
        close(zurueck);
        std::error_code fehler;
        std::filesystem::remove_all(pfad, fehler);
        if (fehler) std::abort();
    }
    Arbeitsordner(const Arbeitsordner&) = delete;
    Arbeitsordner& operator=(const Arbeitsordner&) = delete;

private:
    int zurueck;
    std::string pfad;
};

// A text that could lead a run out of its own directory: one holding a "/"
// (an absolute path, or one that substr or split cut to one) or "..".
bool fuehrt_hinaus(std::string_view text) {
    return text.find('/') != std::string_view::npos || text.find("..") != std::string_view::npos;
}

// Whether a program keeps to the run's directory, told by a scan before
// it runs: none of its texts leads out, and it uses no word that reaches the
// network, the shell, the environment, the loudspeaker or the file times.
// The scanner of the run itself cuts the program, so a text is what the run
// sees; a program that does not scan is parsed in full before anything runs
// and so runs nothing.
bool drinnen(const std::string& programm) {
    static const char* const draussen[] = {"geturl", "ageturl", "system",   "getenv",
                                           "putenv", "melodie", "melodie1", "sommer"};
    auto eines = [](const std::string& text) {
        for (const char* w : draussen)
            if (text == w) return true;
        return false;
    };
    Interpreter scanner;
    std::ostringstream protokoll;
    scanner.protokoll = &protokoll;
    const char* cursor = programm.c_str();
    for (;;) {
        Token tok;
        if (scanner.get_tok(cursor, tok) != 0 || tok.tok_typ == T_ENDE) return true;
        if ((tok.tok_typ == T_TEXT && fuehrt_hinaus(tok.text)) ||
            (tok.tok_typ == T_OPERATOR && eines(tok.text)))
            return false;
    }
}

// The program, and its input, whose lines it may take as names, keep to
// the run's directory. The scan leaves the variable table empty, as a run
// finds and leaves it.
bool vorab_drinnen(const Fuzzfall& e) {
    if (fuehrt_hinaus(e.bytes)) return false;
    variablen.clear();
    const bool b = drinnen(e.steuer);
    variablen.clear();
    return b;
}

FuzzLauf osra_einmal(const Fuzzfall& e, bool schnell) {
    FuzzLauf l;
    if (!vorab_drinnen(e)) return l;
    l.gelaufen = true;
    zufall_von_vorn();
    Arbeitsordner ordner;
    // The program is the control string, as the dispatcher hands it over.
    lauf(
        e,
        [&](Parameter& p) {
            Ausfuehrung wie;
            wie.schritt_grenze = osra_schritt_grenze;
            wie.schnellwege = schnell;
            const int r = osra_ausfuehren(p, wie);
            l.uhr = wie.uhr_gelesen;
            return r;
        },
        true, true, nullptr, &l);
    return l;
}

// The fast paths against their reference, the generic path: the same bytes.
int osra_ziel(const uint8_t* data, size_t size) {
    const Fuzzfall e = zerlegen(data, size);
    const FuzzLauf schnell = osra_einmal(e, true);
    if (!schnell.gelaufen) return 0;
    // A run that read a clock or a file time may differ from the other by
    // the time alone: it is not compared.
    if (schnell.uhr) return schnell.status;
    const FuzzLauf generisch = osra_einmal(e, false);
    if (generisch.uhr) return schnell.status;
    // How deep a recursion gets before the machine stack runs out depends on
    // the frames each way takes, not on the program: such runs are not
    // compared.
    auto stapel_aus = [](const FuzzLauf& l) {
        return l.protokoll.find("src/osra708 ") != std::string::npos;
    };
    if (!stapel_aus(schnell) && !stapel_aus(generisch) &&
        (schnell.status != generisch.status || schnell.ausgabe != generisch.ausgabe ||
         schnell.protokoll != generisch.protokoll))
        std::abort();
    return schnell.status;
}

} // namespace

const FuzzZiel fuzz_ziele[] = {
    {"select", select_ziel},   {"sort", sort_ziel},       {"charcon", charcon_ziel},
    {"convert", convert_ziel}, {"addsub", addsub_ziel},   {"recsta", recsta_ziel},
    {"hexdump", hexdump_ziel}, {"charsta", charsta_ziel}, {"kembo", kembo_ziel},
    {"osra", osra_ziel},
};
const size_t fuzz_ziele_anzahl = sizeof fuzz_ziele / sizeof fuzz_ziele[0];

FuzzLauf osra_lauf(const uint8_t* data, size_t size) {
    return osra_einmal(zerlegen(data, size), true);
}

const FuzzZiel* fuzz_ziel(const char* name) {
    for (const FuzzZiel& z : fuzz_ziele)
        if (std::strcmp(z.name, name) == 0) return &z;
    return nullptr;
}
