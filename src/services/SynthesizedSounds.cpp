#include "services/SynthesizedSounds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace idlerig {
namespace {

constexpr int kRate = 44100;
constexpr double kTau = 2 * std::numbers::pi;

double NoteHz(int midi) {
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// A mono float buffer that tones are mixed into, turned into 16-bit PCM at the end.
struct Buffer {
    std::vector<float> data;
    bool wrap = false; // a loop: what runs past the end continues at the start

    explicit Buffer(double seconds) : data(static_cast<std::size_t>(seconds * kRate), 0.0f) {}

    void Add(std::size_t index, double value) {
        if (wrap)
            data[index % data.size()] += static_cast<float>(value);
        else if (index < data.size())
            data[index] += static_cast<float>(value);
    }

    // A tone of `partials` (multiple of the frequency, relative amplitude) with a short attack and
    // an exponential decay of `decay` seconds, cut after `length` seconds with a short release.
    void Tone(double start, double length, double hz, double amplitude, double decay,
              std::initializer_list<std::pair<double, double>> partials, double attack = 0.004) {
        const auto first = static_cast<std::size_t>(start * kRate);
        const auto count = static_cast<std::size_t>(length * kRate);
        const auto attackEnd = static_cast<std::size_t>(attack * kRate);
        const double release = std::min(0.03, length / 4);
        const auto releaseStart = static_cast<std::size_t>((length - release) * kRate);
        // Each partial is a rotating phasor (cheaper than a sine per sample); the decay is a
        // constant factor per sample.
        struct Phasor {
            double c, s, stepC, stepS, weight;
        };
        std::vector<Phasor> phasors;
        for (auto [multiple, weight] : partials) {
            const double step = kTau * hz * multiple / kRate;
            phasors.push_back({1, 0, std::cos(step), std::sin(step), weight});
        }
        const double fall = std::exp(-1.0 / (decay * kRate));
        double envelope = 1;
        for (std::size_t i = 0; i < count; ++i) {
            double shaped = envelope;
            if (i < attackEnd)
                shaped *= double(i) / attackEnd;
            if (i > releaseStart)
                shaped *= std::max(0.0, double(count - i) / double(count - releaseStart));
            double value = 0;
            for (auto& p : phasors) {
                value += p.weight * p.s;
                const double c = p.c * p.stepC - p.s * p.stepS;
                p.s = p.s * p.stepC + p.c * p.stepS;
                p.c = c;
            }
            Add(first + i, amplitude * shaped * value);
            envelope *= fall;
        }
    }

    // A sine whose pitch glides from `fromHz` to `toHz`.
    void Glide(double start, double length, double fromHz, double toHz, double amplitude, double decay) {
        const auto first = static_cast<std::size_t>(start * kRate);
        const auto count = static_cast<std::size_t>(length * kRate);
        double phase = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const double t = double(i) / kRate;
            const double hz = fromHz + (toHz - fromHz) * (t / length);
            phase += kTau * hz / kRate;
            double envelope =
                std::exp(-t / decay) * std::min(1.0, t / 0.003) * std::min(1.0, (length - t) / 0.01);
            Add(first + i, amplitude * envelope * std::sin(phase));
        }
    }

    AudioClip ToClip(std::string name, double peak) const {
        float loudest = 0;
        for (float v : data)
            loudest = std::max(loudest, std::abs(v));
        const double scale = loudest > 0 ? peak / loudest : 0;
        AudioClip clip{std::move(name), kRate, {}};
        clip.samples.reserve(data.size());
        for (float v : data)
            clip.samples.push_back(
                static_cast<std::int16_t>(std::lround(std::clamp(v * scale, -1.0, 1.0) * 32767)));
        return clip;
    }
};

} // namespace

