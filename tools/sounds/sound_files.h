#pragma once
// Writing sound files: 16-bit PCM WAV and Ogg Vorbis (libvorbisenc), from interleaved float
// samples in [-1, 1].

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sounds {

std::string EncodeWav(const std::vector<float>& interleaved, int channels, int rate);
// quality: libvorbis VBR quality, -0.1 .. 1. A fixed stream serial keeps builds reproducible.
// Nothing when the encoder refuses the format.
std::optional<std::string> EncodeVorbis(const std::vector<float>& interleaved, int channels,
                                        int rate, float quality, uint32_t serial);

// Writes through a temporary file and a rename, so a broken build leaves no half file.
bool WriteFileAtomically(const std::string& path, const std::string& bytes);

}  // namespace sounds
