// The registration table of the scanner ("src/osra"), read top to bottom:
// symbol operators in the order they are tried (two characters before their
// one-character prefixes), then the word operators by the operation group that
// serves them. A word whose group is not built yet stands on nicht_gebunden,
// so the word is reserved and a program using it fails naming it.
#include "osra/wortliste.h"

#include <cstring>

const WortZeile wort_tabelle[] = {
    // --- symbols (the comma has no handler; rank 1 splits lists)
    {",", nullptr, 0, 1},
    {"==", &Interpreter::gleich, 0, 5},
    {"=", &Interpreter::zuweisung, 0, 0},
    {"+=", &Interpreter::zuweisung, 2, 0},
    {"++", &Interpreter::inkrement, 0, 11},
    {"-=", &Interpreter::zuweisung, 3, 0},
    {"--", &Interpreter::inkrement, 1, 11},
    {"+", &Interpreter::plus, 0, 7},
    {"-", &Interpreter::plus, 1, 7},
    {"!=", &Interpreter::ungleich, 0, 5},
    {"!", &Interpreter::NICHT, 0, 2},
    {"<=", &Interpreter::kl_gl, 0, 5},
    {"<", &Interpreter::kleiner, 0, 5},
    {">=", &Interpreter::gr_gl, 0, 5},
    {">", &Interpreter::groesser, 0, 5},
    {"**", &Interpreter::nicht_gebunden, 0, 9}, // hoch
    {"*", &Interpreter::mal, 0, 8},
    {"/", &Interpreter::mal, 1, 8},
    {"^", &Interpreter::nicht_gebunden, 0, 9}, // hoch
    {"&&", &Interpreter::UND, 0, 2},
    {"||", &Interpreter::ODER, 0, 2},
    // --- mathematics
    {"potenz", &Interpreter::nicht_gebunden, 0, 9},
    {"wurzel", &Interpreter::nicht_gebunden, 0, 9},
    {"pow", &Interpreter::nicht_gebunden, 0, 9},
    {"log", &Interpreter::nicht_gebunden, 0, 9},
    {"mod", &Interpreter::nicht_gebunden, 0, 9},
    {"abs", &Interpreter::nicht_gebunden, 0, 9},
    {"sign", &Interpreter::nicht_gebunden, 0, 9},
    {"ggt", &Interpreter::nicht_gebunden, 0, 9},
    {"bino", &Interpreter::nicht_gebunden, 0, 9},
    {"biko", &Interpreter::nicht_gebunden, 0, 9},
    {"korrel", &Interpreter::nicht_gebunden, 0, 9},
    {"srand", &Interpreter::nicht_gebunden, 0, 9},
    {"rand", &Interpreter::nicht_gebunden, 0, 9},
    // --- bit operations
    {"not", &Interpreter::nicht_gebunden, 0, 9},
    // --- number and type conversions
    {"typeofall", &Interpreter::nicht_gebunden, 0, 9},
    {"typeof", &Interpreter::nicht_gebunden, 0, 9},
    {"hex", &Interpreter::nicht_gebunden, 0, 9},
    {"oct", &Interpreter::nicht_gebunden, 0, 9},
    {"bin", &Interpreter::nicht_gebunden, 0, 9},
    {"dec", &Interpreter::nicht_gebunden, 0, 9},
    {"int", &Interpreter::nicht_gebunden, 0, 9},
    {"float", &Interpreter::nicht_gebunden, 0, 9},
    {"zaehler", &Interpreter::nicht_gebunden, 0, 9},
    {"nenner", &Interpreter::nicht_gebunden, 0, 9},
    {"float32", &Interpreter::nicht_gebunden, 0, 9},
    {"int8", &Interpreter::nicht_gebunden, 0, 9},
    {"int16", &Interpreter::nicht_gebunden, 0, 9},
    {"int32", &Interpreter::nicht_gebunden, 0, 9},
    {"swap16", &Interpreter::nicht_gebunden, 0, 9},
    {"swap32", &Interpreter::nicht_gebunden, 0, 9},
    // --- text, Roman numeral, date and money conversions
    {"roem", &Interpreter::nicht_gebunden, 0, 9},
    {"datum", &Interpreter::nicht_gebunden, 0, 9},
    {"cent", &Interpreter::nicht_gebunden, 0, 9},
    {"utf8", &Interpreter::nicht_gebunden, 0, 9},
    {"wochentag", &Interpreter::nicht_gebunden, 0, 9},
    // --- interest rates
    {"zins", &Interpreter::nicht_gebunden, 0, 9},
    // --- formatted text
    {"printf", &Interpreter::printf, 0, 9},
    {"scanf", &Interpreter::scanf, 0, 9},
    {"split", &Interpreter::split, 0, 9},
    // --- files and records
    {"next", &Interpreter::next, 0, 9},
    {"putfile", &Interpreter::putfile, 0, 9},
    {"getfile", &Interpreter::getfile, 0, 9},
    {"agetfile", &Interpreter::agetfile, 0, 9},
    {"titel", &Interpreter::titel, 0, 9},
    {"getta", &Interpreter::getta, 0, 9},
    // --- HTTPS
    {"geturl", &Interpreter::nicht_gebunden, 0, 9},
    {"ageturl", &Interpreter::nicht_gebunden, 0, 9},
    // --- environment, clock, shell, file times
    {"getenv", &Interpreter::nicht_gebunden, 0, 9},
    {"putenv", &Interpreter::nicht_gebunden, 0, 9},
    {"clock", &Interpreter::nicht_gebunden, 0, 9},
    {"system", &Interpreter::nicht_gebunden, 0, 9},
    {"sommer", &Interpreter::nicht_gebunden, 0, 9},
    // --- directories
    {"Rdir", &Interpreter::nicht_gebunden, 0, 9},
    {"read", &Interpreter::nicht_gebunden, 0, 9},
    {"delete", &Interpreter::nicht_gebunden, 0, 9},
    // --- record reload
    {"Nl", &Interpreter::nicht_gebunden, 0, 9},
    {"nldat", &Interpreter::nicht_gebunden, 0, 9},
    {"nl", &Interpreter::nicht_gebunden, 0, 9},
    // --- vectors, pointers and string objects
    {"Textptr", &Interpreter::nicht_gebunden, 0, 9},
    {"push_back", &Interpreter::nicht_gebunden, 0, 9},
    {"clear", &Interpreter::nicht_gebunden, 0, 9},
    {"substr", &Interpreter::nicht_gebunden, 0, 9},
    {"find", &Interpreter::nicht_gebunden, 0, 9},
    {"erase", &Interpreter::nicht_gebunden, 0, 9},
    {"append", &Interpreter::nicht_gebunden, 0, 9},
    {"resize", &Interpreter::nicht_gebunden, 0, 9},
    {"String", &Interpreter::nicht_gebunden, 0, 9},
    // --- SVG documents
    {"svg_open", &Interpreter::svg_open, 0, 9},
    {"svg_close", &Interpreter::svg_close, 0, 9},
    // --- SVG drawing
    {"svg_kreuz", &Interpreter::svg_kreuz, 0, 9},
    {"svg_punkt", &Interpreter::svg_punkt, 0, 9},
    {"svg_strecke", &Interpreter::svg_strecke, 0, 9},
    {"svg_gerade", &Interpreter::svg_gerade, 0, 9},
    {"svg_rechteck", &Interpreter::svg_rechteck, 0, 9},
    {"svg_polygon", &Interpreter::svg_polygon, 0, 9},
    {"svg_winkel", &Interpreter::svg_winkel, 0, 9},
    {"svg_bogen", &Interpreter::svg_bogen, 0, 9},
    {"svg_kreis", &Interpreter::svg_kreis, 0, 9},
    {"svg_kurve", &Interpreter::svg_kurve, 0, 9},
    {"svg_fieber", &Interpreter::svg_fieber, 0, 9},
    {"svg_text", &Interpreter::svg_text, 0, 9},
    // --- turtle graphics
    {"logo_start", &Interpreter::logo_start, 0, 9},
    {"logo_strecke", &Interpreter::logo_strecke, 0, 9},
    {"logo_bogen", &Interpreter::logo_bogen, 0, 9},
    // --- melodies
    {"melodie", &Interpreter::nicht_gebunden, 0, 9},
    {"melodie1", &Interpreter::nicht_gebunden, 0, 9},
    // --- kinship
    {"Veko", &Interpreter::nicht_gebunden, 0, 9},
    {"veko", &Interpreter::nicht_gebunden, 0, 9},
    {"vkinit", &Interpreter::nicht_gebunden, 0, 9},
    {"vkname", &Interpreter::nicht_gebunden, 0, 9},
    // --- len, summe and add
    {"summe", &Interpreter::summe, 0, 9},
    {"add", &Interpreter::add, 0, 9},
    {"len", &Interpreter::len, 0, 9},
    // --- clock values
    {"tag", &Interpreter::tag, 0, 9},
    {"uhr", &Interpreter::uhr, 0, 9},
    // --- track points
    {"gleisbau", &Interpreter::gleisbau, 0, 9},
    // --- family trigon (one handler, the subcode tells the words apart)
    {"sin", &Interpreter::nicht_gebunden, 0, 9},   // trigon
    {"cos", &Interpreter::nicht_gebunden, 1, 9},   // trigon
    {"tan", &Interpreter::nicht_gebunden, 2, 9},   // trigon
    {"asin", &Interpreter::nicht_gebunden, 3, 9},  // trigon
    {"acos", &Interpreter::nicht_gebunden, 4, 9},  // trigon
    {"atan", &Interpreter::nicht_gebunden, 5, 9},  // trigon
    {"ld", &Interpreter::nicht_gebunden, 6, 9},    // trigon
    {"lg", &Interpreter::nicht_gebunden, 7, 9},    // trigon
    {"ln", &Interpreter::nicht_gebunden, 8, 9},    // trigon
    {"exp", &Interpreter::nicht_gebunden, 9, 9},   // trigon
    {"sqrt", &Interpreter::nicht_gebunden, 10, 9}, // trigon
    // --- family hoch (one handler, the subcode tells the words apart)
    {"hoch", &Interpreter::nicht_gebunden, 0, 9},
    {"tief", &Interpreter::nicht_gebunden, 1, 9}, // hoch
    // --- family bl (one handler, the subcode tells the words apart)
    {"bl_0", &Interpreter::nicht_gebunden, 0, 9},   // bl
    {"bl_1", &Interpreter::nicht_gebunden, 1, 9},   // bl
    {"bl_2", &Interpreter::nicht_gebunden, 2, 9},   // bl
    {"bl_3", &Interpreter::nicht_gebunden, 3, 9},   // bl
    {"bl_4", &Interpreter::nicht_gebunden, 4, 9},   // bl
    {"bl_5", &Interpreter::nicht_gebunden, 5, 9},   // bl
    {"bl_6", &Interpreter::nicht_gebunden, 6, 9},   // bl
    {"bl_7", &Interpreter::nicht_gebunden, 7, 9},   // bl
    {"bl_8", &Interpreter::nicht_gebunden, 8, 9},   // bl
    {"bl_9", &Interpreter::nicht_gebunden, 9, 9},   // bl
    {"bl_a", &Interpreter::nicht_gebunden, 10, 9},  // bl
    {"bl_10", &Interpreter::nicht_gebunden, 10, 9}, // bl
    {"bl_b", &Interpreter::nicht_gebunden, 11, 9},  // bl
    {"bl_11", &Interpreter::nicht_gebunden, 11, 9}, // bl
    {"bl_c", &Interpreter::nicht_gebunden, 12, 9},  // bl
    {"bl_12", &Interpreter::nicht_gebunden, 12, 9}, // bl
    {"bl_d", &Interpreter::nicht_gebunden, 13, 9},  // bl
    {"bl_13", &Interpreter::nicht_gebunden, 13, 9}, // bl
    {"bl_e", &Interpreter::nicht_gebunden, 14, 9},  // bl
    {"bl_14", &Interpreter::nicht_gebunden, 14, 9}, // bl
    {"bl_f", &Interpreter::nicht_gebunden, 15, 9},  // bl
    {"bl_15", &Interpreter::nicht_gebunden, 15, 9}, // bl
    {"and", &Interpreter::nicht_gebunden, 1, 9},    // bl
    {"nand", &Interpreter::nicht_gebunden, 14, 9},  // bl
    {"or", &Interpreter::nicht_gebunden, 7, 9},     // bl
    {"nor", &Interpreter::nicht_gebunden, 8, 9},    // bl
    {"xor", &Interpreter::nicht_gebunden, 6, 9},    // bl
    {"nxor", &Interpreter::nicht_gebunden, 9, 9},   // bl
    // --- family vector_init (one handler, the subcode tells the words apart)
    {"Bvector", &Interpreter::nicht_gebunden, 0, 9}, // vector_init
    {"Ivector", &Interpreter::nicht_gebunden, 1, 9}, // vector_init
    {"Fvector", &Interpreter::nicht_gebunden, 2, 9}, // vector_init
    {"Rvector", &Interpreter::nicht_gebunden, 3, 9}, // vector_init
    {"Svector", &Interpreter::nicht_gebunden, 4, 9}, // vector_init
    // --- family Izahlptr (one handler, the subcode tells the words apart)
    {"Izahlptr", &Interpreter::nicht_gebunden, 0, 9},
    {"Intptr", &Interpreter::nicht_gebunden, 0, 9}, // Izahlptr
};

const size_t wort_tabelle_laenge = sizeof wort_tabelle / sizeof wort_tabelle[0];

const WortZeile* finde_wort(const char* anfang, size_t laenge) {
    for (const WortZeile& z : wort_tabelle) {
        unsigned char c = static_cast<unsigned char>(z.wort[0]);
        bool buchstabe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (buchstabe && std::strlen(z.wort) == laenge && std::memcmp(z.wort, anfang, laenge) == 0)
            return &z;
    }
    return nullptr;
}
