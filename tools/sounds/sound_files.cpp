/*
 * Turns interleaved float samples into complete WAV or Ogg Vorbis files held in memory as byte
 * strings, and puts such bytes on disk. The encoders touch no files and the writer knows no
 * format, so a caller chains one to the other. The Vorbis path must keep its order: set up,
 * headers, audio in blocks, end mark, then teardown.
 */
#include "tools/sounds/sound_files.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace sounds {
namespace {

void Put16(std::string& s, uint32_t v) {
    s += char(v & 0xff);
    s += char((v >> 8) & 0xff);
}
// Low half first, so the bytes come out little-endian as RIFF needs: 0x00010002 becomes 02 00 01
// 00.
void Put32(std::string& s, uint32_t v) {
    Put16(s, v & 0xffff);
    Put16(s, v >> 16);
}

}  // namespace

std::string EncodeWav(const std::vector<float>& interleaved, int channels, int rate) {
    const uint32_t dataBytes = uint32_t(interleaved.size() * 2);
    std::string s;
    s.reserve(44 + dataBytes);
    s += "RIFF";
    // The RIFF size leaves out its own 8 leading bytes: 44 bytes of header less 8 is 36.
    Put32(s, 36 + dataBytes);
    s += "WAVEfmt ";
    Put32(s, 16);
    Put16(s, 1);  // PCM
    Put16(s, uint32_t(channels));
    Put32(s, uint32_t(rate));
    Put32(s, uint32_t(rate * channels * 2));
    Put16(s, uint32_t(channels * 2));
    Put16(s, 16);
    s += "data";
    Put32(s, dataBytes);
    for (float x : interleaved) {
        // Clamping comes first, since a sample beyond full scale would wrap to the opposite sign
        // in 16 bits. 1.0 gives 32767 and -1.0 gives -32767.
        long v = std::lround(std::clamp(x, -1.0f, 1.0f) * 32767.0f);
        Put16(s, uint32_t(int16_t(v)) & 0xffff);
    }
    return s;
}

std::optional<std::string> EncodeVorbis(const std::vector<float>& interleaved, int channels,
                                        int rate, float quality, uint32_t serial) {
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, channels, rate, quality) != 0) {
        // Only vi is set up so far, so it is all there is to release.
        vorbis_info_clear(&vi);
        return std::nullopt;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "ENCODER", "constructor make_sounds");
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, int(serial & 0x7fffffff));

    std::string out;
    ogg_page og;
    // The page points into memory owned by the stream, so its bytes are copied out before the next
    // ogg call.
    auto putPage = [&] {
        out.append(reinterpret_cast<const char*>(og.header), size_t(og.header_len));
        out.append(reinterpret_cast<const char*>(og.body), size_t(og.body_len));
    };

    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    // The audio starts on a page of its own, as the format asks.
    while (ogg_stream_flush(&os, &og)) putPage();

    // Moves each finished block through analysis and bitrate management into packets, and writes
    // pages as they fill. It runs after every submission, so little piles up in the encoder.
    auto drain = [&] {
        ogg_packet op;
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &og)) putPage();
            }
        }
    };

    // A frame is one sample per channel; samples left over after the last whole frame are dropped.
    const size_t frames = interleaved.size() / size_t(channels);
    constexpr size_t kBlock = 1024;
    for (size_t done = 0; done < frames; done += kBlock) {
        // The last block may be short: 2500 frames go in as 1024, 1024 and 452.
        const size_t n = std::min(kBlock, frames - done);
        float** buf = vorbis_analysis_buffer(&vd, int(n));
        for (size_t i = 0; i < n; ++i)
            for (int c = 0; c < channels; ++c)
                buf[c][i] = interleaved[(done + i) * size_t(channels) + size_t(c)];
        vorbis_analysis_wrote(&vd, int(n));
        drain();
    }
    // Zero samples mark the end of the stream, which lets the encoder release its last blocks; the
    // flush below then writes the partly filled page.
    vorbis_analysis_wrote(&vd, 0);
    drain();
    while (ogg_stream_flush(&os, &og)) putPage();

    // The block and the DSP state go before vi, which the DSP state refers to.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

bool WriteFileAtomically(const std::string& path, const std::string& bytes) {
    std::error_code ec;
    // An error here is not returned directly: a missing folder shows up when the file is opened.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    // A leading dot keeps a left-over file out of the resource manifest.
    std::filesystem::path p(path);
    // The temporary file sits beside its target, so the rename stays within one file system:
    // a/b.wav is written as a/.b.wav.tmp.
    const std::string tmp = (p.parent_path() / ("." + p.filename().string() + ".tmp")).string();
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        if (!f) return false;
        f.write(bytes.data(), std::streamsize(bytes.size()));
        if (!f) return false;
    }
    std::filesystem::rename(tmp, path, ec);
    return !ec;
}

}  // namespace sounds
