#pragma once
// The concrete kinds of display object. Each kind is present as its class so that scripts can
// create it, name it, place it in the tree and read back its properties; the kinds whose own
// drawing and behaviour are not built yet keep the values written to their properties and draw
// nothing (TKestPlainControl, TKestPlainComponent). The picture kinds, the box, the menu, the
// map image, the slider, the scroll bar, the gauge, the text fields, the sound, the timer, the
// property motion, the movie, the captions, the picture captions, the cinema, the fire, the wave
// and the particle emitter are built (components/).

#include <memory>

#include "objects/components/box.h"
#include "objects/components/button.h"
#include "objects/components/cg_label.h"
#include "objects/components/cinema.h"
#include "objects/components/fire.h"
#include "objects/components/gauge.h"
#include "objects/components/image.h"
#include "objects/components/images.h"
#include "objects/components/label.h"
#include "objects/components/map_image.h"
#include "objects/components/menu.h"
#include "objects/components/particle.h"
#include "objects/components/prev_menu.h"
#include "objects/components/prop_motion.h"
#include "objects/components/slider.h"
#include "objects/components/sound.h"
#include "objects/components/text_box.h"
#include "objects/components/timer.h"
#include "objects/components/tile.h"
#include "objects/components/video.h"
#include "objects/components/wave.h"
#include "objects/http.h"
#include "objects/message/mes.h"
#include "objects/object.h"

namespace kest {

// ---- non-visual kinds: TKestSound, TKestTimer and TKestPropMotion (components/)

// The factory behind CreateByKind: the object of a kind code 2..27, none for 0, 1, 10 and
// codes above 27. The scene list names and registers it.
std::unique_ptr<TKestObject> MakeObjectOfKind(TKestBaseList& owner, std::uint8_t kind);

}  // namespace kest
