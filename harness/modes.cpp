/*
 * Holds the table that ties each console switch to the function it runs, and answers from that
 * same table which options this build accepts. Main walks the rows through Modes(), while the
 * command line parser and the help text are handed OptionAvailable, so a new row reaches all three
 * at once. The small lambdas fit functions of differing parameters to the one ModeFn shape,
 * picking the folder, path or flag they need out of the parsed CommandLine. What a row's function
 * returns becomes the result of Main.
 */
#include "harness/modes.h"

#include <cstdio>
#include <cstring>

#include "app/product.h"
#include "app/seed_mode.h"
#include "editor/doctor_file.h"
#include "harness/alpha_lock_test.h"
#include "harness/autosave_test.h"
#include "harness/blend_test.h"
#include "harness/canvas_test.h"
#include "harness/clip_mask_test.h"
#include "harness/clip_test.h"
#include "harness/color_index_tests.h"
#include "harness/cow_test.h"
#include "harness/export_test.h"
#include "harness/fill_test.h"
#include "harness/golden_strokes.h"
#include "harness/headless_demo.h"
#include "harness/keymap_test.h"
#include "harness/layer_ops_test.h"
#include "harness/linework_test.h"
#include "harness/mix_test.h"
#include "harness/mp3_test.h"
#include "harness/plugin_test.h"
#include "harness/project_files.h"
#include "harness/retime_test.h"
#include "harness/roundtrip_test.h"
#include "harness/sel_test.h"
#include "harness/struct_test.h"
#include "harness/touch_test.h"
#include "harness/trace_test.h"
#include "harness/tween_test.h"
#include "harness/vbrush_test.h"

