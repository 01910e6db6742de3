/*
 * Makes and checks test sounds: Sine builds interleaved 16-bit tones, EncodeVorbis turns such
 * samples into an Ogg Vorbis file in memory through libvorbis and libogg, and MeasureHz and Peak
 * read back the frequency and loudness of one channel of decoded samples. Nothing is shared
 * between calls.
 */
#include "support/sound_fixtures.h"

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace kest::test {

// Each frame's value is rounded with lround and copied to every channel; at rate 8000 and hz 1000
// one period spans 8 frames.
std::vector<std::int16_t> Sine(int rate, int channels, double hz, int amplitude, std::size_t frames) {
  std::vector<std::int16_t> samples(frames * static_cast<std::size_t>(channels));
  for (std::size_t i = 0; i < frames; ++i) {
    const double v = amplitude * std::sin(2 * M_PI * hz * static_cast<double>(i) / rate);
    for (int c = 0; c < channels; ++c) samples[i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] = static_cast<std::int16_t>(std::lround(v));
  }
  return samples;
}

Bytes EncodeVorbis(int channels, int rate, const std::vector<std::int16_t>& samples) {
  vorbis_info info;
  vorbis_info_init(&info);
  // Throws when libvorbisenc rejects the channel count or rate at quality 0.4.
  if (vorbis_encode_init_vbr(&info, channels, rate, 0.4f) != 0) throw std::runtime_error("vorbis_encode_init_vbr");
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_dsp_state dsp;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block block;
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  ogg_stream_init(&stream, 12345);
  Bytes out;
  ogg_page page;
  const auto put_page = [&out](const ogg_page& p) {
    out.insert(out.end(), p.header, p.header + p.header_len);
    out.insert(out.end(), p.body, p.body + p.body_len);
  };
  {
    ogg_packet header, header_comment, header_code;
    vorbis_analysis_headerout(&dsp, &comment, &header, &header_comment, &header_code);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &header_comment);
    ogg_stream_packetin(&stream, &header_code);
    while (ogg_stream_flush(&stream, &page)) put_page(page);
  }
  const std::size_t frames = samples.size() / static_cast<std::size_t>(channels);
  const auto drain = [&] {
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
        ogg_stream_packetin(&stream, &packet);
        while (ogg_stream_pageout(&stream, &page)) put_page(page);
      }
    }
  };
  // Feeds the encoder 1024 frames at a time, deinterleaved into per-channel floats scaled by
  // 1/32768; 2500 frames go in as 1024, 1024 and 452.
  for (std::size_t at = 0; at < frames; at += 1024) {
    const std::size_t n = std::min<std::size_t>(1024, frames - at);
    float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
    for (std::size_t i = 0; i < n; ++i)
      for (int c = 0; c < channels; ++c)
        buffer[c][i] = samples[(at + i) * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] / 32768.0f;
    vorbis_analysis_wrote(&dsp, static_cast<int>(n));
    drain();
  }
  // Writing zero frames marks the end of input, so the last blocks and the end-of-stream packet
  // come out in this drain and the flush after it.
  vorbis_analysis_wrote(&dsp, 0);
  drain();
  while (ogg_stream_flush(&stream, &page)) put_page(page);
  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return out;
}

double MeasureHz(const std::vector<std::int16_t>& interleaved, int channels, int channel, int rate) {
  const std::size_t frames = interleaved.size() / static_cast<std::size_t>(channels);
  std::size_t first = 0, last = 0, crossings = 0;
  for (std::size_t i = 1; i < frames; ++i) {
    const int a = interleaved[(i - 1) * static_cast<std::size_t>(channels) + static_cast<std::size_t>(channel)];
    const int b = interleaved[i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(channel)];
    if (a < 0 && b >= 0) {
      if (crossings == 0) first = i;
      last = i;
      ++crossings;
    }
  }
  if (crossings < 2) return 0;
  // Crossings minus one periods over the frames between the first and last crossing: a 1000 Hz
  // tone at 8000 Hz crosses every 8 frames, so 11 crossings span 80 frames and give 10 * 8000 / 80
  // = 1000. Fewer than two crossings give 0.
  return static_cast<double>(crossings - 1) * rate / static_cast<double>(last - first);
}

int Peak(const std::vector<std::int16_t>& interleaved, int channels, int channel) {
  int peak = 0;
  // Steps from `channel` by `channels` samples; with no samples the peak stays 0.
  for (std::size_t i = static_cast<std::size_t>(channel); i < interleaved.size(); i += static_cast<std::size_t>(channels))
    peak = std::max(peak, std::abs(static_cast<int>(interleaved[i])));
  return peak;
}

}  // namespace kest::test
