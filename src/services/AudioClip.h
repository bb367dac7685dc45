#pragma once
// A sound held in memory: mono 16-bit PCM at a sample rate. Value type.

#include <cstdint>
#include <string>
#include <vector>

namespace idlerig {

struct AudioClip {
    std::string name;
    int sampleRate = 44100;
    std::vector<std::int16_t> samples;

    double LengthSeconds() const { return sampleRate > 0 ? double(samples.size()) / sampleRate : 0; }
    bool Empty() const { return samples.empty(); }
};

} // namespace idlerig
