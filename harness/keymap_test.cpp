// Runs only where the interface library is built (it needs a Dear ImGui context).
#if VELMO_GUI
#include "harness/keymap_test.h"

#include <imgui.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "harness/scratch_folder.h"
#include "harness/write_fault.h"
#include "io/staged_file.h"
#include "platform/file_ops.h"
#include "platform/path_ops.h"
#include "ui/keymap.h"

namespace velmo::harness {
namespace {

constexpr int kLabelWidth = 46;
constexpr int kHeldFrames = 56;  // just under a second at 60 frames a second: past the repeat delay
// The keymap file the checks write and read: in a folder of the run's own, gone when it ends, so a
// file of the user's in the current folder is never written over or removed.
std::string& ScratchKeys() {
  // The path is empty outside a run: RunKeymapSelfTest sets it before the checks and clears it
  // afterwards.
  static std::string path;
  return path;
}

// A failed check is counted and the run goes on, so later checks must not depend on an earlier one
// having passed.
struct Tally {
  int failures = 0;
  void Check(bool ok, const char* label) {
    std::printf("  %-*s %s\n", kLabelWidth, label, ok ? "PASS" : "FAIL");
    if (!ok) ++failures;
  }
};

// All three states are sent, including the released ones, so a modifier from an earlier chord
// cannot linger. The events wait in ImGui's queue until the next NewFrame.
void QueueModifiers(bool ctrl, bool shift, bool alt) {
  ImGuiIO& io = ImGui::GetIO();
  io.AddKeyEvent(ImGuiMod_Ctrl, ctrl);
  io.AddKeyEvent(ImGuiMod_Shift, shift);
  io.AddKeyEvent(ImGuiMod_Alt, alt);
}

// NewFrame is what takes in queued events, and ImGui requires an EndFrame or Render to close it
// before the next one.
void EmptyFrame() {
  ImGui::NewFrame();
  ImGui::EndFrame();
}

// The extra frame lets ImGui see the key up. Without it, a second press of the same key would look
// like one long hold and would not count as new.
void ReleaseAll(int key) {
  ImGuiIO& io = ImGui::GetIO();
  io.AddKeyEvent(ImGuiKey(key), false);
  QueueModifiers(false, false, false);
  EmptyFrame();
}

// A negative command asks that nothing fires at all. Otherwise the chord must fire that command
// and no other, which is how the checks catch a chord leaking onto a second command.
bool Fires(int key, bool ctrl, bool shift, bool alt, std::int32_t command) {
  std::vector<std::int32_t> fired;
  PressChordForTest(key, ctrl, shift, alt, fired);
  return command < 0 ? fired.empty() : fired.size() == 1 && fired[0] == command;
}

// Frames in which the command fired while the chord was held down for kHeldFrames frames.
int HeldFires(int key, bool ctrl, bool shift, bool alt, std::int32_t command) {
  QueueModifiers(ctrl, shift, alt);
  // One key-down event is enough, because ImGui treats the key as held until it receives the
  // release. Time is simulated from DeltaTime, so 56 frames make about 0.93 seconds without any
  // waiting.
  ImGui::GetIO().AddKeyEvent(ImGuiKey(key), true);
  int count = 0;
  for (int i = 0; i < kHeldFrames; ++i) {
    ImGui::NewFrame();
    // Only the given command is counted here; others that fire on the same chord go unnoticed.
    count += Keymap::IsPressed(command) ? 1 : 0;
    ImGui::EndFrame();
  }
  ReleaseAll(key);
  return count;
}

// The alternate slot is not looked at, so a command could pass here with any second chord.
bool ChordIs(std::int32_t command, int key, bool ctrl, bool shift, bool alt) {
  const Chord c = Keymap::GetChord(command, kSlotPrimary);
  return c.key == key && c.ctrl == ctrl && c.shift == shift && c.alt == alt;
}

// The door itself, not WriteOutputFile: the file is the run's own scratch, written over in turn.
bool WriteScratch(const char* text) {
  const WriteOutcome out = WriteWholeFile(ScratchKeys(), text);
  if (!out.ok()) PrintWriteFault(ScratchKeys(), out.fault);
  return out.ok();
}

std::string Text(std::int32_t command) { return Keymap::ChordString(Keymap::GetChord(command, kSlotPrimary), false); }

void RunChecks(Tally& t) {
  const auto table = Keymap::CommandTable();
  t.Check(Keymap::CommandCount() == 62 && table.size() == 62, "one row per Cmd");
  bool order = true;
  // Rows are looked up by command number further down, as in CommandTable()[kCmdCelOnion], which
  // is right only while row i holds command i.
  for (std::size_t i = 0; i < table.size(); ++i) order = order && table[i].number == std::int32_t(i);
  t.Check(order, "row order matches the enum");
  bool ids = true;
  for (std::size_t i = 0; i < table.size(); ++i) {
    ids = ids && table[i].id != nullptr && table[i].id[0] != '\0';
    // Each id is compared with the ones after it. A missing id clears the flag first, so the inner
    // loop does not run with it.
    for (std::size_t j = i + 1; j < table.size() && ids; ++j) ids = std::strcmp(table[i].id, table[j].id) != 0;
  }
  t.Check(ids, "ini ids present and unique");
  bool unique = true;
  // Both slots of the table are walked as one list of twice its length: even numbers are primary
  // chords and odd ones alternates, so 5 is the alternate of row 2.
  for (std::size_t a = 0; a < table.size() * 2; ++a) {
    const Chord ca = a % 2 ? table[a / 2].alternate : table[a / 2].primary;
    for (std::size_t b = a + 1; b < table.size() * 2 && ca.Bound(); ++b) {
      const Chord cb = b % 2 ? table[b / 2].alternate : table[b / 2].primary;
      // Unbound chords are passed over, since several commands may have an empty slot without
      // being in conflict.
      if (cb.Bound() && SameChord(ca, cb)) unique = false;
    }
  }
  t.Check(unique, "no two defaults want the same chord");
  t.Check(Text(kCmdFileSave) == "Ctrl+S", "Save prints as Ctrl+S");
  t.Check(Text(kCmdFileSaveAs) == "Ctrl+Shift+S", "SaveAs prints as Ctrl+Shift+S");
  t.Check(Text(kCmdFilePrefs) == "Ctrl+,", "Preferences prints Comma as a comma");
  t.Check(Text(kCmdFileSave) == KeyLabel(kCmdFileSave), "KeyLabel agrees with the chord");

  // From here each chord is pressed for real in simulated frames. Pairs such as Ctrl+S and bare S
  // show that modifiers must match exactly and not merely include the ones asked for.
  t.Check(Fires(ImGuiKey_S, true, false, false, kCmdFileSave), "Ctrl+S is Save alone");
  t.Check(Fires(ImGuiKey_S, false, false, false, -1), "bare S is nobody's, so Ctrl+S can't leak onto it");
  t.Check(Fires(ImGuiKey_E, true, false, false, kCmdLayerMerge), "Ctrl+E merges down, not the eraser");
  t.Check(Fires(ImGuiKey_E, false, false, false, kCmdToolEraser), "bare E is the eraser alone, not the merge");
  t.Check(Fires(ImGuiKey_M, false, false, false, kCmdToolMarquee), "bare M is the marquee now");
  t.Check(Fires(ImGuiKey_C, false, false, false, kCmdToolCamera), "bare C is the camera it displaced");
  t.Check(Fires(ImGuiKey_C, true, false, false, kCmdEditCopy), "Ctrl+C still copies, and doesn't take the camera");
  t.Check(Fires(ImGuiKey_S, true, true, false, kCmdFileSaveAs), "Ctrl+Shift+S is Save As, and not Save");
  t.Check(Fires(ImGuiKey_A, true, false, false, kCmdSelAll), "Ctrl+A selects all, no tool switch");
  t.Check(Fires(ImGuiKey_X, true, false, false, kCmdEditCut), "Ctrl+X cuts, and doesn't swap colors");
  t.Check(Fires(ImGuiKey_X, false, false, false, kCmdPaintSwap), "bare X swaps colors, and doesn't cut");
  t.Check(Fires(ImGuiKey_I, true, false, false, kCmdSelInvert), "Ctrl+I inverts, not the eyedropper");
  t.Check(Fires(ImGuiKey_Y, true, false, false, kCmdEditRedo), "Ctrl+Y is Redo (primary)");
  // Redo has a chord in each slot, and this press reaches it through the second one.
  t.Check(Fires(ImGuiKey_Z, true, true, false, kCmdEditRedo), "Ctrl+Shift+Z is Redo too (alternate)");
  t.Check(Fires(ImGuiKey_Z, true, false, false, kCmdEditUndo), "Ctrl+Z stays Undo");
  t.Check(Fires(ImGuiKey_S, true, false, true, -1), "Ctrl+Alt+S belongs to nobody");
  t.Check(Fires(ImGuiKey_RightBracket, true, false, false, kCmdLayerMoveUp), "Ctrl+] moves the layer up");
  t.Check(Fires(ImGuiKey_RightBracket, false, false, true, kCmdLayerSelUp), "Alt+] only walks the cursor up");
  t.Check(Fires(ImGuiKey_LeftBracket, true, false, false, kCmdLayerMoveDown), "Ctrl+[ moves the layer down");
  t.Check(Fires(ImGuiKey_LeftBracket, false, false, true, kCmdLayerSelDown), "Alt+[ only walks the cursor down");
  t.Check(Fires(ImGuiKey_RightBracket, false, false, false, kCmdPaintBigger), "bare ] is still the brush alone");
  t.Check(Fires(ImGuiKey_N, true, true, false, kCmdLayerNew), "Ctrl+Shift+N is New Layer");
  t.Check(Fires(ImGuiKey_N, true, false, false, kCmdFileNew), "Ctrl+N is still New Project");
  t.Check(Fires(ImGuiKey_J, true, false, false, kCmdLayerDup), "Ctrl+J duplicates the layer");
  t.Check(Fires(ImGuiKey_E, true, false, false, kCmdLayerMerge), "Ctrl+E merges down");
  t.Check(Fires(ImGuiKey_H, true, true, false, kCmdLayerVisible), "Ctrl+Shift+H toggles the eye");
  // Both slots are tested, because an alternate chord alone would be enough to trigger the
  // command.
  t.Check(!Keymap::GetChord(kCmdLayerDelete, 0).Bound() && !Keymap::GetChord(kCmdLayerDelete, 1).Bound(),
          "Delete Layer ships with no key");
  t.Check(!Keymap::GetChord(kCmdLayerLock, 0).Bound() && !Keymap::GetChord(kCmdLayerLock, 1).Bound(),
          "Toggle Lock ships with no key");
  t.Check(Text(kCmdLayerSelUp) == "Alt+]", "Alt prints, and the bracket prints as one");

  // Stepping commands should repeat while the key is held, so more than one firing is wanted; the
  // exact number depends on ImGui's repeat timing. A toggle must fire once, or a long press would
  // flip it back and forth.
  t.Check(HeldFires(ImGuiKey_RightArrow, false, false, false, kCmdPlayNext) > 1, "holding Right keeps stepping frames");
  t.Check(HeldFires(ImGuiKey_Space, false, false, false, kCmdPlayToggle) == 1, "holding Space toggles play once");
  t.Check(HeldFires(ImGuiKey_RightBracket, false, false, true, kCmdLayerSelUp) > 1,
          "holding Alt+] keeps walking up the stack");

  // Each condition is switched back on after its checks, because the keymap keeps it and later
  // presses expect the full set of commands.
  Keymap::SetConditionEnabled(kConditionLinework, false);
  t.Check(!Keymap::IsCommandEnabled(kCmdToolNode), "linework off: the node tool is unavailable");
  t.Check(Fires(ImGuiKey_A, false, false, false, -1), "linework off: bare A belongs to nobody");
  Keymap::SetConditionEnabled(kConditionLinework, true);
  t.Check(Fires(ImGuiKey_A, false, false, false, kCmdToolNode), "linework on: bare A is the node tool");
  Keymap::SetConditionEnabled(kConditionGenerate, false);
  t.Check(!Keymap::IsCommandEnabled(kCmdCelGenerate), "parked seam off: Generate is unavailable");
  t.Check(Fires(ImGuiKey_G, false, false, false, -1), "parked seam off: bare G belongs to nobody");
  Keymap::SetConditionEnabled(kConditionGenerate, true);

  Keymap::SetSuspended(true);
  t.Check(Keymap::IsSuspended(), "capture flag reads back");
  t.Check(Fires(ImGuiKey_S, true, false, false, -1), "capturing: Ctrl+S binds instead of saving");
  // Suspension has to end here, or no later chord in this run would fire.
  Keymap::SetSuspended(false);
  t.Check(Fires(ImGuiKey_S, true, false, false, kCmdFileSave), "capture over: Ctrl+S saves again");

  // The second field is Ctrl, so this is the chord Save holds by default.
  const Chord ctrlS{ImGuiKey_S, 1, 0, 0, 0};
  // A chord has one owner: giving it to the brush takes it from Save, and the returned number says
  // who lost it.
  t.Check(Keymap::SetChord(kCmdToolBrush, kSlotPrimary, ctrlS) == kCmdFileSave, "binding a taken chord names who lost it");
  t.Check(!Keymap::GetChord(kCmdFileSave, kSlotPrimary).Bound(), "the loser really is unbound");
  t.Check(Fires(ImGuiKey_S, true, false, false, kCmdToolBrush), "Ctrl+S now reaches the brush alone");
  // The defaults come back here so that the next group does not start with Save unbound.
  Keymap::ResetAll();

  // The backup must be taken before the rebind, as Restore returns to the state held at this
  // moment.
  Keymap::Snapshot();
  static_cast<void>(Keymap::SetChord(kCmdFileSave, kSlotPrimary, Chord{ImGuiKey_F9, 0, 0, 0, 0}));
  t.Check(ChordIs(kCmdFileSave, ImGuiKey_F9, false, false, false), "rebind took");
  Keymap::Restore();
  t.Check(ChordIs(kCmdFileSave, ImGuiKey_S, true, false, false), "restore puts the backup back");
  static_cast<void>(Keymap::SetChord(kCmdCelOnion, kSlotPrimary, Chord{ImGuiKey_F10, 0, 0, 0, 0}));
  Keymap::ResetCommand(kCmdCelOnion);
  t.Check(SameChord(Keymap::GetChord(kCmdCelOnion, kSlotPrimary), Keymap::CommandTable()[kCmdCelOnion].primary),
          "resetting one row restores its default");

  Keymap::ResetAll();
  // One command gains a chord and another loses its own, so the file has to carry both a binding
  // and an unbinding.
  static_cast<void>(Keymap::SetChord(kCmdCelOnion, kSlotPrimary, Chord{ImGuiKey_F10, 1, 0, 0, 0}));
  static_cast<void>(Keymap::SetChord(kCmdFileSave, kSlotPrimary, Chord{}));
  Keymap::SaveTo(ScratchKeys().c_str());
  // The reset wipes both changes from memory. Whatever differs from the defaults after loading
  // must therefore have come from the file.
  Keymap::ResetAll();
  t.Check(ChordIs(kCmdFileSave, ImGuiKey_S, true, false, false), "reset undid the unbind");
  Keymap::LoadFrom(ScratchKeys().c_str());
  t.Check(ChordIs(kCmdCelOnion, ImGuiKey_F10, true, false, false), "a rebind survives the round trip");
  t.Check(!Keymap::GetChord(kCmdFileSave, kSlotPrimary).Bound(), "an unbind beats the default");

  Keymap::ResetAll();
  // The first line names an unknown command, the second an unknown key, and the third is good.
  // Loading must get past the first two and still apply the third.
  const bool wrote = WriteScratch("[keys]\ncel.teleport=Ctrl+F8\ncel.onion=Ctrl+Frobnicate\nfile.save=Ctrl+F9\n");
  Keymap::LoadFrom(ScratchKeys().c_str());
  t.Check(wrote && ChordIs(kCmdFileSave, ImGuiKey_F9, true, false, false), "a good line still applies around bad ones");
  // The command ends up unbound: it neither keeps its default nor falls back to Ctrl with no key.
  t.Check(wrote && !Keymap::GetChord(kCmdCelOnion, kSlotPrimary).Bound(), "an unknown key name drops the whole chord");
  Keymap::ResetAll();
  // Ctrl+E belongs to Merge Down by default, so this file creates a clash between a saved line and
  // a built-in chord. The saved line is expected to win.
  const bool wrote2 = WriteScratch("[keys]\ncel.onion=Ctrl+E\n");
  Keymap::LoadFrom(ScratchKeys().c_str());
  t.Check(wrote2 && ChordIs(kCmdCelOnion, ImGuiKey_E, true, false, false), "the artist's line keeps the chord");
  t.Check(wrote2 && !Keymap::GetChord(kCmdLayerMerge, kSlotPrimary).Bound(),
          "the newer default goes quiet rather than double-firing");
  t.Check(Fires(ImGuiKey_E, true, false, false, kCmdCelOnion), "so Ctrl+E reaches exactly one command");
}

}  // namespace

// Reports which commands one press fires, in ascending command number. Earlier contents of fired
// are dropped, and the chord is released before returning, so calls can follow each other without
// affecting one another.
void PressChordForTest(int key, bool ctrl, bool shift, bool alt, std::vector<std::int32_t>& fired) {
  fired.clear();
  QueueModifiers(ctrl, shift, alt);
  ImGui::GetIO().AddKeyEvent(ImGuiKey(key), true);
  ImGui::NewFrame();
  // The whole table is asked within a single frame, because a press counts as new only in the
  // frame that takes it in.
  for (std::int32_t c = 0; c < Keymap::CommandCount(); ++c)
    if (Keymap::IsPressed(c)) fired.push_back(c);
  ImGui::EndFrame();
  ReleaseAll(key);
}

int RunKeymapSelfTest() {
  std::printf("keymap:\n");
  // The library this program was compiled against, whatever its version string says.
  if (!IMGUI_CHECKVERSION()) {
    std::printf("keymap - 1 FAILED.\n");
    return 1;
  }
  // The caller's context is remembered so that it can be made current again at the end. The checks
  // run in their own context and leave the caller's input state alone.
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGuiContext* context = ImGui::CreateContext();
  // CreateContext keeps an existing context current, so the new one has to be selected by hand.
  ImGui::SetCurrentContext(context);
  ImGuiIO& io = ImGui::GetIO();
  // No platform backend fills these in. NewFrame needs a valid display size, and the fixed time
  // step makes the hold checks repeatable.
  io.DisplaySize = ImVec2(640, 480);
  io.DeltaTime = 1.0f / 60.0f;
  // Null names keep ImGui from reading or writing its own settings and log files in the current
  // folder.
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  io.ConfigInputTrickleEventQueue = false;  // a modifier and its key land in the same frame
  // Nothing is drawn in this run. The flag tells ImGui that textures are handled, so NewFrame does
  // not insist on a font atlas built beforehand.
  io.BackendFlags |= ImGuiBackendFlags_RendererHasTextures;
  io.Fonts->AddFontDefault();
  // The keymap is shared by the whole program and not tied to an ImGui context, so it is set to
  // defaults before the checks and again after them.
  Keymap::ResetAll();

  // The folder lives as long as this object, so it must stay in scope until RunChecks has finished
  // with the file.
  const ScratchFolder scratch("velmo_keymaptest");
  ScratchKeys() = scratch.File("keymaptest.ini");
  Tally t;
  RunChecks(t);

  ScratchKeys().clear();
  Keymap::ResetAll();
  // Destroying the current context leaves none selected, so the previous one is put back
  // afterwards. It may be null when the program had none.
  ImGui::DestroyContext(context);
  ImGui::SetCurrentContext(previous);
  if (t.failures > 0) std::printf("keymap - %d FAILED.\n", t.failures);
  else std::printf("keymap - all checks pass.\n");
  std::fflush(stdout);
  return t.failures > 0 ? 1 : 0;
}

}  // namespace velmo::harness
#endif  // VELMO_GUI
