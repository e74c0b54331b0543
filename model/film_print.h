#pragma once
// A 64-bit print of everything in a film that an undo step owns, so a check can tell whether a
// control changed the film by looking at the film itself rather than at the control: before and
// after an edit, a print that moved while the history stood still is a change no undo step holds.
//
// In the print: the canvas size and frame rate; each layer's id, name, opacity, blend mode, kind
// and group; the groups' ids and names; each cut's id, name, length, scene, exposures (blank
// frames after the last drawing read as none) and camera keys; the scenes' names; every cel a
// cut exposes (name, generated flag, pixels, swatch links, strokes), a blank picture the same
// whatever its size; the sound tracks (name, samples, start, gain); the palette; the title.
// Left out, being switches that are no undo steps or no part of the film: a layer's eye, lock,
// alpha lock and clip flag, a group's eye and fold, a cut's tick (and the frame count it
// decides), a scene's fold, a sound's mute, the playhead, the id counters, and cels no cut
// shows (a purge takes those).

#include <cstdint>

namespace velmo {

class Document;

std::uint64_t FilmPrint(const Document& doc);

}  // namespace velmo
