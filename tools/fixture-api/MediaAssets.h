#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qf::fixture {

// The generated files behind the demo account's URLs: cover images and preview audio.
struct MediaAssets {
    static constexpr int maxArtworkSide = 3000;
    static constexpr int previewSeconds = 8;
    static constexpr int previewSampleRate = 44100;

    // A PNG cover of width x height pixels in the key's palette; sides must lie in
    // 1...maxArtworkSide.
    static std::string artworkPng(std::string_view key, int width, int height);

    // A WAV file (16-bit stereo PCM, previewSampleRate) of a soft chord chosen by the key,
    // previewSeconds long.
    static std::string previewWav(std::string_view key);
};

} // namespace qf::fixture
