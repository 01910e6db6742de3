/*
 * Adapts a TStream to libvorbisfile through read, seek and tell callbacks and turns the decoded
 * sound into interleaved 16-bit stereo frames. The constructor opens the stream, checks channels
 * and rate, takes the length in frames from the file, and probes one frame before seeking back to
 * the start, so a file with no decodable sound is refused up front. Stereo is decoded straight
 * into the caller's buffer, while mono goes through a small pending buffer and each sample is
 * written to both channels. Each call into libvorbisfile is made with a TFpGuard in scope.
 */
#include "media/vorbis_decoder.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/cp932.h"
#include "core/errors.h"
#include "media/fp_guard.h"

namespace kest::media {

namespace {

std::size_t ReadCallback(void* buffer, std::size_t size, std::size_t count, void* source) {
  if (!source || size == 0) return 0;
  auto& stream = *static_cast<TStream*>(source);
  const std::int64_t got = stream.Read(buffer, static_cast<std::int64_t>(size * count));
  // libvorbisfile counts in elements of `size` bytes, so the byte count is turned back into whole
  // elements; a failed or empty read reports 0, which the library takes as the end.
  return got <= 0 ? 0 : static_cast<std::size_t>(got) / size;
}

int SeekCallback(void* source, ogg_int64_t offset, int whence) {
  if (!source) return -1;
  auto& stream = *static_cast<TStream*>(source);
  // Maps the C stdio origins onto SeekOrigin; any value other than SEEK_SET or SEEK_CUR is taken
  // as the end.
  const SeekOrigin origin = whence == SEEK_SET ? SeekOrigin::Begin : whence == SEEK_CUR ? SeekOrigin::Current : SeekOrigin::End;
  stream.Seek(offset, origin);
  return 0;
}

long TellCallback(void* source) {
  if (!source) return -1;
  return static_cast<long>(static_cast<TStream*>(source)->Position());
}

// Turns a negative result of ov_open_callbacks into the text of the FormatError.
const char* Fault(int code) {
  switch (code) {
    case OV_EREAD: return "the stream cannot be read";
    case OV_ENOTVORBIS: return "not Ogg Vorbis";
    case OV_EVERSION: return "a Vorbis version this player does not know";
    case OV_EBADHEADER: return "a broken Vorbis header";
    case OV_EFAULT: return "the decoder failed";
    default: return "not an Ogg Vorbis stream";
  }
}

// The decoder's state, cleared when it goes: also when the constructor refuses the file.
struct VorbisFile {
  OggVorbis_File file{};
  // Set only after ov_open_callbacks succeeds, so the destructor never clears a file that was
  // never opened. The member is destroyed even when the decoder's constructor throws after the
  // open.
  bool opened = false;
  VorbisFile() = default;
  VorbisFile(const VorbisFile&) = delete;
  VorbisFile& operator=(const VorbisFile&) = delete;
  ~VorbisFile() {
    TFpGuard fp_guard;
    if (opened) ov_clear(&file);
  }
};

class TVorbisDecoder final : public TDecoder {
 public:
  explicit TVorbisDecoder(std::unique_ptr<TStream> stream) : stream_(std::move(stream)) {
    TFpGuard fp_guard;
    const std::string name = cp932::ToUtf8Lenient(stream_->Name());
    if (stream_->Size() == 0) throw FormatError(name, 0, "an empty file is not Ogg Vorbis");
    // The close callback is null because the decoder's unique_ptr owns the stream, not
    // libvorbisfile.
    const ov_callbacks callbacks{ReadCallback, SeekCallback, nullptr, TellCallback};
    stream_->SetPosition(0);
    if (const int result = ov_open_callbacks(stream_.get(), &vorbis_.file, nullptr, 0, callbacks); result < 0)
      throw FormatError(name, 0, Fault(result));
    vorbis_.opened = true;
    // -1 asks for the info of the current logical bitstream.
    const vorbis_info* info = ov_info(&file_, -1);
    if (!info || info->channels < 1 || info->channels > 2 || info->rate <= 0 || info->rate > 384000)
      throw FormatError(name, 0, "Vorbis of " + std::to_string(info ? info->channels : 0) + " channels at " +
                                     std::to_string(info ? info->rate : 0) + " Hz (1 or 2 channels play)");
    // The reported format keeps the file's channel count, although Read always hands out stereo
    // frames.
    format_ = {info->channels, static_cast<int>(info->rate), 16};
    const ogg_int64_t total = ov_pcm_total(&file_, -1);
    length_ = total < 0 ? 0 : total;
    // A file cut before its first sound holds nothing to play.
    std::int16_t probe[2];
    // probe has room for one stereo frame.
    if (length_ == 0 || Read(probe, 1) == 0) throw FormatError(name, 0, "the Ogg Vorbis stream holds no sound");
    // Returns to frame 0 after the probe, so the first Read starts at the beginning.
    Seek(0);
  }

