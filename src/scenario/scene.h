#pragma once
// The scene as the frame and the interpreter see it: the steps of a frame that belong to the
// display objects (turn input into events, update every object by the frame time, draw), the
// event queue, the names of the objects that send events, and the objects themselves for the
// commands that create and address them. The object model provides the real scene
// (TKestBaseList); TEmptyScene stands in where there are no display objects.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/byte_reader.h"
#include "core/byte_writer.h"
#include "scenario/timer_list.h"

namespace kest {

class TObjectAccess;
class TScreenAccess;

class TScene {
 public:
  virtual ~TScene() = default;

  // The display objects, for the object commands and built-in functions; none for a scene
  // without them.
  virtual TObjectAccess* Objects() { return nullptr; }
  // The two screens, for the Flip command; none for a scene without them.
  virtual TScreenAccess* Screens() { return nullptr; }

  virtual TTimerList& Events() = 0;
  // The name of a living object, or "" when there is none (destroyed, or never existed).
  virtual std::string ObjectName(ObjectId object) const = 0;
  // The living object of a name (a sender named in a save), or kNoObject.
  virtual ObjectId ObjectNamed(std::string_view /*name*/) const { return kNoObject; }

  // Frame steps, in frame order around the interpreter's run.
  virtual void ProcessInput() = 0;
  virtual void Update(std::int32_t frame_time) = 0;
  virtual void Draw() = 0;

  // The Reset command: every object goes, and the event queue is emptied.
  virtual void Reset() = 0;

  // The image cache's dither flag ("@CGDither", kept in the status data); a scene without
  // pictures keeps none.
  virtual bool Dither() const { return false; }
  virtual void SetDither(bool /*dither*/) {}
  // The read marks, kept in the status data: item count; per page file its name, n, n command
  // indexes and n page indexes; then the pending mark (page file, command, page, box). A scene
  // without message boxes keeps none. Loading answers false when the block did not read (the
  // scene then holds no marks and has said why); what follows it can not be read either.
  virtual void SaveReadMarks(ByteWriter& out) const {
    out.I32(0);
    out.LString("");
    out.I32(0);
    out.I32(0);
    out.LString("");
  }
  virtual bool LoadReadMarks(ByteReader& in, std::int32_t version);

  // The scene block (screens, objects, the event queue, the focus) and the backlog block of a
  // game save, in that order, at save version `version`. Loading replaces every object and the
  // backlog and raises FormatError on what it cannot read. A scene without display objects
  // has no such blocks and refuses.
  virtual void SaveGameBlocks(ByteWriter& out, std::int32_t version) const;
  virtual void LoadGameBlocks(ByteReader& in, std::int32_t version);

  // The sender of an event that scripted input queues as an object would (a testing aid): the
  // object of that name when one exists, else a stand-in that carries only the name until the
  // scene is reset. An event without a named sender still comes from a stand-in named "".
  virtual ObjectId StandInSender(std::string_view name) = 0;
};

// A scene without display objects. It keeps the event queue, and stand-ins for the objects
// that scripted input names as the senders of events (a testing aid): such a sender lives
// until the scene is reset.
class TEmptyScene final : public TScene {
 public:
  TTimerList& Events() override { return events_; }
  std::string ObjectName(ObjectId object) const override;
  void ProcessInput() override {}
  void Update(std::int32_t /*frame_time*/) override {}
  void Draw() override {}
  void Reset() override;

  ObjectId StandInSender(std::string_view name) override;

 private:
  TTimerList events_;
  std::vector<std::string> names_;  // id - first_id_ indexes this
  ObjectId first_id_ = 1;
};

}  // namespace kest
