#pragma once
// A media item: one opened sound, music or movie file, owned by the manager of its kind
// (managers.h). Sound and movie objects drive every kind through these fifteen operations.
// Volumes are hundredths of a decibel (0 full, negative quieter), pans the same units per
// channel, positions and lengths milliseconds. The base answers 0 and does nothing.

#include <cstdint>

namespace kest::media {

class TMediaManager;

class TDMediaItem {
 public:
  explicit TDMediaItem(TMediaManager& manager) : manager_(manager) {}
  virtual ~TDMediaItem() = default;
  TDMediaItem(const TDMediaItem&) = delete;
  TDMediaItem& operator=(const TDMediaItem&) = delete;

  virtual bool GetAutoRepeat() { return false; }
  virtual void SetAutoRepeat(bool) {}
  virtual std::int32_t GetPan() { return 0; }
  virtual std::int32_t GetVol() { return 0; }
  virtual void SetPan(std::int32_t) {}
  virtual void SetVol(std::int32_t) {}
  virtual std::int32_t GetPosition() { return 0; }
  virtual void SetPosition(std::int32_t) {}
  virtual std::int32_t GetLen() { return 0; }
  virtual bool IsEnd() { return false; }
  virtual void Reserved() {}  // the eleventh operation, empty in every kind
  virtual bool IsPlaying() { return false; }
  virtual bool IsPaused() { return false; }
  virtual void Play() {}
  virtual void Pause() {}

  TMediaManager& Manager() const { return manager_; }

  // Set by the manager for an item it paused (or would have started) while suspended or
  // switched off; such an item plays when the manager resumes.
  std::uint8_t SuspendMark = 0;

 private:
  TMediaManager& manager_;
};

}  // namespace kest::media
