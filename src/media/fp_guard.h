#pragma once
// Keeps the processor's floating-point modes across a call into a decoder library. Some
// libraries (and the plug-ins they load) change the x87 control word (precision, rounding,
// exception masks) or the SSE MXCSR register and leave them so; the player's own arithmetic
// (positions, levels, layout) would then round differently or trap. A guard saves both
// registers when it is made and puts them back when it goes, only when they changed (loading
// the control word is slow on some processors). Pending x87 exceptions are cleared before the
// old word is loaded, so that restoring the masks cannot raise one.
//
// On processors other than x86 and x86-64 the guard does nothing.

#include <cstdint>

namespace kest::media {

struct FpModes {
  std::uint16_t x87 = 0;    // the x87 control word
  std::uint32_t mxcsr = 0;  // the SSE control and status register (0 without SSE)
  friend bool operator==(const FpModes&, const FpModes&) = default;
};

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
inline constexpr bool kFpGuardActive = true;

inline FpModes ReadFpModes() {
  FpModes modes;
  __asm__ __volatile__("fnstcw %0" : "=m"(modes.x87));
#if defined(__SSE__)
  __asm__ __volatile__("stmxcsr %0" : "=m"(modes.mxcsr));
#endif
  return modes;
}

inline void WriteFpModes(const FpModes& modes) {
  __asm__ __volatile__("fnclex\n\tfldcw %0" : : "m"(modes.x87));
#if defined(__SSE__)
  __asm__ __volatile__("ldmxcsr %0" : : "m"(modes.mxcsr));
#endif
}
#else
inline constexpr bool kFpGuardActive = false;
inline FpModes ReadFpModes() { return {}; }
inline void WriteFpModes(const FpModes&) {}
#endif

class TFpGuard {
 public:
  TFpGuard() : saved_(ReadFpModes()) {}
  ~TFpGuard() {
    if (!(ReadFpModes() == saved_)) WriteFpModes(saved_);
  }
  TFpGuard(const TFpGuard&) = delete;
  TFpGuard& operator=(const TFpGuard&) = delete;

 private:
  FpModes saved_;
};

}  // namespace kest::media
