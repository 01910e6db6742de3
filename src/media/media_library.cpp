#include "media/media_library.h"

#include "core/cp932.h"
#include "core/errors.h"
#include "media/vorbis_decoder.h"
#include "media/wav_reader.h"

namespace kest::media {

MediaHandle TKestMediaLibrary::OggmanAdd(std::unique_ptr<TStream> stream, bool is_ogg) {
  std::unique_ptr<TDecoder> decoder = is_ogg ? OpenVorbis(std::move(stream)) : OpenWav(std::move(stream));
  const MediaHandle handle = mixer_.Add(MakeRateConverter(std::move(decoder)));
  if (handle == 0) throw KestError("too many sounds at once");
  return handle;
}

MediaHandle TKestMediaLibrary::VoiceAdd(std::unique_ptr<TDecoder> decoder) {
  const MediaHandle handle = mixer_.Add(MakeRateConverter(std::move(decoder)));
  if (handle == 0) throw KestError("too many sounds at once");
  return handle;
}

MediaHandle TKestMediaLibrary::WmpmanAdd(const std::string& name) {
  throw KestError(name + cp932::FromUtf8(": Windows Media sound is not supported yet"));
}

MediaHandle TKestMediaLibrary::VidmanAdd(const std::string& name) {
  throw KestError(name + cp932::FromUtf8(": movies are not supported yet"));
}

}  // namespace kest::media
