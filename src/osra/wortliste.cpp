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
    {"**", &Interpreter::hoch, 0, 9},
    {"*", &Interpreter::mal, 0, 8},
    {"/", &Interpreter::mal, 1, 8},
    {"^", &Interpreter::hoch, 0, 9},
    {"&&", &Interpreter::UND, 0, 2},
    {"||", &Interpreter::ODER, 0, 2},
    // --- mathematics
    {"potenz", &Interpreter::potenz, 0, 9},
    {"wurzel", &Interpreter::wurzel, 0, 9},
    {"pow", &Interpreter::pow, 0, 9},
    {"log", &Interpreter::log, 0, 9},
    {"mod", &Interpreter::mod, 0, 9},
    {"abs", &Interpreter::abs, 0, 9},
    {"sign", &Interpreter::sign, 0, 9},
    {"ggt", &Interpreter::ggt, 0, 9},
    {"bino", &Interpreter::bino, 0, 9},
    {"biko", &Interpreter::biko, 0, 9},
    {"korrel", &Interpreter::korrel, 0, 9},
    {"srand", &Interpreter::srand, 0, 9},
    {"rand", &Interpreter::rand, 0, 9},
    // --- bit operations
    {"not", &Interpreter::op_not, 0, 9},
    // --- number and type conversions
    {"typeofall", &Interpreter::typeofall, 0, 9},
    {"typeof", &Interpreter::typeof, 0, 9},
    {"hex", &Interpreter::hex, 0, 9},
    {"oct", &Interpreter::oct, 0, 9},
    {"bin", &Interpreter::bin, 0, 9},
    {"dec", &Interpreter::dec, 0, 9},
    {"int", &Interpreter::op_int, 0, 9},
    {"float", &Interpreter::op_float, 0, 9},
    {"zaehler", &Interpreter::zaehler, 0, 9},
    {"nenner", &Interpreter::nenner, 0, 9},
    {"float32", &Interpreter::float32, 0, 9},
    {"int8", &Interpreter::int8, 0, 9},
    {"int16", &Interpreter::int16, 0, 9},
    {"int32", &Interpreter::int32, 0, 9},
    {"swap16", &Interpreter::swap16, 0, 9},
    {"swap32", &Interpreter::swap32, 0, 9},
    // --- text, Roman numeral, date and money conversions
    {"roem", &Interpreter::roem, 0, 9},
    {"datum", &Interpreter::datum, 0, 9},
    {"cent", &Interpreter::cent, 0, 9},
    {"utf8", &Interpreter::utf8, 0, 9},
    {"wochentag", &Interpreter::wochentag, 0, 9},
    // --- interest rates
    {"zins", &Interpreter::zins, 0, 9},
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
    {"geturl", &Interpreter::geturl, 0, 9},
    {"ageturl", &Interpreter::ageturl, 0, 9},
    // --- environment, clock, shell, file times
    {"getenv", &Interpreter::getenv_op, 0, 9},
    {"putenv", &Interpreter::putenv_op, 0, 9},
    {"clock", &Interpreter::clock_op, 0, 9},
    {"system", &Interpreter::system_op, 0, 9},
    {"sommer", &Interpreter::sommer, 0, 9},
    // --- directories
    {"Rdir", &Interpreter::Rdir, 0, 9},
    {"read", &Interpreter::read_op, 0, 9},
    {"delete", &Interpreter::delete_op, 0, 9},
    // --- record reload
    {"Nl", &Interpreter::Nl, 0, 9},
    {"nldat", &Interpreter::nldat, 0, 9},
    {"nl", &Interpreter::nl, 0, 9},
    // --- vectors, pointers and string objects
    {"Textptr", &Interpreter::Textptr, 0, 9},
    {"push_back", &Interpreter::push_back, 0, 9},
    {"clear", &Interpreter::clear, 0, 9},
    {"substr", &Interpreter::substr, 0, 9},
    {"find", &Interpreter::find, 0, 9},
    {"erase", &Interpreter::erase, 0, 9},
    {"append", &Interpreter::append, 0, 9},
    {"resize", &Interpreter::resize, 0, 9},
    {"String", &Interpreter::String, 0, 9},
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
    {"melodie", &Interpreter::melodie, 0, 9},
    {"melodie1", &Interpreter::melodie1, 0, 9},
    // --- kinship
    {"Veko", &Interpreter::Veko, 0, 9},
    {"veko", &Interpreter::veko, 0, 9},
    {"vkinit", &Interpreter::vkinit, 0, 9},
    {"vkname", &Interpreter::vkname, 0, 9},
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
    {"sin", &Interpreter::trigon, 0, 9},
    {"cos", &Interpreter::trigon, 1, 9},
    {"tan", &Interpreter::trigon, 2, 9},
    {"asin", &Interpreter::trigon, 3, 9},
    {"acos", &Interpreter::trigon, 4, 9},
    {"atan", &Interpreter::trigon, 5, 9},
    {"ld", &Interpreter::trigon, 6, 9},
    {"lg", &Interpreter::trigon, 7, 9},
    {"ln", &Interpreter::trigon, 8, 9},
    {"exp", &Interpreter::trigon, 9, 9},
    {"sqrt", &Interpreter::trigon, 10, 9},
    // --- family hoch (one handler, the subcode tells the words apart)
    {"hoch", &Interpreter::hoch, 0, 9},
    {"tief", &Interpreter::hoch, 1, 9},
    // --- family bl (one handler, the subcode tells the words apart)
    {"bl_0", &Interpreter::bl, 0, 9},
    {"bl_1", &Interpreter::bl, 1, 9},
    {"bl_2", &Interpreter::bl, 2, 9},
    {"bl_3", &Interpreter::bl, 3, 9},
    {"bl_4", &Interpreter::bl, 4, 9},
    {"bl_5", &Interpreter::bl, 5, 9},
    {"bl_6", &Interpreter::bl, 6, 9},
    {"bl_7", &Interpreter::bl, 7, 9},
    {"bl_8", &Interpreter::bl, 8, 9},
    {"bl_9", &Interpreter::bl, 9, 9},
    {"bl_a", &Interpreter::bl, 10, 9},
    {"bl_10", &Interpreter::bl, 10, 9},
    {"bl_b", &Interpreter::bl, 11, 9},
    {"bl_11", &Interpreter::bl, 11, 9},
    {"bl_c", &Interpreter::bl, 12, 9},
    {"bl_12", &Interpreter::bl, 12, 9},
    {"bl_d", &Interpreter::bl, 13, 9},
    {"bl_13", &Interpreter::bl, 13, 9},
    {"bl_e", &Interpreter::bl, 14, 9},
    {"bl_14", &Interpreter::bl, 14, 9},
    {"bl_f", &Interpreter::bl, 15, 9},
    {"bl_15", &Interpreter::bl, 15, 9},
    {"and", &Interpreter::bl, 1, 9},
    {"nand", &Interpreter::bl, 14, 9},
    {"or", &Interpreter::bl, 7, 9},
    {"nor", &Interpreter::bl, 8, 9},
    {"xor", &Interpreter::bl, 6, 9},
    {"nxor", &Interpreter::bl, 9, 9},
    // --- family vector_init (one handler, the subcode tells the words apart)
    {"Bvector", &Interpreter::vector_init, 0, 9},
    {"Ivector", &Interpreter::vector_init, 1, 9},
    {"Fvector", &Interpreter::vector_init, 2, 9},
    {"Rvector", &Interpreter::vector_init, 3, 9},
    {"Svector", &Interpreter::vector_init, 4, 9},
    // --- family Izahlptr (one handler, the subcode tells the words apart)
    {"Izahlptr", &Interpreter::Izahlptr, 0, 9},
    {"Intptr", &Interpreter::Izahlptr, 0, 9},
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