namespace velmo {
namespace {

// Passing OptionAvailable lets the usage text be built against this build's own options. The text
// goes out through fputs, so a percent sign in it would print as it stands and not be read as a
// format.
int RunHelp(const CommandLine&) {
  std::fputs(UsageText(OptionAvailable).c_str(), stdout);
  return 0;
}

// The build id is passed as an argument to a fixed format for the same reason, and the temporary
// string lives until printf has returned.
int RunVersion(const CommandLine&) {
  std::printf("%s\n", BuildId().c_str());
  return 0;
}

// One row per mode in dispatch order.
const Mode kModes[] = {
    {"--help", "-h", RunHelp},
    {"--version", nullptr, RunVersion},
    {"--selftest", "--selftest-record", [](const CommandLine& cl) { return harness::RunSelfTest(cl.selftestRecord); }},
    {"--structtest", nullptr, [](const CommandLine&) { return harness::RunStructTest(); }},
    {"--canvastest", nullptr, [](const CommandLine&) { return harness::RunCanvasTest(); }},
    {"--autosavetest", nullptr, [](const CommandLine&) { return harness::RunAutosaveTest(); }},
    {"--tracetest", nullptr, [](const CommandLine&) { return harness::RunTraceTest(); }},
    {"--filltest", nullptr, [](const CommandLine&) { return harness::RunFillTest(); }},
    {"--seltest", nullptr, [](const CommandLine&) { return harness::RunSelTest(); }},
    {"--vbrushtest", nullptr, [](const CommandLine&) { return harness::RunVbrushTest(); }},
    {"--indextest", nullptr, [](const CommandLine&) { return harness::RunIndexTest(); }},
    {"--recolortest", nullptr, [](const CommandLine&) { return harness::RunRecolorTest(); }},
    {"--fxindextest", nullptr, [](const CommandLine&) { return harness::RunFxIndexTest(); }},
    {"--alphalocktest", nullptr, [](const CommandLine&) { return harness::RunAlphaLockTest(); }},
    {"--blendtest", nullptr, [](const CommandLine&) { return harness::RunBlendTest(); }},
    {"--clipmasktest", nullptr, [](const CommandLine&) { return harness::RunClipMaskTest(); }},
    {"--layeropstest", nullptr, [](const CommandLine&) { return harness::RunLayerOpsTest(); }},
    {"--touchtest", nullptr, [](const CommandLine&) { return harness::RunTouchTest(); }},
    {"--penlinktest", nullptr, [](const CommandLine&) { return harness::RunPenLinkTest(); }},
    {"--penlinkexport", nullptr, [](const CommandLine& cl) { return harness::RunPenLinkExportTest(cl.exportFolder); }},
    {"--recolorexport", nullptr, [](const CommandLine& cl) { return harness::RunRecolorExportTest(cl.exportFolder); }},
    {"--palettefile", nullptr, [](const CommandLine& cl) { return harness::RunPaletteFileTest(cl.exportFolder); }},
    {"--mixtest", nullptr, [](const CommandLine&) { return harness::RunMixTest(); }},
    {"--mp3test", nullptr, [](const CommandLine& c) { return harness::RunMp3Test(c.mp3Out); }},
    {"--pentest", nullptr, [](const CommandLine& cl) { return harness::RunPenTest(cl.pentestOut); }},
    {"--cowtest", nullptr, [](const CommandLine&) { return harness::RunCowTest(); }},
    {"--lineworktest", nullptr, [](const CommandLine&) { return harness::RunLineworkTest(); }},
    {"--tweentest", nullptr, [](const CommandLine&) { return harness::RunTweenTest(); }},
    {"--cliptest", nullptr, [](const CommandLine&) { return harness::RunClipTest(); }},
    {"--retimetest", nullptr, [](const CommandLine&) { return harness::RunRetimeTest(); }},
    {"--roundtrip", nullptr, [](const CommandLine& cl) { return harness::RunRoundTripTest(cl.roundtripPath); }},
    {"--pack", nullptr, [](const CommandLine& cl) { return RunPackCommand(cl.packFolder, cl.packOut); }},
    {"--seed", nullptr, [](const CommandLine&) { return RunSeed(); }},
    {"--plugin-test", nullptr, [](const CommandLine& cl) { return harness::RunPluginTest(cl.pluginFolder); }},
    {"--ai-test", nullptr, [](const CommandLine&) { return harness::RunAiTest(); }},
    {"--export", nullptr, [](const CommandLine& cl) { return harness::RunExportTest(cl.exportFolder); }},
#if VELMO_GUI
    {"--keymaptest", nullptr, [](const CommandLine&) { return harness::RunKeymapSelfTest(); }},
#else
    {"--keymaptest", nullptr, nullptr},  // the keymap needs the interface library
#endif
    {"--doctor", nullptr, [](const CommandLine&) { return WriteDoctorFile(); }},
    {"--headless", nullptr, [](const CommandLine&) { return harness::RunHeadlessDemo(); }},
};

// The null test has to come first, because comparing a string_view with a null pointer is
// undefined and rows without a second switch hold null there. The match is exact and includes the
// dashes: "--mix" does not find "--mixtest".
bool Same(const char* a, std::string_view b) { return a != nullptr && b == a; }

}  // namespace

// The span takes its length from the array, so added rows need no count to be updated, and it
// stays valid for the whole run because the array is static.
std::span<const Mode> Modes() { return kModes; }

// Main hands this function to the parser, and RunHelp hands it to the usage text, so both go by
// one answer.
bool OptionAvailable(std::string_view name) {
  // These options belong to the editor and have no row in the table, so they are named by hand.
  // Another option of that kind has to be added here too, or the loop below finds no match and it
  // counts as unavailable.
  if (name == "--screenshot" || name == "--size" || name == "--demo" || name == "--bridge") return true;
  // The first row that matches settles the answer, even when that answer is no: without the
  // interface library "--keymaptest" is found, but its null run makes the result false. A second
  // switch counts like the first, so "-h" is available through the "--help" row.
  for (const Mode& m : kModes)
    if (Same(m.flag, name) || Same(m.altFlag, name)) return m.run != nullptr;
  return false;
}

}  // namespace velmo
