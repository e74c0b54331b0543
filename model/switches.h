#pragma once
// The switches of the film's records: a layer's eye, lock, alpha lock and clip to the layer
// below, a group's eye and fold, a cut's place in the timeline, a scene's fold and a sound's mute.
// No undo step owns them, so a step that puts back a whole record it kept (a merged layer, a
// removed cut, a structure or grouping snapshot, a sound) first takes the switches from the
// record in the film now: what the user set since the step stays as set through its undo and
// redo. A record the step takes away keeps the switches it had when it went.

#include "model/audio_track.h"
#include "model/cut.h"
#include "model/layer.h"

namespace velmo {

void KeepSwitches(const Layer& live, Layer& kept);
void KeepSwitches(const LayerGroup& live, LayerGroup& kept);
void KeepSwitches(const Cut& live, Cut& kept);
void KeepSwitches(const Scene& live, Scene& kept);
void KeepSwitches(const AudioTrack& live, AudioTrack& kept);

}  // namespace velmo
