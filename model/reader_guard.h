#pragma once
// The tripwire for background readers. Save, autosave and export walk the live film without a
// lock; while any of them is inside a BackgroundReadScope, nothing may reshape the film.
// Every structural mutation calls GuardMutation first, which ends the process if the rule broke.

namespace velmo {

// Ends the process with the two "[doc]" lines when a background reader is active. Before it
// ends, the keeper set by SetGuardKeeper runs, when the wire trips on the thread that set it.
void GuardMutation(const char* name);

// What runs once before the tripped wire ends the process, so the artist's work is kept (the
// program writes its recovery snapshot there: the film is still whole, nothing has reshaped it
// yet). Only on the thread that set it, which owns the film; null takes it away.
using GuardKeeper = void (*)(void* context);
void SetGuardKeeper(GuardKeeper keeper, void* context);

// Number of readers now walking the film (atomic load).
int BackgroundReaderCount();

// Held on a reader's stack for the whole walk; every way out of the reader releases it.
class BackgroundReadScope {
 public:
  BackgroundReadScope();
  ~BackgroundReadScope();
  BackgroundReadScope(const BackgroundReadScope&) = delete;
  BackgroundReadScope& operator=(const BackgroundReadScope&) = delete;
};

}  // namespace velmo