  PcmFormat Format() const override { return format_; }
  std::int64_t LengthFrames() const override { return length_; }

  std::size_t Read(std::int16_t* stereo, std::size_t frames) override {
    TFpGuard fp_guard;
    std::size_t done = 0;
    const int channels = format_.channels;
    while (done < frames && !ended_) {
      if (pending_begin_ >= pending_count_ && channels == 2) {
        // Stereo decodes straight into the caller's frames.
        int section = 0;
        const int bytes_wanted = static_cast<int>((frames - done) * 4);
        // The ov_read arguments ask for little-endian (0), 16-bit (2), signed (1) samples. Because
        // bytes_wanted is frames times 4, the result is a whole number of stereo frames.
        const long got = ov_read(&file_, reinterpret_cast<char*>(stereo + 2 * done), bytes_wanted, 0, 2, 1, &section);
        if (got == OV_HOLE) continue;
        if (got <= 0) {
          ended_ = true;
          break;
        }
        done += static_cast<std::size_t>(got) / 4;
        continue;
      }
      if (pending_begin_ >= pending_count_) {
        int section = 0;
        // At most 1024 frames a call: for mono that is 2048 bytes, which fits in the 2048 samples
        // of pending_.
        const int bytes_wanted = static_cast<int>(std::min<std::size_t>(frames - done, 1024) * 2 * static_cast<std::size_t>(channels));
        const long got = ov_read(&file_, reinterpret_cast<char*>(pending_.data()), bytes_wanted, 0, 2, 1, &section);
        if (got == OV_HOLE) continue;  // a gap in the data: decoding goes on after it
        if (got <= 0) {  // the end, or a fault that ends the sound here
          ended_ = true;
          break;
        }
        pending_begin_ = 0;
        pending_count_ = static_cast<std::size_t>(got) / (2 * static_cast<std::size_t>(channels));
        continue;
      }
      const std::size_t take = std::min(frames - done, pending_count_ - pending_begin_);
      for (std::size_t i = 0; i < take; ++i) {
        const std::size_t from = (pending_begin_ + i) * static_cast<std::size_t>(channels);
        stereo[2 * (done + i)] = pending_[from];
        // A mono sample has no second channel, so the same sample fills both sides of the frame.
        stereo[2 * (done + i) + 1] = pending_[from + (channels == 2 ? 1 : 0)];
      }
      pending_begin_ += take;
      done += take;
    }
    return done;
  }

  bool Seek(std::int64_t frame) override {
    TFpGuard fp_guard;
    frame = std::clamp<std::int64_t>(frame, 0, length_);
    // Any decoded but unread samples belong to the old position and are dropped.
    pending_begin_ = pending_count_ = 0;
    ended_ = false;
    // A failed seek marks the sound as ended, so Read returns 0 until the next successful Seek.
    if (ov_pcm_seek(&file_, frame) != 0) {
      ended_ = true;
      return false;
    }
    return true;
  }

 private:
  std::unique_ptr<TStream> stream_;
  VorbisFile vorbis_;
  OggVorbis_File& file_ = vorbis_.file;
  PcmFormat format_;
  std::int64_t length_ = 0;
  bool ended_ = false;
  // Holds mono samples between ov_read and the caller: pending_begin_ is the next unread frame and
  // pending_count_ is the number decoded.
  std::vector<std::int16_t> pending_ = std::vector<std::int16_t>(2048);
  std::size_t pending_begin_ = 0;
  std::size_t pending_count_ = 0;
};

}  // namespace

std::unique_ptr<TDecoder> OpenVorbis(std::unique_ptr<TStream> stream) {
  return std::make_unique<TVorbisDecoder>(std::move(stream));
}

}  // namespace kest::media
