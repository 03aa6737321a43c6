// The console tone that melodies play through: one tone of a frequency for a
// number of milliseconds, returning when it has ended. The process's own sink
// sounds it on the sound card, or only waits where no sound device opens.
#pragma once

#include <cstdint>
#include <string>

class ToneSink {
public:
    virtual ~ToneSink() = default;
    // Returns when the tone has ended. A frequency outside 37 to 32,767 Hz
    // sounds nothing but still takes its time.
    virtual void play(int32_t frequenz, int32_t millisekunden) = 0;
};

// The sink that melodies play through: the one set last, else the sound card.
ToneSink& tonausgabe();
// Replaces the sink (null: the sound card again), so a test can record the
// tones instead of waiting for them.
void tonausgabe_setzen(ToneSink* senke);
// Empty while the sink in use is a test's or the sound library is there;
// else the loader's own words for what is missing (the tones are then only
// waited out).
std::string ton_ladefehler();
// For tests only: the sound library looked up under another name from now
// on (null: the real one again).
void ton_test_bibliothek(const char* datei);
