/*
 * Reads RIFF WAVE files and decodes PCM, MS ADPCM and IMA ADPCM into interleaved 16-bit stereo
 * frames. ReadLayout walks the chunks, and ReadFormat checks the "fmt " chunk, before any
 * decoding. Together they fill a WavLayout with the format, the block size, frames per block and
 * where the data lies. TWavDecoder then reads the data a block at a time: for PCM that is up to
 * 1024 frames, and for ADPCM one block of block_align bytes. It decodes into a stereo buffer that
 * Read copies out and that Seek positions into. Mono samples are written to both channels.
 */
#include "media/wav_reader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "core/byte_reader.h"
#include "core/cp932.h"
#include "core/errors.h"

namespace kest::media {

namespace {

constexpr std::uint16_t kTagPcm = 1;
constexpr std::uint16_t kTagMsAdpcm = 2;
constexpr std::uint16_t kTagImaAdpcm = 0x11;
constexpr std::uint32_t kMaxFmtSize = 4096;
constexpr int kMaxRate = 384000;
constexpr std::size_t kMaxAdpcmBlock = 65536;

struct WavLayout {
  std::uint16_t tag = 0;
  int channels = 0;
  int rate = 0;
  int bits = 0;
  std::size_t block_align = 0;
  std::size_t frames_per_block = 1;
  std::vector<std::array<std::int32_t, 2>> coefficients;  // MS ADPCM
  std::int64_t data_offset = 0;
  std::int64_t data_size = 0;
};

std::string NameOf(TStream& stream) { return cp932::ToUtf8Lenient(stream.Name()); }

// A negative offset is reported as 0.
[[noreturn]] void Refuse(TStream& stream, std::int64_t offset, const std::string& what) {
  throw FormatError(NameOf(stream), static_cast<std::uint64_t>(std::max<std::int64_t>(offset, 0)), what);
}

bool ReadExact(TStream& stream, void* buffer, std::int64_t count) { return stream.Read(buffer, count) == count; }

std::uint32_t U32At(const std::uint8_t* p) {
  // The top byte is widened first, so shifting it by 24 cannot overflow a signed int.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// `offset` is where the chunk body starts in the file, so each refusal points at its field:
// channels at +2, rate at +4, alignment at +12, bits at +14.
void ReadFormat(TStream& stream, std::int64_t offset, ByteSpan bytes, WavLayout& layout) {
  ByteReader reader(bytes, NameOf(stream));
  layout.tag = reader.U16();
  layout.channels = reader.U16();
  layout.rate = static_cast<int>(std::min<std::uint32_t>(reader.U32(), 0x7fffffff));
  reader.U32();  // bytes per second: derived, not trusted
  layout.block_align = reader.U16();
  layout.bits = reader.U16();
  if (layout.tag != kTagPcm && layout.tag != kTagMsAdpcm && layout.tag != kTagImaAdpcm)
    Refuse(stream, offset, "format tag " + std::to_string(layout.tag) +
                               " is not PCM, MS ADPCM or IMA ADPCM");
  if (layout.channels < 1 || layout.channels > 2)
    Refuse(stream, offset + 2, std::to_string(layout.channels) + " channels (1 or 2 play)");
  if (layout.rate <= 0 || layout.rate > kMaxRate)
    Refuse(stream, offset + 4, "a sample rate of " + std::to_string(layout.rate) + " Hz");
  const std::size_t channels = static_cast<std::size_t>(layout.channels);
  if (layout.tag == kTagPcm) {
    if (layout.bits != 8 && layout.bits != 16)
      Refuse(stream, offset + 14, std::to_string(layout.bits) + "-bit PCM (8 or 16 play)");
    // A PCM block is one frame. For example, 2 channels of 16 bits need an alignment of 4.
    if (layout.block_align != channels * static_cast<std::size_t>(layout.bits) / 8)
      Refuse(stream, offset + 12, "a block alignment of " + std::to_string(layout.block_align) + " for " +
                                      std::to_string(layout.channels) + " channels of " +
                                      std::to_string(layout.bits) + " bits");
    return;
  }
  // The block header per channel is 7 bytes for MS ADPCM and 4 bytes for IMA ADPCM. IMA's data
  // must also come in whole groups of 4 bytes per channel, which the decoder relies on.
  const std::size_t header = (layout.tag == kTagMsAdpcm ? 7 : 4) * channels;
  if (layout.block_align <= header || layout.block_align > kMaxAdpcmBlock ||
      (layout.tag == kTagImaAdpcm && (layout.block_align - header) % (4 * channels) != 0))
    Refuse(stream, offset + 12, "a block alignment of " + std::to_string(layout.block_align) + " for ADPCM");
  if (layout.tag == kTagImaAdpcm) {
    // Each data byte holds two samples, and the header adds one frame. For example, IMA mono with
    // an alignment of 1024 gives (1024 − 4) × 2 / 1 + 1 = 2041 frames.
    layout.frames_per_block = (layout.block_align - header) * 2 / channels + 1;
  } else {
    // MS ADPCM's header carries two samples per channel. For example, mono with an alignment of
    // 256 gives (256 − 7) × 2 + 2 = 500 frames.
    layout.frames_per_block = (layout.block_align - header) * 2 / channels + 2;
    // These seven pairs are used unless the chunk lists its own coefficients.
    layout.coefficients = {{256, 0}, {512, -256}, {0, 0}, {192, 64}, {240, 0}, {460, -208}, {392, -232}};
    if (reader.Remaining() >= 4) {
      reader.U16();  // extra size
      reader.U16();  // frames per block: derived from the alignment instead
      if (reader.Remaining() >= 2) {
        // Each coefficient pair takes 4 bytes. A count of 0 keeps the seven pairs above.
        const std::size_t count = reader.Count(reader.U16(), 4, "ADPCM coefficients");
        if (count > 0) {
          layout.coefficients.clear();
          for (std::size_t i = 0; i < count; ++i) {
            const std::int32_t c1 = reader.I16();
            layout.coefficients.push_back({c1, reader.I16()});
          }
        }
      }
    }
  }
  // Both ADPCM formats decode to 16-bit samples, and this is the depth Format reports.
  layout.bits = 16;
}

WavLayout ReadLayout(TStream& stream) {
  const std::int64_t size = stream.Size();
  std::uint8_t riff[12];
  stream.SetPosition(0);
  if (!ReadExact(stream, riff, 12) || std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0)
    Refuse(stream, 0, "not a RIFF WAVE file");
  WavLayout layout;
  bool have_format = false;
  for (std::int64_t at = 12;;) {
    std::uint8_t chunk[8];
    // A chunk header that would start past the end, or cannot be read, means the walk found no
    // "fmt " chunk, or no "data" chunk after one.
    if (at + 8 > size || (stream.SetPosition(at), !ReadExact(stream, chunk, 8))) {
      Refuse(stream, at, have_format ? "no \"data\" chunk" : "no \"fmt \" chunk");
    }
    const std::int64_t length = U32At(chunk + 4);
    const std::int64_t body = at + 8;
    const bool is_data = std::memcmp(chunk, "data", 4) == 0;
    // Only the "data" chunk may claim more bytes than the file holds; it is cut to fit below.
    if (!is_data && length > size - body)
      Refuse(stream, at, "chunk \"" + std::string(reinterpret_cast<const char*>(chunk), 4) + "\" of " +
                             std::to_string(length) + " bytes runs past the end of the file");
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (length < 16 || length > kMaxFmtSize)
        Refuse(stream, at, "a \"fmt \" chunk of " + std::to_string(length) + " bytes");
      Bytes bytes(static_cast<std::size_t>(length));
      if (!ReadExact(stream, bytes.data(), length)) Refuse(stream, body, "the \"fmt \" chunk cannot be read");
      ReadFormat(stream, body, bytes, layout);
      have_format = true;
    } else if (is_data) {
      if (!have_format) Refuse(stream, at, "a \"data\" chunk before the \"fmt \" chunk");
      layout.data_offset = body;
      // For example, in a 1000-byte file whose "data" header sits at 36, the body starts at 44, so
      // at most 956 bytes play.
      layout.data_size = std::min(length, size - body);  // a short file plays to its end
      return layout;
    }
    // Chunks of odd length are followed by one pad byte.
    at = body + length + (length & 1);
  }
}

// IMA ADPCM tables.
constexpr std::int16_t kImaSteps[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
// IMA step index change for each 4-bit code, so that large codes raise the step and small ones
// lower it.
constexpr int kImaIndex[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};
// MS ADPCM delta scale for each code, in 256ths.
constexpr int kMsAdapt[16] = {230, 230, 230, 230, 307, 409, 512, 614, 768, 614, 512, 409, 307, 230, 230, 230};


class TWavDecoder final : public TDecoder {
 public:
  TWavDecoder(std::unique_ptr<TStream> stream, WavLayout layout) : stream_(std::move(stream)), layout_(std::move(layout)) {
    // For PCM the alignment is one frame and frames_per_block is 1, so this counts whole frames; a
    // trailing partial frame is dropped.
    const std::int64_t blocks = layout_.data_size / static_cast<std::int64_t>(layout_.block_align);
    length_ = blocks * static_cast<std::int64_t>(layout_.frames_per_block);
    if (layout_.tag != kTagPcm) {  // a last, partial block holds what its bytes decode to
      const std::int64_t rest = layout_.data_size % static_cast<std::int64_t>(layout_.block_align);
      const std::int64_t header = (layout_.tag == kTagMsAdpcm ? 7 : 4) * layout_.channels;
      // For example, IMA mono with 104 bytes left over: 4 are header, which gives 1 + 100 × 2 =
      // 201 frames.
      if (rest > header) length_ += (layout_.tag == kTagMsAdpcm ? 2 : 1) + (rest - header) * 2 / layout_.channels;
    }
    block_.resize(layout_.block_align);
    decoded_.resize(layout_.frames_per_block * 2);
  }

  PcmFormat Format() const override { return {layout_.channels, layout_.rate, layout_.bits}; }
  std::int64_t LengthFrames() const override { return length_; }

  std::size_t Read(std::int16_t* stereo, std::size_t frames) override {
    std::size_t done = 0;
    while (done < frames && frame_ < length_) {
      if (decoded_begin_ >= decoded_count_ && !DecodeBlock()) {
        frame_ = length_;  // a read that fails ends the sound here
        break;
      }
      const std::size_t take = std::min(frames - done, decoded_count_ - decoded_begin_);
      // decoded_ always holds stereo pairs, so frames copy as two samples each.
      std::memcpy(stereo + 2 * done, decoded_.data() + 2 * decoded_begin_, take * 2 * sizeof(std::int16_t));
      decoded_begin_ += take;
      done += take;
      frame_ += static_cast<std::int64_t>(take);
    }
    return done;
  }

  bool Seek(std::int64_t frame) override {
    frame = std::clamp<std::int64_t>(frame, 0, length_);
    const std::int64_t per_block = static_cast<std::int64_t>(layout_.frames_per_block);
    // For PCM, per_block is 1, so this is the frame itself and no decoding is needed here. For
    // ADPCM it picks the block that holds the frame.
    next_block_ = frame / per_block;
    decoded_begin_ = decoded_count_ = 0;
    frame_ = next_block_ * per_block;
    if (frame == frame_) return true;
    // ADPCM seeks land mid-block: the block is decoded and its leading frames skipped. For
    // example, with 2041 frames a block, frame 5000 decodes block 2 and skips 918 frames.
    if (!DecodeBlock()) return false;
    decoded_begin_ = static_cast<std::size_t>(frame - frame_);
    frame_ = frame;
    return true;
  }

 private:
  // Decodes the next block (one frame for PCM is too small a step: PCM reads up to 1024 frames).
  bool DecodeBlock() {
    const std::int64_t align = static_cast<std::int64_t>(layout_.block_align);
    if (layout_.tag == kTagPcm) {
      // For PCM, next_block_ counts frames, so the byte position is frames times the frame size.
      const std::int64_t at = next_block_ * align;
      const std::int64_t want = std::min<std::int64_t>(kPcmFrames * align, layout_.data_size - at);
      if (want <= 0) return false;
      block_.resize(static_cast<std::size_t>(want));
      stream_->SetPosition(layout_.data_offset + at);
      if (stream_->Read(block_.data(), want) != want) return false;
      // Whole frames only; the bytes of a trailing partial frame are not used.
      const std::size_t count = static_cast<std::size_t>(want / align);
      decoded_.resize(count * 2);
      for (std::size_t i = 0; i < count; ++i) {
        for (int c = 0; c < 2; ++c) {
          const int source = layout_.channels == 1 ? 0 : c;
          std::int16_t sample;
          if (layout_.bits == 8) {
            // 8-bit PCM is unsigned around 128. For example, 0 becomes −32768 and 255 becomes
            // 32512.
            sample = static_cast<std::int16_t>((block_[i * layout_.block_align + source] - 128) * 256);
          } else {
            const std::size_t p = i * layout_.block_align + 2 * source;
            // 16-bit PCM is little-endian and signed.
            sample = static_cast<std::int16_t>(block_[p] | (block_[p + 1] << 8));
          }
          decoded_[2 * i + c] = sample;
        }
      }
      next_block_ += static_cast<std::int64_t>(count);
      decoded_begin_ = 0;
      decoded_count_ = count;
      return count > 0;
    }
    const std::int64_t at = next_block_ * align;
    const std::int64_t have = std::min(align, layout_.data_size - at);
    if (have <= 0) return false;
    // A short last block is padded with zeros, so the decoder always walks a full block.
    block_.assign(layout_.block_align, 0);
    stream_->SetPosition(layout_.data_offset + at);
    if (stream_->Read(block_.data(), have) != have) return false;
    decoded_.assign(layout_.frames_per_block * 2, 0);
    const bool good = layout_.tag == kTagImaAdpcm ? DecodeIma() : DecodeMs();
    ++next_block_;
    decoded_begin_ = 0;
    // The whole block is offered, including the zero-padded part of a short last block.
    decoded_count_ = layout_.frames_per_block;
    return good;
  }

  bool DecodeIma() {
    const int channels = layout_.channels;
    std::int32_t predictor[2] = {}, index[2] = {};
    for (int c = 0; c < channels; ++c) {
      // Each channel's header holds a 16-bit starting sample and a step index. The starting sample
      // is also frame 0.
      predictor[c] = static_cast<std::int16_t>(block_[4 * c] | (block_[4 * c + 1] << 8));
      index[c] = std::clamp<int>(block_[4 * c + 2], 0, 88);
      Put(0, c, static_cast<std::int16_t>(predictor[c]));
    }
    // After the headers, groups of 4 bytes per channel: 8 samples each, low nibble first.
    std::size_t p = 4 * static_cast<std::size_t>(channels);
    for (std::size_t group = 0; p < layout_.block_align; ++group) {
      for (int c = 0; c < channels; ++c) {
        for (int b = 0; b < 4; ++b, ++p) {
          for (int half = 0; half < 2; ++half) {
            // Bit 3 is the sign and bits 0–2 add fractions of the step. For example, step 7 with
            // code 5 gives 0 + 7 + 1 = 8, and the index rises by 4.
            const int nibble = (block_[p] >> (4 * half)) & 15;
            const int step = kImaSteps[index[c]];
            int diff = step >> 3;
            if (nibble & 4) diff += step;
            if (nibble & 2) diff += step >> 1;
            if (nibble & 1) diff += step >> 2;
            predictor[c] = std::clamp(predictor[c] + ((nibble & 8) ? -diff : diff), -32768, 32767);
            index[c] = std::clamp(index[c] + kImaIndex[nibble], 0, 88);
            Put(1 + group * 8 + static_cast<std::size_t>(b * 2 + half), c, static_cast<std::int16_t>(predictor[c]));
          }
        }
      }
    }
    return true;
  }

  bool DecodeMs() {
    const int channels = layout_.channels;
    std::int32_t c1[2], c2[2], delta[2], s1[2], s2[2];
    const auto word = [&](std::size_t p) { return static_cast<std::int16_t>(block_[p] | (block_[p + 1] << 8)); };
    for (int c = 0; c < channels; ++c) {
      // The header holds the predictor indices first, one byte per channel, then the 16-bit
      // deltas, then the first and second samples for each channel.
      const std::size_t predictor = block_[static_cast<std::size_t>(c)];
      // A predictor index outside the coefficient list makes DecodeBlock fail, which ends the
      // sound.
      if (predictor >= layout_.coefficients.size()) return false;
      c1[c] = layout_.coefficients[predictor][0];
      c2[c] = layout_.coefficients[predictor][1];
      const std::size_t base = static_cast<std::size_t>(channels);
      delta[c] = word(base + 2 * static_cast<std::size_t>(c));
      s1[c] = word(base + 2 * static_cast<std::size_t>(channels + c));
      s2[c] = word(base + 2 * static_cast<std::size_t>(2 * channels + c));
      // The older sample, s2, plays first, so the header gives frames 0 and 1.
      Put(0, c, static_cast<std::int16_t>(s2[c]));
      Put(1, c, static_cast<std::int16_t>(s1[c]));
    }
    std::size_t frame = 2;
    int channel = 0;
    for (std::size_t p = 7 * static_cast<std::size_t>(channels); p < layout_.block_align; ++p) {
      for (int half = 0; half < 2; ++half) {  // high nibble first
        // For stereo the high nibble is the left channel and the low nibble the right. For mono,
        // both nibbles are successive frames.
        const int nibble = half == 0 ? block_[p] >> 4 : block_[p] & 15;
        const int c = channel;
        std::int32_t predicted = (s1[c] * c1[c] + s2[c] * c2[c]) >> 8;
        // The nibble is a signed 4-bit value, so 15 is −1.
        predicted += (nibble >= 8 ? nibble - 16 : nibble) * delta[c];
        predicted = std::clamp(predicted, -32768, 32767);
        s2[c] = s1[c];
        s1[c] = predicted;
        // The delta is scaled by the table in 256ths, and never falls below 16.
        delta[c] = std::max((kMsAdapt[nibble] * delta[c]) >> 8, 16);
        Put(frame, c, static_cast<std::int16_t>(predicted));
        if (++channel == channels) {
          channel = 0;
          ++frame;
        }
      }
    }
    return true;
  }

  // Sets a sample; a mono file's sample goes to both channels.
  void Put(std::size_t frame, int channel, std::int16_t sample) {
    // Frames past the block's capacity are dropped, so a trailing byte cannot write outside
    // decoded_.
    if (frame >= layout_.frames_per_block) return;
    decoded_[2 * frame + static_cast<std::size_t>(channel)] = sample;
    if (layout_.channels == 1) decoded_[2 * frame + 1] = sample;
  }

  static constexpr std::int64_t kPcmFrames = 1024;

  std::unique_ptr<TStream> stream_;
  WavLayout layout_;
  std::int64_t length_ = 0;
  std::int64_t frame_ = 0;       // the next frame Read hands out
  std::int64_t next_block_ = 0;  // PCM: the next frame to read from the file; ADPCM: the next block
  Bytes block_;
  std::vector<std::int16_t> decoded_;
  std::size_t decoded_begin_ = 0;
  std::size_t decoded_count_ = 0;
};

}  // namespace

std::unique_ptr<TDecoder> OpenWav(std::unique_ptr<TStream> stream) {
  WavLayout layout = ReadLayout(*stream);
  return std::make_unique<TWavDecoder>(std::move(stream), std::move(layout));
}

}  // namespace kest::media
