#pragma once
// Finds the fundamental of a sung or spoken sound, so a syllable can be tuned to a note.

#include <vector>

namespace assetgen::audio {

// Fundamental in Hz of the middle half of `samples` by autocorrelation, searched between
// 70 and 500 Hz; 0 when nothing periodic is found (noise, silence, too short).
double detectPitch(const std::vector<float>& samples, int sampleRate);

}  // namespace assetgen::audio
