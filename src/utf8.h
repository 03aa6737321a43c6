// The strict UTF-8 check that decides how a text of unknown encoding is
// shown: the record editor's panes and the window's file panes read bytes
// that are no valid UTF-8 as Latin-1, so that nothing is lost on saving.
#pragma once

#include <string_view>

// True when the bytes are well-formed UTF-8: no overlong forms, no
// surrogates, nothing above U+10FFFF. With offenes_ende a sequence that the
// end of the bytes cuts short still counts as well-formed (bytes cut at a
// size limit).
bool ist_utf8(std::string_view bytes, bool offenes_ende = false);
