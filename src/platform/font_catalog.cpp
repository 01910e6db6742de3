// The system catalogue: fontconfig's list of scalable faces.

#include "platform/font_catalog.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string_view>

namespace kest {

namespace {

// Each deleter hands its object to fontconfig's own destroy call, so the Pattern, ObjectSet and
// FontSet aliases free what they hold on every return path.
struct PatternDeleter {
  void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
struct ObjectSetDeleter {
  void operator()(FcObjectSet* set) const { FcObjectSetDestroy(set); }
};
struct FontSetDeleter {
  void operator()(FcFontSet* set) const { FcFontSetDestroy(set); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;
using ObjectSet = std::unique_ptr<FcObjectSet, ObjectSetDeleter>;
using FontSet = std::unique_ptr<FcFontSet, FontSetDeleter>;

// How far a face is from the upright regular one its family is asked for by.
int DistanceFromRegular(FcPattern* face) {
  // The defaults stand when a face carries no weight or no slant, so such a face counts as upright
  // regular, at distance 0.
  int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
  FcPatternGetInteger(face, FC_WEIGHT, 0, &weight);
  FcPatternGetInteger(face, FC_SLANT, 0, &slant);
  // The slant penalty of 1000 outweighs any weight difference on fontconfig's scale: an upright
  // bold face (200, distance 120) still beats an italic regular one (distance 1000).
  return std::abs(weight - FC_WEIGHT_REGULAR) + (slant == FC_SLANT_ROMAN ? 0 : 1000);
}

class SystemFontCatalog final : public FontCatalog {
 public:
  // config_ stays null when fontconfig fails to load; List then returns nothing, so every query
  // answers empty instead of failing.
  SystemFontCatalog() : config_(FcInitLoadConfigAndFonts()) {}
  ~SystemFontCatalog() override {
    if (config_) FcConfigDestroy(config_);
  }
  SystemFontCatalog(const SystemFontCatalog&) = delete;
  SystemFontCatalog& operator=(const SystemFontCatalog&) = delete;

  std::vector<std::string> Families() const override {
    // A std::set keeps the names sorted and each once, even when many faces share a family.
    std::set<std::string> names;
    const Pattern pattern(ScalablePattern());
    const ObjectSet objects(FcObjectSetBuild(FC_FAMILY, nullptr));
    const FontSet faces = List(pattern.get(), objects.get());
    for (int i = 0; faces && i < faces->nfont; ++i) {
      FcChar8* name = nullptr;
      // A face may carry several family names, localised ones among them; n walks them until
      // fontconfig reports no name at that index.
      for (int n = 0; FcPatternGetString(faces->fonts[i], FC_FAMILY, n, &name) == FcResultMatch; ++n)
        names.insert(reinterpret_cast<const char*>(name));
    }
    return {names.begin(), names.end()};
  }

  std::vector<FontFace> Faces() const override {
    std::vector<FontFace> faces;
    const Pattern pattern(ScalablePattern());
    const ObjectSet objects(FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, FC_SPACING, FC_LANG, nullptr));
    const FontSet set = List(pattern.get(), objects.get());
    for (int i = 0; set && i < set->nfont; ++i) {
      FcPattern* found = set->fonts[i];
      FontFace face;
      FcChar8* name = nullptr;
      for (int n = 0; FcPatternGetString(found, FC_FAMILY, n, &name) == FcResultMatch; ++n) {
        face.families.emplace_back(reinterpret_cast<const char*>(name));
        FcChar8* lang = nullptr;
        // The FC_FAMILYLANG value at index n tags family name n, so the first name tagged "ja"
        // becomes the Japanese family and later ones are ignored.
        if (face.japanese_family.empty() && FcPatternGetString(found, FC_FAMILYLANG, n, &lang) == FcResultMatch &&
            std::string_view(reinterpret_cast<const char*>(lang)) == "ja")
          face.japanese_family = face.families.back();
      }
      // A face that states no spacing is treated as proportional.
      int spacing = FC_PROPORTIONAL;
      FcPatternGetInteger(found, FC_SPACING, 0, &spacing);
      face.fixed_pitch = spacing == FC_MONO || spacing == FC_DUAL;
      FcLangSet* languages = nullptr;
      // Only FcLangEqual counts, so a language set that holds "ja" only for a different territory
      // does not mark the face as covering Japanese.
      face.covers_japanese = FcPatternGetLangSet(found, FC_LANG, 0, &languages) == FcResultMatch &&
                             FcLangSetHasLang(languages, reinterpret_cast<const FcChar8*>("ja")) == FcLangEqual;
      // A face with no family name is dropped, since the lists name faces by family.
      if (!face.families.empty()) faces.push_back(std::move(face));
    }
    return faces;
  }

  std::optional<FontFile> Find(const std::string& family) const override {
    const Pattern pattern(ScalablePattern());
    if (!pattern) return std::nullopt;
    // With the family in the pattern, FcFontList returns only faces whose family names include it,
    // which is how a localised name finds its family too.
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    const ObjectSet objects(FcObjectSetBuild(FC_FILE, FC_INDEX, FC_WEIGHT, FC_SLANT, nullptr));
    const FontSet faces = List(pattern.get(), objects.get());
    std::optional<FontFile> best;
    // best_distance is read only once best holds a candidate, so its starting value never decides
    // anything.
    int best_distance = 0;
    for (int i = 0; faces && i < faces->nfont; ++i) {
      FcChar8* file = nullptr;
      int index = 0;
      // A face with no file cannot be opened, so it is skipped rather than returned with an empty
      // path.
      if (FcPatternGetString(faces->fonts[i], FC_FILE, 0, &file) != FcResultMatch) continue;
      FcPatternGetInteger(faces->fonts[i], FC_INDEX, 0, &index);
      const int distance = DistanceFromRegular(faces->fonts[i]);
      FontFile candidate{reinterpret_cast<const char*>(file), index};
      // Ties go to the smaller path, so the same face is chosen on every run.
      if (!best || distance < best_distance || (distance == best_distance && candidate.path < best->path)) {
        best = std::move(candidate);
        best_distance = distance;
      }
    }
    return best;
  }

 private:
  // Every query starts from this pattern, so bitmap-only faces never appear; the caller takes
  // ownership and wraps it in a Pattern.
  static FcPattern* ScalablePattern() {
    FcPattern* pattern = FcPatternCreate();
    if (pattern) FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
    return pattern;
  }

  FontSet List(FcPattern* pattern, FcObjectSet* objects) const {
    // A failed create or a failed config load gives a null FontSet, which the loops' `faces &&`
    // test treats as no faces.
    if (!config_ || !pattern || !objects) return nullptr;
    return FontSet(FcFontList(config_, pattern, objects));
  }

  FcConfig* config_;
};

}  // namespace

std::unique_ptr<FontCatalog> MakeSystemFontCatalog() { return std::make_unique<SystemFontCatalog>(); }

}  // namespace kest
