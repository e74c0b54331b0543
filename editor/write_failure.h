#pragma once
// The one way a failed write is told: a notice in the window that names the file, why it could
// not be written and what was kept, and the same words once on the console. Every writer of the
// editor (exports, presets, packs, preferences, reports, colour models) tells its failures here.

#include <string>

#include "io/save_fault.h"

namespace velmo {

struct AppState;

// "Couldn't <doing> <file name>: <why>. <kept>" — `doing` is the action in the user's words
// ("export the brush", "save the preferences to"), `kept` what stayed as it was ("The earlier
// file is kept as it was."; empty: nothing is said). A fault that says nothing the user can act
// on (kOther) reads "the file could not be written". `detail`, when given, follows the why: what
// disagreed when the written file read back otherwise (kNotReadBack).
std::string WriteFailureText(const std::string& doing, const std::string& path, SaveFault fault,
                             const std::string& kept, const std::string& detail = {});

// What a failed whole-file write kept: the earlier file when there was one, else nothing.
std::string KeptAfterFailedWrite(const std::string& path, bool existed);

// Shows `text` in a notice titled `title` and prints it once, with the `[app]` prefix.
void TellWriteFailure(AppState& app, const std::string& text, const char* title);

// For a writer with no AppState at hand (the dock's and the keys' settings, written from the
// interface's own code): the failure waits, from any thread, for the next frame to tell it.
void PostWriteFailure(std::string text, const char* title);
// Per frame: tells the failures posted since the last frame (the last one shows; each is printed).
void TellPostedWriteFailures(AppState& app);

}  // namespace velmo
