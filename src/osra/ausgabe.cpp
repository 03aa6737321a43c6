// Output of "$" and "$$" ("src/osra"): a value rendered as text by the rules
// of the output or of the protocol, and written to the run's output sink or
// to the protocol stream.
#include "osra/interpreter.h"
#include "blockausgabe.h"

#include <cstdio>
#include <cstring>
#include <ostream>
#include <string_view>

int32_t Interpreter::rendere(Term& v, std::string& out, bool fuer_protokoll, uint32_t& fehl_typ) {
    if (v.term_typ >= TEXTPTR && !v.obj) {
        fehl_typ = v.term_typ;
        return 1;
    }
    switch (v.term_typ) {
    case IZAHL:
    case BOOL:
        text_anhaengen(out, v.izahl);
        return 0;
    case RZAHL:
        text_anhaengen(out, v.rzahl);
        return 0;
    case FZAHL:
        text_anhaengen(out, v.fzahl);
        return 0;
    case BYTE:
        out.push_back(static_cast<char>(v.byte));
        return 0;
    case TEXT:
        out += v.text;
        return 0;
    case TEXTPTR:
        if (fuer_protokoll || !v.obj) break;
        out += *v.textptr();
        return 0;
    case BVECTOR:
        out.append(reinterpret_cast<const char*>(v.bvector()->data()), v.bvector()->size());
        return 0;
    case IVECTOR:
        for (int64_t x : *v.ivector()) text_anhaengen(out, x);
        return 0;
    case RVECTOR:
        for (Bruch x : *v.rvector()) text_anhaengen(out, x);
        return 0;
    case FVECTOR:
        if (fuer_protokoll) break;
        for (double x : *v.fvector()) text_anhaengen(out, x);
        return 0;
    case SVECTOR:
        for (const std::string& x : *v.svector()) out += x;
        return 0;
    case TERMLIST: {
        // Items may be evaluated lazily into anything; a kept reference holds
        // the list alive while its items run.
        std::shared_ptr<void> halt = v.obj;
        for (Term& item : *v.termlist()) {
            Term w;
            if (wert(&item, &w) != 0) return 3;
            switch (w.term_typ) {
            case IZAHL:
            case BOOL:
                text_anhaengen(out, w.izahl);
                break;
            case RZAHL:
                text_anhaengen(out, w.rzahl);
                break;
            case FZAHL:
                text_anhaengen(out, w.fzahl);
                break;
            case TEXT:
                out += w.text;
                break;
            case BYTE:
                if (!fuer_protokoll) {
                    out.push_back(static_cast<char>(w.byte));
                    break;
                }
                [[fallthrough]];
            default:
                fehl_typ = w.term_typ;
                return 2;
            }
        }
        return 0;
    }
    default:
        break;
    }
    fehl_typ = v.term_typ;
    return 1;
}

// One piece of "$": true when it ended the text. The temporary output stream
// is text that ends at a NUL: the whole text is cut at its first one.
inline bool Interpreter::ausgabe_stueck(const char* daten, size_t n) {
    const void* nul = !aus && aus_stream ? std::memchr(daten, 0, n) : nullptr;
    if (nul) n = static_cast<size_t>(static_cast<const char*>(nul) - daten);
    if (senke) senke->kurz_anhaengen(daten, n);
    // A handler run outside run (a test calling it alone) writes through.
    else if (aus)
        std::fwrite(daten, 1, n, aus);
    else if (aus_stream)
        aus_stream->write(daten, static_cast<std::streamsize>(n));
    return nul != nullptr;
}

void Lauf::schreibe_ausgabe(const char* daten, size_t n) {
    als_interpreter(*this).ausgabe_stueck(daten, n);
}

namespace {

// The bytes of a piece: its text, or its integer in decimal into ziffern.
std::string_view stueck_bytes(const Stueck& s, char (&ziffern)[24]) {
    return s.p ? std::string_view(s.p, s.n) : dezimal(s.zahl, ziffern);
}

} // namespace

void Interpreter::schreibe_stuecke(const Stueck* st, size_t n) {
    char ziffern[24];
    // Mostly every piece goes whole into the block.
    if (BlockAusgabe* s = senke.get(); s && (aus || !aus_stream)) {
        for (size_t i = 0; i < n; ++i) {
            const std::string_view b = stueck_bytes(st[i], ziffern);
            s->kurz_anhaengen(b.data(), b.size());
        }
        return;
    }
    for (size_t i = 0; i < n; ++i) {
        const std::string_view b = stueck_bytes(st[i], ziffern);
        if (ausgabe_stueck(b.data(), b.size())) return;
    }
}

int32_t Interpreter::ausgabe(Term& v) {
    if (v.term_typ == TEXT) {
        schreibe_ausgabe(v.text.data(), v.text.size());
        return 0;
    }
    ausgabe_puffer.clear();
    uint32_t typ = 0;
    switch (rendere(v, ausgabe_puffer, false, typ)) {
    case 0:
        break;
    case 1:
        *protokoll << "src/osra" << 2119 << " fehler bei typ " << typ << "\n";
        return 1;
    case 2:
        *protokoll << "src/osra" << 2113 << "typ " << typ << " nicht unterstuezt\n";
        return 1;
    default:
        return 1;
    }
    schreibe_ausgabe(ausgabe_puffer.data(), ausgabe_puffer.size());
    return 0;
}

int32_t Interpreter::protokoll_ausgabe(Term& v) {
    std::string text;
    uint32_t typ = 0;
    int32_t st = rendere(v, text, true, typ);
    if (st == 1) return meldung(protokoll, "src/osra", 2167, " fehler bei typ\n");
    *protokoll << text;
    if (st == 2) {
        *protokoll << "src/osra" << 2160 << "typ " << typ << " nicht unterstuezt\n";
        return 1;
    }
    return st == 0 ? 0 : 1;
}
