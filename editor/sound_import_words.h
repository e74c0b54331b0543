#pragma once
// What Import Audio tells the user about a sound file it did not read, or did not read whole:
// what the file is and what Velmo reads, in plain words. Plain functions over what the readers
// found (io/sound_file.h), so every sentence is tested without a window.

#include <cstdint>
#include <string>

#include "io/sound_file.h"
#include "platform/path_ops.h"

namespace velmo {

// The reason after "Couldn't import <name>: ", without the closing full stop. `kind` is what
// stands at the path; `status` and `facts` are ReadSoundFile's (unused for a folder, a missing
// file or anything that is not a file).
std::string SoundNotReadWhy(PathKind kind, Status status, const SoundFacts& facts);

// For a WAV read only in part (WavVerdict::kReadCutShort): "<name> is cut short: ...", saying how
// much sound its header names and how much was imported; empty for any other read.
std::string SoundCutShortNote(const std::string& name, const SoundFacts& facts, std::int32_t sampleRate);

}  // namespace velmo