AudioClip SynthesizeClick() {
    Buffer b(0.04);
    b.Tone(0, 0.04, 2300, 1.0, 0.006, {{1, 1.0}, {2.4, 0.3}}, 0.0005);
    std::uint32_t seed = 12345; // a breath of noise for the tick's edge
    for (std::size_t i = 0; i < 200 && i < b.data.size(); ++i) {
        seed = seed * 1664525u + 1013904223u;
        const double noise = (double(seed >> 8) / double(1u << 24)) * 2 - 1;
        b.Add(i, 0.25 * noise * std::exp(-double(i) / 40));
    }
    return b.ToClip("click", 0.5);
}

AudioClip SynthesizeBuyRig() {
    Buffer b(0.2);
    b.Tone(0.00, 0.10, NoteHz(88), 1.0, 0.05, {{1, 1.0}, {3, 0.15}}); // E6
    b.Tone(0.06, 0.14, NoteHz(93), 1.0, 0.06, {{1, 1.0}, {3, 0.15}}); // A6
    return b.ToClip("buy_rig", 0.55);
}

AudioClip SynthesizeBuyRigNew() {
    Buffer b(0.6);
    const int notes[] = {84, 88, 91, 96}; // C6 E6 G6 C7
    for (int i = 0; i < 4; ++i)
        b.Tone(0.07 * i, 0.6 - 0.07 * i, NoteHz(notes[i]), 1.0, 0.15, {{1, 1.0}, {2.76, 0.25}, {5.4, 0.08}});
    return b.ToClip("buy_rig_new", 0.6);
}

AudioClip SynthesizeExchange() {
    Buffer b(0.45);
    b.Tone(0.00, 0.12, NoteHz(95), 1.0, 0.05, {{1, 1.0}, {2.0, 0.3}, {4.2, 0.12}});  // B6
    b.Tone(0.08, 0.37, NoteHz(100), 1.0, 0.12, {{1, 1.0}, {2.0, 0.3}, {4.2, 0.12}}); // E7
    return b.ToClip("exchange", 0.55);
}

AudioClip SynthesizeMenuClicked() {
    Buffer b(0.1);
    b.Glide(0, 0.1, 660, 330, 1.0, 0.04);
    return b.ToClip("menu_clicked", 0.55);
}

AudioClip SynthesizeMainMusic() {
    // Eight bars at 120 beats per minute over C - Am - F - G, each chord for two bars: a soft pad,
    // a bass on beats one and three, and a plucked arpeggio in eighth notes. Seamless as a loop.
    constexpr double beat = 0.5;
    constexpr double bar = 4 * beat;
    Buffer b(8 * bar);
    b.wrap = true;
    const int chords[4][3] = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}};
    const int arpeggio[8] = {0, 1, 2, 1, 0, 2, 1, 2};
    for (int c = 0; c < 4; ++c) {
        const double start = c * 2 * bar;
        for (int note : chords[c])
            b.Tone(start, 2 * bar, NoteHz(note), 0.10, 8.0, {{1, 1.0}, {2, 0.2}, {3, 0.08}}, 0.25);
        for (int beatIndex = 0; beatIndex < 8; beatIndex += 2)
            b.Tone(start + beatIndex * beat, 2 * beat, NoteHz(chords[c][0] - 24), 0.35, 0.5,
                   {{1, 1.0}, {2, 0.25}}, 0.01);
        for (int step = 0; step < 16; ++step) {
            const int note = chords[c][arpeggio[step % 8]] + 12;
            b.Tone(start + step * beat / 2, 0.6, NoteHz(note), 0.16, 0.18, {{1, 1.0}, {2, 0.12}, {3, 0.05}},
                   0.003);
        }
    }
    return b.ToClip("main_music", 0.45);
}

SoundClips MakeSynthesizedSoundClips() {
    return {std::make_shared<const AudioClip>(SynthesizeClick()),
            std::make_shared<const AudioClip>(SynthesizeBuyRig()),
            std::make_shared<const AudioClip>(SynthesizeBuyRigNew()),
            std::make_shared<const AudioClip>(SynthesizeExchange()),
            std::make_shared<const AudioClip>(SynthesizeMenuClicked()),
            std::make_shared<const AudioClip>(SynthesizeMainMusic())};
}

} // namespace idlerig
