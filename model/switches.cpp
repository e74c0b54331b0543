/*
 * Each overload assigns just the flags listed from live to kept and leaves the rest of kept alone;
 * a flag left out would come back with kept's older value.
 */
#include "model/switches.h"

namespace velmo {

void KeepSwitches(const Layer& live, Layer& kept) {
  kept.visible = live.visible;
  kept.locked = live.locked;
  kept.alphaLock = live.alphaLock;
  kept.clip = live.clip;
}

void KeepSwitches(const LayerGroup& live, LayerGroup& kept) {
  kept.visible = live.visible;
  kept.folded = live.folded;
}

void KeepSwitches(const Cut& live, Cut& kept) { kept.inTimeline = live.inTimeline; }

void KeepSwitches(const Scene& live, Scene& kept) { kept.folded = live.folded; }

void KeepSwitches(const AudioTrack& live, AudioTrack& kept) { kept.mute = live.mute; }

}  // namespace velmo
