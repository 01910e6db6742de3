// Loads the scene block of a game save from arbitrary bytes, at a version taken from the input.
// Any error must be a KestError (a FormatError for corrupt bytes); a crash, a hang or a huge
// allocation is a finding.

#include "core/byte_reader.h"
#include "core/byte_writer.h"
#include "core/errors.h"
#include "fuzz_target.h"
#include "net/http_fetch.h"
#include "objects/components.h"
#include "objects/properties.h"
#include "objects/property_table.h"
#include "objects/scene_list.h"

std::vector<kest::Bytes> KestFuzzSeeds() {
  using namespace kest;
  TKestBaseList list(64, 48);
  auto& panel = static_cast<TKestBox&>(*list.CreateByKind(LT_BOX));
  panel.SetName("panel");
  panel.SetBounds(4, 4, 30, 20);
  panel.SetColor(0x123456);
  panel.SetParent(&list.ActiveScreen());
  auto& child = static_cast<TKestBox&>(*list.CreateByKind(LT_BOX));
  child.SetParent(&panel);
  child.SetHandleKey(true);
  list.ProcessInput(16);
  list.Events().Add({"page:label", child.Id(), 36, 0, {"1", "2"}});
  // The picture kinds, with their sources (no image cache here, so they load nothing), zooms,
  // a button group and a tile's scroll.
  const auto make = [&](std::uint8_t kind, TKestControl& parent) -> TKestObject& {
    TKestObject& object = *list.CreateByKind(kind);
    object.AsControl()->SetParent(&parent);
    return object;
  };
  TKestObject& image = make(LT_IMAGES, panel);
  SetProp(image, PR_SOURCE, std::string("a.zel"));
  SetProp(image, PR_ZOOMX, std::int32_t{300});
  SetProp(image, PR_ANGLE, std::int32_t{40});
  SetProp(image, PR_REPEAT, true);
  for (int i = 0; i < 2; ++i) {
    TKestObject& button = make(LT_BUTTON, list.ActiveScreen());
    SetProp(button, PR_HOVERSOURCE, std::string("h.zel"));
    SetProp(button, PR_CLICKEDSOURCE, std::string("c.kmt"));
    SetProp(button, PR_GROUPINDEX, std::int32_t{1});
  }
  TKestObject& tile = make(LT_TILE, list.ActiveScreen());
  SetProp(tile, PR_SOURCE, std::string("sky.zel"));
  SetProp(tile, PR_SCROLLX, std::int32_t{-3});
  SetProp(tile, PR_DISTANCEY, std::int32_t{40});
  // A message box with pages, a link, a VAR and its events (no glyphs here: it lays out
  // without them).
  TKestObject& mes = make(LT_MES, panel);
  SetProp(mes, PR_WIDTH, std::int32_t{60});
  SetProp(mes, PR_HEIGHT, std::int32_t{30});
  SetProp(mes, PR_ONPLAYSTART, std::string("page:start"));
  SetProp(mes, PR_CAPTURELINK, true);
  SetProp(mes, PR_TEXT, std::string("ab<BR><A HREF=\"t\">cd</A><CLEAR>e<VAR NAME=\"n\">f"));
  SetProp(mes, PR_INDEX, std::int32_t{1});
  // A menu mid-open with check marks and a scroll picture, and a selection image closing (no
  // image cache: neither loads a picture or a region file).
  TKestObject& menu = make(LT_MENU, list.ActiveScreen());
  SetProp(menu, PR_TEXT, std::string("one\r\ntwo\r\nthree\r\nfour\r\nfive"));
  SetProp(menu, PR_ROWCOUNT, std::int32_t{2});
  SetProp(menu, PR_SCROLLSOURCE, std::string("scroll.zel"));
  SetProp(menu, PR_ONSELECT, std::string("page:chosen"));
  SetProp(menu, PR_DELAY, std::int32_t{300});
  menu.SetItemFlag(ItemFlag::Checked, 3, true);
  static_cast<TKestMenu&>(menu).SetPlayMode(LP_PLAYFADE);
  TKestObject& map = make(LT_MAPIMG, panel);
  SetProp(map, PR_MAPSOURCE, std::string("room.map"));
  SetProp(map, PR_ONMAPIN, std::string("page:in"));
  static_cast<TKestMapImage&>(map).RequestClose();
  // A preview menu (no image cache: its menu file gives no buttons, so its flag counts are 0).
  TKestObject& lamps = make(LT_PREVMENU, list.ActiveScreen());
  SetProp(lamps, PR_SOURCE, std::string("menu\\lamps.pmn"));
  SetProp(lamps, PR_ONPLAYEND, std::string("page:end"));
  SetProp(lamps, PR_RCLICKSCRAP, true);
  // HTTP objects: one idle, one whose fetch failed, and one with a body received (read from a
  // stream written here, as no fetch runs while the seeds are made).
  net::SetNetPolicy({.network = false});
  SetProp(*list.CreateByKind(LT_HTTP), PR_ONPLAYEND, std::string("page:end"));
  SetProp(*list.CreateByKind(LT_HTTP), PR_SOURCE, std::string("http://127.0.0.1/a.txt"));
  {
    ByteWriter fields;
    fields.LString("received");  // name
    fields.I32(0);               // priority, priority offset
    fields.I32(0);
    fields.LString("");          // tag
    fields.LString("http://127.0.0.1/b.txt");
    fields.LString("page:done");
    fields.U8(2);                // done
    fields.LString("\xC6\xFC\xCB\xDC");
    fields.LString("text/plain; charset=EUC-JP");
    const Bytes bytes = fields.Take();
    ByteReader in(bytes, "seed");
    list.CreateByKind(LT_HTTP)->LoadFromStream(in, 134, 0);
  }
  net::SetNetPolicy({});
  // A timer, a property motion and a sound (without media: it has no item, and keeps its fields).
  SetProp(*list.CreateByKind(LT_TIMER), PR_ONNOTIFY, std::string("page:tick"));
  static_cast<TKestPropMotion&>(*list.CreateByKind(LT_PROPMOTION)).Setup("panel", 3, 100.5L, 1000, 2, true);
  {
    TKestObject& sound = *list.CreateByKind(LT_SOUND);
    SetProp(sound, PR_SOURCE, std::string("bgm.ogg"));
    SetProp(sound, PR_REPEAT, true);
    SetProp(sound, PR_VOLUME, std::int32_t{600});
    SetProp(sound, PR_ONPLAYEND, std::string("page:end"));
  }
  // A movie in surface mode (without media: no movie opens, its fields stay).
  {
    TKestObject& movie = make(LT_VIDEO, panel);
    SetProp(movie, PR_SOURCE, std::string("op.mpg"));
    SetProp(movie, PR_OVERLAY, false);
    SetProp(movie, PR_REWINDONLOAD, true);
    SetProp(movie, PR_ONIDLE, std::string("page:idle"));
    SetProp(movie, PR_DELAY, std::int32_t{500});
  }
  // The value controls and the text fields (no pictures load here; the fields lay out without
  // glyphs).
  TKestObject& slider = make(LT_SLIDER, panel);
  SetProp(slider, PR_SOURCE, std::string("track.zel"));
  SetProp(slider, PR_MIN, std::int32_t{-5});
  SetProp(slider, PR_VALUE, std::int32_t{50});
  SetProp(slider, PR_ORIENTATION, std::int32_t{1});
  SetProp(slider, PR_CAPTUREMASK, true);
  SetProp(slider, PR_BARSIZE, std::int32_t{70});
  SetProp(slider, PR_ONHOLD, std::string("page:hold"));
  TKestObject& bar = make(LT_SCROLLBAR, list.ActiveScreen());
  SetProp(bar, PR_LARGECHANGE, std::int32_t{25});
  SetProp(bar, PR_MAX, std::int32_t{-1});  // an empty range
  TKestObject& gauge = make(LT_GAUGE, list.ActiveScreen());
  SetProp(gauge, PR_SOURCE, std::string("bar.zel"));
  SetProp(gauge, PR_DELAY, std::int32_t{300});
  SetProp(gauge, PR_DURATION, std::int32_t{900});
  SetProp(gauge, PR_VALUE, std::int32_t{80});
  SetProp(gauge, PR_REVERSE, true);
  SetProp(gauge, PR_ONIDLE, std::string("page:idle"));
  TKestObject& edit = make(LT_EDIT, panel);
  SetProp(edit, PR_TEXT, std::string("\x96\xBC\x91\x4F ab"));
  SetProp(edit, PR_FONTHEIGHT, std::int32_t{-14});
  SetProp(edit, PR_FONTSTYLE, std::int32_t{3});
  SetProp(edit, PR_READONLY, true);
  SetProp(edit, PR_ONNOTIFY, std::string("page:key"));
  TKestObject& memo = make(LT_MEMO, list.ActiveScreen());
  SetProp(memo, PR_WIDTH, std::int32_t{40});
  SetProp(memo, PR_HEIGHT, std::int32_t{20});
  SetProp(memo, PR_TEXT, std::string("one two three\r\n\x82\xA0\x82\xA2\r\nlast"));
  SetProp(memo, 53, std::int32_t{1});
  // Captions (no glyph cache here: the fake glyphs lay them out), a picture caption whose map
  // holds a double-byte character, and a cinema without a film (no image cache).
  TKestObject& caption = make(LT_LABEL, panel);
  SetProp(caption, PR_TEXT, std::string("AB\r\n\x83\x41" "C"));
  SetProp(caption, PR_ZOOMX, std::int32_t{384});
  SetProp(caption, PR_ANGLE, std::int32_t{20});
  SetProp(caption, PR_LINESPACE, std::int32_t{-3});
  SetProp(caption, PR_SOURCE, std::string("say.kmt"));
  SetProp(caption, PR_ONPLAYEND, std::string("page:end"));
  TKestObject& score = make(LT_CGLABEL, list.ActiveScreen());
  SetProp(score, PR_SOURCE, std::string("digits.zel"));
  SetProp(score, PR_MAPTEXT, std::string("\x83\x41" "0123456789"));
  SetProp(score, PR_TEXT, std::string("12\n\x83\x41" "9"));
  SetProp(score, PR_GLYPHWIDTH, std::int32_t{10});
  SetProp(score, PR_ONIDLE, std::string("page:idle"));
  TKestObject& cinema = make(LT_CINEMA, panel);
  SetProp(cinema, PR_SOURCE, std::string("reel.kmt"));
  SetProp(cinema, PR_REPEAT, true);
  SetProp(cinema, PR_VOLUME, std::int32_t{400});
  SetProp(cinema, PR_MUTEONLOAD, true);
  SetProp(cinema, PR_ONPLAYEND, std::string("page:end"));
  // The effects: a zoomed fire, a wave with a child, and a particle emitter that has emitted
  // (its particles are internal and not saved; its gates are 103/104).
  TKestObject& fire = make(LT_FIRE, list.ActiveScreen());
  SetProp(fire, PR_ORIGWIDTH, std::int32_t{20});
  SetProp(fire, PR_ORIGHEIGHT, std::int32_t{12});
  SetProp(fire, PR_POWER, std::int32_t{200});
  SetProp(fire, PR_ZOOMY, std::int32_t{384});
  TKestObject& wave = make(LT_WAVE, list.ActiveScreen());
  SetProp(wave, PR_WIDTH, std::int32_t{30});
  SetProp(wave, PR_HEIGHT, std::int32_t{20});
  SetProp(wave, PR_AMP, std::int32_t{-6});
  make(LT_BOX, *wave.AsControl());
  TKestObject& emitter = make(LT_PARTICLE, list.ActiveScreen());
  SetProp(emitter, PR_SOURCE, std::string("snow.zel"));
  SetProp(emitter, PR_PARTMOTION, std::int32_t{1});
  SetProp(emitter, PR_PARAM2, 1.5L);
  SetProp(emitter, PR_INDEX, std::int32_t{200});
  SetProp(emitter, PR_DURATION, std::int32_t{3000});
  list.Update(16);
  // The first byte selects the version (100 + byte % 40): 34 is the version saves are written
  // in; 3 and 4 give the layouts of 103 and 104 (the timer's gate); 12 and 19 those of a
  // message box before 113 and 120; 14 and 30 those of a selection image before 115 and of a
  // menu before 131.
  std::vector<Bytes> seeds;
  // 7, 8, 25, 26, 28 and 29 cross the gates of the sound (107, 128) and the motion (126); 18, 24
  // and 27 those of a slider before 119 and 128 and of a gauge before 125; 27, 31 and 32 those
  // of the preview menu (127, 132); 16, 17 and 33 those of the cinema (117, 133).
  for (std::uint8_t selector : {34, 3, 4, 12, 19, 14, 30, 7, 8, 25, 26, 28, 29, 18, 24, 27, 31, 32, 16, 17, 33}) {
    ByteWriter out;
    out.U8(selector);
    list.SaveToStream(out, 100 + selector);
    seeds.push_back(out.Take());
  }
  return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // A loaded HTTP object whose fetch was running starts it again: never on the network here.
  kest::net::SetNetPolicy({.network = false});
  kest::TKestBaseList list(16, 16);
  kest::ByteReader in(kest::ByteSpan(data + 1, size - 1), "fuzz");
  try {
    list.LoadFromStream(in, 100 + data[0] % 40);
    list.Update(16);
    list.Draw();
  } catch (const kest::KestError&) {
  }
  return 0;
}
