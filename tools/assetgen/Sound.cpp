// Synthesised sounds: short effects and looping field music, encoded to MP3 with libmp3lame.
// Everything comes from fixed formulas and fixed seeds, so each run writes the same bytes.
#include "tools/assetgen/Sound.h"

#include <lame/lame.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace assetgen {

namespace {

constexpr int kRate = 22050;

struct Noise {
    unsigned state = 12345;
    double next() {
        state = state * 1664525u + 1013904223u;
        return static_cast<double>(state >> 8) / 8388608.0 - 1.0;
    }
};

double noteHz(double midi) {
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// A note with a quick attack and an exponential decay, added into `out` at `start` seconds.
void addTone(std::vector<float>& out, double start, double length, double hz, double gain, int timbre,
             double decay = 6.0, double glide = 0.0) {
    size_t first = static_cast<size_t>(start * kRate);
    size_t count = static_cast<size_t>(length * kRate);
    double phase = 0;
    for (size_t i = 0; i < count && first + i < out.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double f = hz * std::pow(2.0, glide * t / std::max(length, 1e-3));
        phase += 2 * M_PI * f / kRate;
        double env = std::min(1.0, t / 0.005) * std::exp(-decay * t);
        double release = std::min(1.0, (length - t) / 0.01);
        double v;
        switch (timbre) {
            case 1:
                v = std::sin(phase) > 0 ? 0.6 : -0.6;
                break;  // square
            case 2:
                v = 2.0 * std::fmod(phase / (2 * M_PI), 1.0) - 1.0;
                v *= 0.6;
                break;  // saw
            case 3:
                v = std::sin(phase) + 0.5 * std::sin(2.76 * phase) + 0.25 * std::sin(5.4 * phase);
                v *= 0.55;
                break;  // bell
            case 4:
                v = std::asin(std::sin(phase)) * 0.9;
                break;  // triangle
            default:
                v = std::sin(phase) + 0.3 * std::sin(2 * phase);
                v *= 0.8;
                break;  // soft
        }
        out[first + i] += static_cast<float>(v * env * release * gain);
    }
}

void addNoise(std::vector<float>& out, double start, double length, double gain, double decay,
              double brightness, unsigned seed, double sweep = 0.0) {
    Noise n{seed};
    size_t first = static_cast<size_t>(start * kRate);
    size_t count = static_cast<size_t>(length * kRate);
    double low = 0;
    for (size_t i = 0; i < count && first + i < out.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double b = std::clamp(brightness + sweep * t / length, 0.01, 1.0);
        low += b * (n.next() - low);  // one-pole low-pass: brightness picks how hissy it sounds
        double env = std::min(1.0, t / 0.004) * std::exp(-decay * t) * std::min(1.0, (length - t) / 0.01);
        out[first + i] += static_cast<float>(low * env * gain);
    }
}

std::vector<float> effect(const std::string& kind) {
    std::vector<float> s;
    auto make = [&](double seconds) { s.assign(static_cast<size_t>(seconds * kRate), 0.f); };
    if (kind == "pull") {  // a heave: a rising grunt of noise and a low thump
        make(0.35);
        addNoise(s, 0, 0.3, 0.6, 8, 0.15, 3, 0.3);
        addTone(s, 0.02, 0.3, 90, 0.8, 0, 12, -0.6);
    } else if (kind == "pop") {  // the vegetable popping out
        make(0.3);
        addTone(s, 0, 0.25, 880, 0.7, 0, 14, -1.5);
        addNoise(s, 0, 0.05, 0.4, 40, 0.6, 7);
    } else if (kind == "whoosh") {
        make(0.6);
        addNoise(s, 0, 0.6, 0.9, 3, 0.05, 11, 0.5);
    } else if (kind == "click") {
        make(0.08);
        addTone(s, 0, 0.06, 1800, 0.5, 4, 60);
        addNoise(s, 0, 0.02, 0.3, 120, 0.9, 5);
    } else if (kind == "fanfare") {  // a bright major arpeggio ending on a held chord
        make(1.2);
        const double notes[] = {72, 76, 79, 84};
        for (int i = 0; i < 4; ++i)
            addTone(s, i * 0.12, 0.3, noteHz(notes[i]), 0.35, 2, 4);
        for (double n : {72.0, 76.0, 79.0, 84.0})
            addTone(s, 0.5, 0.7, noteHz(n), 0.2, 2, 2.5);
    } else if (kind == "chime") {
        make(1.2);
        addTone(s, 0, 1.1, noteHz(84), 0.5, 3, 3);
        addTone(s, 0.15, 1.0, noteHz(91), 0.4, 3, 3);
    } else if (kind == "magic") {  // a shimmering upward glissando
        make(0.9);
        for (int i = 0; i < 10; ++i)
            addTone(s, i * 0.06, 0.35, noteHz(72 + i * 2), 0.22, 3, 6);
        addNoise(s, 0, 0.8, 0.15, 3, 0.9, 21);
    } else if (kind == "coin") {  // the classic two-step "ka-ching"
        make(0.45);
        addTone(s, 0, 0.08, noteHz(88), 0.35, 1, 10);
        addTone(s, 0.07, 0.35, noteHz(93), 0.35, 1, 8);
    } else if (kind == "sparkle") {
        make(0.8);
        const double notes[] = {84, 88, 91, 96, 91, 96, 100};
        for (int i = 0; i < 7; ++i)
            addTone(s, i * 0.07, 0.3, noteHz(notes[i]), 0.25, 3, 8);
    } else if (kind == "meow") {  // a gliding two-formant "nya-o"
        make(0.7);
        addTone(s, 0, 0.65, 520, 0.45, 2, 2, 0.5);
        addTone(s, 0, 0.65, 1040, 0.2, 0, 3, -0.4);
    } else {
        make(0.2);
        addTone(s, 0, 0.2, 660, 0.5, 0, 10);
    }
    return s;
}

struct Tune {
    int bpm;
    int root;
    bool minor;
    unsigned seed;
    int lead;
};

Tune tuneOf(const std::string& name) {
    if (name == "boss") return {156, 50, true, 999, 2};
    int n = std::atoi(name.c_str());
    const int bpms[] = {112, 120, 96, 104, 84, 90, 100, 88, 108, 118, 126};
    const int roots[] = {60, 62, 57, 59, 55, 58, 64, 61, 53, 56, 63};
    const int leads[] = {4, 0, 3, 4, 3, 0, 3, 4, 1, 0, 4};
    int i = std::clamp(n, 0, 10);
    return {bpms[i], roots[i], n == 4 || n == 5 || n == 9, 1000u + static_cast<unsigned>(n) * 37u, leads[i]};
}

// Four bars of melody over a bass line and soft drums. The loop is cut to a whole number of
// beats and every note ends before the loop point, so it repeats without a click.
std::vector<float> music(const std::string& name) {
    Tune t = tuneOf(name);
    const int beats = 16;
    const double beat = 60.0 / t.bpm;
    std::vector<float> s(static_cast<size_t>(beats * beat * kRate), 0.f);
    const int majorPenta[] = {0, 2, 4, 7, 9, 12, 14, 16};
    const int minorScale[] = {0, 2, 3, 5, 7, 8, 10, 12};
    const int* scale = t.minor ? minorScale : majorPenta;
    unsigned seed = t.seed;
    auto rnd = [&]() {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % 1000 / 1000.0;
    };
    const int chords[4] = {0, t.minor ? 5 : 5, t.minor ? 3 : 7,
                           t.minor ? 7 : 0};  // scale steps of each bar's bass
    int degree = 2;
    for (int b = 0; b < beats; ++b) {
        int bar = b / 4;
        double at = b * beat;
        // bass on every beat, the bar's root and its fifth
        int bassNote = t.root - 24 + (t.minor ? minorScale[chords[bar] % 8] : chords[bar]);
        addTone(s, at, beat * 0.9, noteHz(bassNote + (b % 2 ? 7 : 0)), 0.3, 4, 3);
        // melody: eighth notes that walk the scale
        for (int half = 0; half < 2; ++half) {
            if (rnd() < 0.25 && !(b == 0 && half == 0)) continue;
            degree = std::clamp(degree + static_cast<int>(rnd() * 5) - 2, 0, 7);
            double len = beat * (rnd() < 0.3 ? 0.95 : 0.45);
            addTone(s, at + half * beat / 2, len, noteHz(t.root + scale[degree]), 0.22, t.lead, 4);
        }
        // drums: kick on the beat, hat on the off-beat
        addTone(s, at, 0.12, 60, 0.45, 0, 25, -1.0);
        addNoise(s, at + beat / 2, 0.05, 0.12, 60, 0.9, seed + b);
        if (name == "boss") addNoise(s, at + beat / 4, 0.04, 0.1, 70, 0.9, seed + 100 + b);
    }
    return s;
}

bool encode(const std::vector<float>& samples, const std::string& file, std::string& error) {
    lame_t gf = lame_init();
    if (!gf) {
        error = "lame_init failed";
        return false;
    }
    lame_set_num_channels(gf, 1);
    lame_set_in_samplerate(gf, kRate);
    lame_set_out_samplerate(gf, kRate);
    lame_set_mode(gf, MONO);
    lame_set_brate(gf, 64);
    lame_set_quality(gf, 5);
    // The "Info" frame records the encoder delay and padding, so players that honour it (SDL_mixer's
    // MP3 decoder does) trim them and a music loop restarts without a gap.
    lame_set_bWriteVbrTag(gf, 1);
    if (lame_init_params(gf) < 0) {
        lame_close(gf);
        error = "lame_init_params failed";
        return false;
    }
    std::vector<short> pcm(samples.size());
    float peak = 0.f;
    for (float v : samples)
        peak = std::max(peak, std::fabs(v));
    float scale = peak > 0.f ? 0.85f / peak : 0.f;
    for (size_t i = 0; i < samples.size(); ++i)
        pcm[i] = static_cast<short>(std::lround(samples[i] * scale * 32767.f));
    std::vector<unsigned char> mp3(pcm.size() * 5 / 4 + 7200 + 8192);
    int n = lame_encode_buffer(gf, pcm.data(), pcm.data(), static_cast<int>(pcm.size()), mp3.data(),
                               static_cast<int>(mp3.size()));
    if (n < 0) {
        lame_close(gf);
        error = "mp3 encoding failed";
        return false;
    }
    int m = lame_encode_flush(gf, mp3.data() + n, static_cast<int>(mp3.size()) - n);
    if (m < 0) {
        lame_close(gf);
        error = "mp3 encoding failed";
        return false;
    }
    // The stream begins with a placeholder frame of the tag's size; fill it in now that the totals are known.
    std::vector<unsigned char> tag(4096);
    size_t tagSize = lame_get_lametag_frame(gf, tag.data(), tag.size());
    lame_close(gf);
    if (tagSize > 0 && tagSize <= static_cast<size_t>(n + m))
        std::copy(tag.begin(), tag.begin() + tagSize, mp3.begin());
    FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) {
        error = "cannot write " + file;
        return false;
    }
    bool ok = std::fwrite(mp3.data(), 1, static_cast<size_t>(n + m), f) == static_cast<size_t>(n + m);
    ok = std::fclose(f) == 0 && ok;
    if (!ok) error = "cannot write " + file;
    return ok;
}

}  // namespace

bool writeSound(const AssetEntry& e, const std::string& file, std::string& error) {
    std::vector<float> samples = e.kind == "bgm" ? music(e.param("tune")) : effect(e.param("kind"));
    return encode(samples, file, error);
}

}  // namespace assetgen
