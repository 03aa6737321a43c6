// The process's tone sink: a sine tone on the "default" PCM device through
// ALSA (which also reaches PulseAudio and PipeWire desktops), drained before
// play returns. Where no device opens or a write fails, the sink waits out the
// tone instead, so a melody keeps its rhythm on a server as well.
#include "platform/ton.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include "platform/bibliothek.h"

#include <alsa/asoundlib.h>
#endif

namespace {

constexpr int32_t kleinste_frequenz = 37;
constexpr int32_t groesste_frequenz = 32767;

#if defined(_WIN32)

class Systemton : public ToneSink {
public:
    void play(int32_t frequenz, int32_t millisekunden) override {
        if (millisekunden <= 0) return;
        if (frequenz >= kleinste_frequenz && frequenz <= groesste_frequenz)
            Beep(static_cast<DWORD>(frequenz), static_cast<DWORD>(millisekunden));
        else
            Sleep(static_cast<DWORD>(millisekunden));
    }
};

#else

// ALSA's calls, looked up in the library on the first tone.
#define ALSA_AUFRUFE(X)                                                                            \
    X(snd_lib_error_set_handler)                                                                   \
    X(snd_pcm_open)                                                                                \
    X(snd_pcm_set_params)                                                                          \
    X(snd_pcm_close)                                                                               \
    X(snd_pcm_writei)                                                                              \
    X(snd_pcm_recover)                                                                             \
    X(snd_pcm_drain)                                                                               \
    X(snd_pcm_prepare)

// The ABI the table was written for: ALSA 1.x, soname libasound.so.2.
static_assert(SND_LIB_MAJOR == 1, "the sound calls are those of ALSA 1.x");

AUFRUFTABELLE(AlsaAufrufe, ALSA_AUFRUFE)

Aufrufbibliothek<AlsaAufrufe>& asound() {
    static Aufrufbibliothek<AlsaAufrufe> b("libasound.so.2");
    return b;
}

// Null when the library or one of its calls is missing: the tones are then
// waited out like those of a machine without a device.
const AlsaAufrufe* alsa() {
    return asound().aufrufe();
}

// ALSA reports every failed lookup of a card on stderr; a missing device is
// expected here and answered by waiting.
void alsa_still(const char*, int, const char*, int, const char*, ...) {}

class Systemton : public ToneSink {
public:
    ~Systemton() override {
        if (pcm) a->snd_pcm_close(pcm);
    }

    void play(int32_t frequenz, int32_t millisekunden) override {
        if (millisekunden <= 0) return;
        const auto ende =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(millisekunden);
        if (frequenz >= kleinste_frequenz && frequenz <= groesste_frequenz && geoeffnet() &&
            spielen(frequenz, millisekunden))
            return;
        std::this_thread::sleep_until(ende);
    }

private:
    static constexpr unsigned rate = 48000;
    static constexpr size_t block = 4800; // 100 ms of samples per write

    const AlsaAufrufe* a = nullptr;
    snd_pcm_t* pcm = nullptr;
    bool versucht = false; // one attempt per process: a server has no device
    std::vector<int16_t> puffer;

    bool geoeffnet() {
        if (pcm) return true;
        if (versucht) return false;
        versucht = true;
        // The calls the device was opened with serve it to the end.
        a = alsa();
        if (!a) return false;
        a->snd_lib_error_set_handler(alsa_still);
        if (a->snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, 0) < 0) {
            pcm = nullptr;
            return false;
        }
        if (a->snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1, rate,
                                  1, 50000) < 0) {
            schliessen();
            return false;
        }
        return true;
    }

    void schliessen() {
        a->snd_pcm_close(pcm);
        pcm = nullptr;
    }

    // The whole tone written and drained; false (device closed) on a failure.
    bool spielen(int32_t frequenz, int32_t millisekunden) {
        const uint64_t frames = uint64_t(rate) * uint64_t(millisekunden) / 1000;
        // A few milliseconds of fade at both ends keep the tone from clicking.
        const uint64_t rampe = std::min<uint64_t>(rate / 200, frames / 2);
        const double schritt = 2.0 * M_PI * frequenz / rate;
        puffer.resize(block);
        for (uint64_t fertig = 0; fertig < frames;) {
            const size_t n = static_cast<size_t>(std::min<uint64_t>(block, frames - fertig));
            for (size_t k = 0; k < n; ++k) {
                const uint64_t i = fertig + k;
                double huelle = 1.0;
                if (i < rampe) huelle = double(i) / double(rampe);
                if (frames - i <= rampe) huelle = double(frames - i) / double(rampe);
                puffer[k] = static_cast<int16_t>(9000.0 * huelle * std::sin(schritt * double(i)));
            }
            for (size_t aus = 0; aus < n;) {
                snd_pcm_sframes_t r = a->snd_pcm_writei(pcm, puffer.data() + aus, n - aus);
                if (r < 0) {
                    if (a->snd_pcm_recover(pcm, static_cast<int>(r), 1) < 0) {
                        schliessen();
                        return false;
                    }
                    continue;
                }
                aus += static_cast<size_t>(r);
            }
            fertig += n;
        }
        // Drained, the tone has ended; prepared, the device takes the next.
        if (a->snd_pcm_drain(pcm) < 0 || a->snd_pcm_prepare(pcm) < 0) {
            schliessen();
            return false;
        }
        return true;
    }
};

#endif

ToneSink* gesetzt = nullptr;

} // namespace

ToneSink& tonausgabe() {
    static Systemton system;
    return gesetzt ? *gesetzt : system;
}

void tonausgabe_setzen(ToneSink* senke) {
    gesetzt = senke;
}

std::string ton_ladefehler() {
#if defined(_WIN32)
    return std::string();
#else
    return gesetzt ? std::string() : asound().fehler();
#endif
}

void ton_test_bibliothek(const char* datei) {
#if !defined(_WIN32)
    asound().test_datei(datei);
#else
    (void)datei;
#endif
}
