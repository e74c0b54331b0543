#include "app/bridge_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/bug_report.h"
#include "editor/file_jobs.h"
#include "io/json.h"
#include "io/zip_reader.h"
#include "io/png_io.h"
#include "model/cut.h"
#include "tests/app/fake_renderer.h"
#include "tests/editor/refused_imports.h"
#include "tests/io/gif_builder.h"
#include "editor/floating_pixels.h"
#include "tests/io/scratch_dir.h"
#include "tests/io/temporary_fault.h"
#include "tests/io/unwritable_place.h"
#include "platform/paths.h"

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace velmo {
namespace {

struct Fixture {
  std::unique_ptr<AppState> app = std::make_unique<AppState>();
  HandQueue hand;
  BridgeContext ctx;
  Fixture() {
    Document doc(64, 48);
    doc.AddLayer("line");
    doc.AddCut("01", 10, 0);
    doc.RecountFrames();
    app->editor.AdoptDoc(std::move(doc));
    ctx.app = app.get();
    ctx.hand = &hand;
    ctx.keyLookup = [](const std::string& name) -> std::int32_t {
      if (name == "z" || name == "Z") return 600;
      if (name == "LeftShift") return 528;
      if (name == "enter" || name == "Enter") return 525;
      return -1;
    };
  }
  std::string operator()(const std::string& request) { return HandleBridgeCommand(ctx, request); }
};

struct RequestReply {
  const char* request;
  const char* reply;
};

// Every command with good, missing and bad arguments, and its exact reply.
constexpr RequestReply kReplies[] = {
    {"ping", "ok\n"},
    {"", "error: unknown command '' (try help)\n"},
    {"pong", "error: unknown command 'pong' (try help)\n"},
    {"PING", "error: unknown command 'PING' (try help)\n"},
    {"import", "error: import wants a kind and a path (try help)\n"},
    {"import audio", "error: import wants a kind and a path (try help)\n"},
    {"import sound a.wav", "error: no import kind called 'sound'\n"},
    {"import audio a.wav", "error: could not import audio a.wav: the file isn't there\n"},
    {"open", "error: open wants a project path\n"},
    {"open walk.velmo", "queued - open walk.velmo\n"},
    {"shot 'a b", "error: the path that begins with ' has no closing '\n"},
    {"shot", "error: could not read the backbuffer\n"},
    {"set", "error: set wants a key and a value (try help)\n"},
    {"set frame", "error: set wants a key and a value (try help)\n"},
    {"set frame 9", "ok\n"},
    {"set frame 10", "error: frame out of range\n"},
    {"set frame -1", "error: frame out of range\n"},
    {"set frame x", "error: set frame wants a whole number, and 'x' is not one\n"},
    {"set tool lasso", "ok\n"},
    {"set tool pencil", "error: no tool called 'pencil'\n"},
    {"set playing 1", "ok\n"},
    {"set loop off", "ok\n"},
    {"set loop scene", "ok\n"},
    {"set loop custom 2 5", "ok\n"},
    {"set loop custom 2 10", "error: custom wants two frames, 0..9\n"},
    {"set loop sometimes", "error: loop is off, cut, scene or custom <a> <b>\n"},
    {"set zoom 2", "ok\n"},
    {"set zoom 0.01", "ok\n"},
    {"set zoom 64", "ok\n"},
    {"set fit 1", "ok\n"},
    {"set tlfold 1", "error: no key called 'tlfold' (try help)\n"},
    {"rects", "error: no layout yet\n"},
    {"front", "error: no window handle\n"},
    {"hand", "queued 0\n"},
    {"hand clear", "ok\n"},
    {"hand ;;", "error: nothing to do\n"},
    {"hand m 1", "error: bad step 'm 1'\n"},
    {"hand d x", "error: no mouse button called 'x'\n"},
    {"hand s 1.5", "error: s wants a notch count from -10000 to 10000, + up / - down\n"},
    {"hand w 0", "error: w wants a frame count from 1 to 216000\n"},
    {"hand k hyper+z", "error: no modifier called 'hyper'\n"},
    {"hand k ctrl+nokey", "error: no key called 'nokey' (try help)\n"},
    {"hand m 10 20; d; u r; s -2; w 3; k ctrl+z; t hi there", "queued 8\n"},
    {"pong now", "error: unknown command 'pong' (try help)\n"},
    {"import image a.png", "error: could not import image a.png: the file isn't there\n"},
    {"import seq frames", "error: could not import sequence frames: the folder frames isn't there\n"},
    {"import gif a.gif", "error: could not import gif a.gif: the file isn't there\n"},
    {"import video a.mp4", "error: could not import video a.mp4: the file isn't there\n"},
    {"shot a 1 2 3", "error: shot takes a path, or a path and x y w h\n"},
    {"shot 'a' 1 2 3", "error: shot takes a path, or a path and x y w h\n"},
    {"shot \"a\"b", "error: a blank goes between the closing \" and what follows it\n"},
    {"open \"a b.velmo", "error: the path that begins with \" has no closing \"\n"},
    {"open 'a.velmo' now", "error: open takes one path, and 'now' follows its closing quote\n"},
    {"import image 'a.png' 2", "error: import takes one path, and '2' follows its closing quote\n"},
    {"set frame 0", "ok\n"},
    {"set frame 3.5", "error: set frame wants a whole number, and '3.5' is not one\n"},
    {"set tool node", "ok\n"},
    {"set tool Brush", "error: no tool called 'Brush'\n"},
    {"set playing 0", "ok\n"},
    {"set loop cut", "ok\n"},
    {"set loop custom 2", "error: custom wants two frames, 0..9\n"},
    {"set loop custom -1 3", "error: custom wants two frames, 0..9\n"},
    {"set loop custom a b", "error: custom wants two frames, 0..9\n"},
    {"set zoom 0.011", "ok\n"},
    {"set zoom 63.9", "ok\n"},
    {"set zoom big", "error: zoom wants 0.01 .. 64\n"},
    {"set fit 0", "ok\n"},
    {"hand u m", "queued 1\n"},
    {"hand d left", "error: no mouse button called 'left'\n"},
    {"hand s +2", "queued 1\n"},
    {"hand s", "error: s wants a notch count from -10000 to 10000, + up / - down\n"},
    {"hand w", "error: w wants a frame count from 1 to 216000\n"},
    {"hand k z", "queued 2\n"},
    {"hand kd shift+enter; ku shift+enter", "queued 2\n"},
    {"hand kd shift; m 1 2; ku shift", "queued 3\n"},  // a modifier held on its own
    {"hand kd hyper", "error: no key called 'hyper' (try help)\n"},
    {"hand k", "error: bad step 'k'\n"},
    {"hand m 1 2 3", "error: bad step 'm 1 2 3'\n"},
    // Numbers past what a step may carry are refused, never wrapped.
    {"hand w 216000", "queued 1\n"},
    {"hand w 216001", "error: w wants a frame count from 1 to 216000\n"},
    {"hand w 2147483648; d", "error: w wants a frame count from 1 to 216000\n"},
    {"hand s -10000", "queued 1\n"},
    {"hand s 4294967295", "error: s wants a notch count from -10000 to 10000, + up / - down\n"},
};

TEST(BridgeCommands, EveryCommandAnswersItsExactReply) {
  for (const RequestReply& c : kReplies) {
    Fixture f;
    EXPECT_EQ(f(c.request), c.reply) << "request: " << c.request;
  }
}

// A command is read after the frame's drawing and actions, and the wake that brought it may have
// begun no frame of its own (it was read in a frame some other event began): whatever it set or
// queued (hand steps, a request, an open) would wait unserved while the loop rests. Every command,
// taken or refused, makes the next frame due.
TEST(BridgeCommands, EveryCommandMakesTheNextFrameDue) {
  for (const RequestReply& c : kReplies) {
    Fixture f;
    ASSERT_EQ(f.app->frameWishes.seconds, kNoFrameWish);
    static_cast<void>(f(c.request));  // its reply is checked above; here only what follows it
    EXPECT_EQ(f.app->frameWishes.seconds, 0.0) << "request: " << c.request;
  }
}

// Each number `set` takes is refused outside the range its message names, and the ends of that
// range are taken; a value that is no number at all is told as such, never as out of range.
TEST(BridgeCommands, SetKeepsToTheRangesItsMessagesName) {
  constexpr const char* kZoom = "error: zoom wants 0.01 .. 64\n";
  constexpr const char* kFit = "error: fit wants 0 or 1\n";
  constexpr const char* kPlaying = "error: playing wants 0 or 1\n";
  constexpr const char* kRange = "error: frame out of range\n";
  struct Case {
    const char* request;
    const char* reply;
    float zoom;  // the view's zoom after it, 0 when unchanged
  };
  const Case cases[] = {
      {"set zoom 0.01", "ok\n", 0.01f},
      {"set zoom 64", "ok\n", 64.0f},
      {"set zoom 1", "ok\n", 1.0f},
      {"set zoom 0.0099", kZoom, 0.0f},
      {"set zoom 64.01", kZoom, 0.0f},
      {"set zoom 0", kZoom, 0.0f},
      {"set zoom -2", kZoom, 0.0f},
      {"set zoom nan", kZoom, 0.0f},
      {"set zoom inf", kZoom, 0.0f},
      {"set zoom 1e40", kZoom, 0.0f},
      {"set zoom 2x", kZoom, 0.0f},
      {"set fit 0", "ok\n", 0.0f},
      {"set fit 1", "ok\n", 0.0f},
      {"set fit nan", kFit, 0.0f},
      {"set fit 0.5", kFit, 0.0f},
      {"set fit 2", kFit, 0.0f},
      {"set fit -inf", kFit, 0.0f},
      {"set playing 0", "ok\n", 0.0f},
      {"set playing 1", "ok\n", 0.0f},
      {"set playing 2", kPlaying, 0.0f},
      {"set playing nan", kPlaying, 0.0f},
      {"set frame 0", "ok\n", 0.0f},
      {"set frame 9", "ok\n", 0.0f},
      {"set frame 10", kRange, 0.0f},
      {"set frame -1", kRange, 0.0f},
      {"set frame 99999999999999999999", kRange, 0.0f},
      {"set frame nan", "error: set frame wants a whole number, and 'nan' is not one\n", 0.0f},
      {"set frame inf", "error: set frame wants a whole number, and 'inf' is not one\n", 0.0f},
      {"set frame 1.0", "error: set frame wants a whole number, and '1.0' is not one\n", 0.0f},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.app->View().zoom = 0.5f;
    f.app->requests.view.viewManual = false;
    EXPECT_EQ(f(c.request), c.reply) << "request: " << c.request;
    EXPECT_FLOAT_EQ(f.app->View().zoom, c.zoom > 0.0f ? c.zoom : 0.5f) << "request: " << c.request;
    // A zoom taken and "set fit 0" leave the fitted view; nothing refused does.
    EXPECT_EQ(f.app->requests.view.viewManual, c.zoom > 0.0f || std::string(c.request) == "set fit 0")
        << "request: " << c.request;
  }
}

TEST(BridgeCommands, SetChangesWhatItNames) {
  Fixture f;
  f.app->requests.playback.playing = true;
  ASSERT_EQ(f("set frame 7"), "ok\n");
  EXPECT_EQ(f.app->editor.playhead, 7);
  EXPECT_FALSE(f.app->requests.playback.playing);
  ASSERT_EQ(f("set tool eyedrop"), "ok\n");
  EXPECT_EQ(f.app->requests.tool.activeTool, Tool::kEyedrop);
  EXPECT_EQ(f.app->requests.tool.previousTool, Tool::kBrush);
  ASSERT_EQ(f("set zoom 2.5"), "ok\n");
  EXPECT_FLOAT_EQ(f.app->View().zoom, 2.5f);
  EXPECT_TRUE(f.app->requests.view.viewManual);
  ASSERT_EQ(f("set loop custom 6 3"), "ok\n");
  EXPECT_EQ(f.app->requests.playback.loopStart, 3);
  EXPECT_EQ(f.app->requests.playback.loopEnd, 6);
  EXPECT_NE(f("state").find("\"loop\": \"custom 3 6\""), std::string::npos);
}

TEST(BridgeCommands, AHandRequestWithOneBadStepQueuesNothing) {
  Fixture f;
  ASSERT_EQ(f("hand m 1 2; d"), "queued 2\n");
  EXPECT_EQ(f("hand m 3 4; bogus; u"), "error: bad step 'bogus'\n");
  EXPECT_EQ(f.hand.steps.size(), 2u);
  // Played steps are dropped when new ones arrive.
  f.hand.cursor = 2;
  EXPECT_EQ(f("hand"), "queued 0\n");
  EXPECT_EQ(f("hand u"), "queued 1\n");
  EXPECT_EQ(f.hand.cursor, 0u);
}

// A move is a screen pixel: nothing non-finite, nothing so far off the window that a drag
// would throw a camera key or the view out to where a saved film no longer loads as it was.
TEST(BridgeCommands, AHandMoveMustBeFiniteAndNearTheWindow) {
  constexpr const char* kOutOfReach = "error: m wants a screen pixel from -4096 -4096 to 5376 4896\n";
  const RequestReply cases[] = {
      {"hand m inf -inf", kOutOfReach},
      {"hand m nan nan", kOutOfReach},
      {"hand m 0 -nan", kOutOfReach},
      {"hand m 1e30 0", kOutOfReach},
      {"hand m 0 -1e30", kOutOfReach},
      {"hand m 1e39 0", kOutOfReach},  // past a float: read as infinity
      {"hand m -4097 0", kOutOfReach},
      {"hand m 0 4897", kOutOfReach},
      {"hand m 5376.5 0", kOutOfReach},
      {"hand m -4096 -4096", "queued 1\n"},
      {"hand m 5376 4896", "queued 1\n"},
      {"hand m -20 810.5", "queued 1\n"},  // a drag off the window's edge and back is fine
  };
  for (const RequestReply& c : cases) {
    Fixture f;
    f.ctx.windowWidth = 1280;
    f.ctx.windowHeight = 800;
    EXPECT_EQ(f(c.request), c.reply) << "request: " << c.request;
  }
  // One bad move refuses the whole request; without a window the reach is around the origin.
  Fixture f;
  f.ctx.windowWidth = 1280;
  f.ctx.windowHeight = 800;
  ASSERT_EQ(f("hand m 500 400; d"), "queued 2\n");
  EXPECT_EQ(f("hand m 600 400; m 99999999 99999999; u"), kOutOfReach);
  EXPECT_EQ(f.hand.steps.size(), 2u);
  Fixture unknown;
  EXPECT_EQ(unknown("hand m 4097 0"), "error: m wants a screen pixel from -4096 -4096 to 4096 4096\n");
  EXPECT_EQ(unknown("hand m 4096 0"), "queued 1\n");
}

TEST(BridgeCommands, TheTextStepKeepsItsBlanksAndAKeyTapIsDownThenUp) {
  Fixture f;
  ASSERT_EQ(f("hand t  two  words ; k ctrl+Z"), "queued 3\n");
  EXPECT_EQ(f.hand.steps[0].text, " two  words ");
  EXPECT_EQ(f.hand.steps[1].kind, HandStepKind::kKeyDown);
  EXPECT_TRUE(f.hand.steps[1].ctrl);
  EXPECT_EQ(f.hand.steps[2].kind, HandStepKind::kKeyUp);
  EXPECT_EQ(f.hand.steps[2].key, 600);
}

TEST(BridgeCommands, TheHandQueueIsBoundedAndARequestPastItIsRefusedWhole) {
  Fixture f;
  std::string waits = "hand";
  for (int i = 0; i < 4000; ++i) waits += " w 1;";
  ASSERT_EQ(f(waits), "queued 4000\n");
  ASSERT_EQ(f(waits), "queued 8000\n");
  EXPECT_EQ(f(waits), "error: the hand has 8000 steps waiting - wait for them or clear\n");
  EXPECT_EQ(f.hand.Waiting(), 8000u);
  EXPECT_EQ(f("hand u"), "queued 8001\n");
}

TEST(BridgeCommands, AnImportWaitsForOneStillWaitingInsteadOfTakingItsPath) {
  Fixture f;
  f.app->requests.imports.importAudioRequested = true;  // the menu's, its dialog still to come
  f.app->requests.imports.importPath = "/tmp/a.wav";
  EXPECT_EQ(f("import image /tmp/b.png"), "error: an import is still waiting - ask again once it has run\n");
  EXPECT_FALSE(f.app->requests.imports.importImageRequested);
  EXPECT_EQ(f.app->requests.imports.importPath, "/tmp/a.wav");
  EXPECT_EQ(f.app->requests.imports.lastImport.ended, 0u);
}

TEST(BridgeCommands, StateStaysValidJsonWhateverALessonIsCalled) {
  Fixture f;
  const std::string name = "Say \"hi\" \\ now\t\x01" + std::string(600, 'x');
  f.app->requests.lesson.lessonName = name;
  JsonValue state;
  std::string error;
  ASSERT_TRUE(JsonValue::Parse(f("state"), state, &error)) << error;
  EXPECT_EQ(state.Get("tutorial").Get("lesson").AsString(), name);
}

// A script reads the state a line at a time: every field is one line, whatever its text holds.
TEST(BridgeCommands, StateIsOneLinePerField) {
  Fixture f;
  f.app->requests.lesson.lessonName = "Line\nbreak";
  f.ctx.chromeState = [] { return std::string("\"timelineFold\": true"); };
  const std::string s = f("state");
  std::vector<std::string> keys;
  std::size_t at = 0;
  while (at < s.size()) {
    const std::size_t end = s.find('\n', at);
    ASSERT_NE(end, std::string::npos);
    const std::string line = s.substr(at, end - at);
    at = end + 1;
    if (line == "{" || line == "}") continue;
    ASSERT_EQ(line.rfind("  \"", 0), 0u) << "a line that is no field: " << line;
    keys.push_back(line.substr(3, line.find('"', 3) - 3));
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"doc", "playhead", "shell", "chrome", "hole", "window", "sheetSel",
                                            "selectionBox", "clip",
                                            "history", "film", "palette", "sequenceImport", "lastImport", "float",
                                            "textBox", "export", "tutorial", "brush",
                                            "camera", "audio",
                                            "memory", "plugins"}));
}

TEST(BridgeCommands, QuitConfirmsWithoutAskingAndIsRemembered) {
  Fixture f;
  f.app->requests.document.unsavedChanges = 1;
  EXPECT_EQ(f("quit"), "ok\n");
  EXPECT_TRUE(f.app->requests.file.quitConfirmed);
  EXPECT_TRUE(f.ctx.quitRequested);
}

TEST(BridgeCommands, StateIsOneJsonObjectWithTheFilm) {
  Fixture f;
  const std::string s = f("state");
  EXPECT_EQ(s.rfind("{\n", 0), 0u);
  EXPECT_NE(s.find("\"doc\": { \"w\": 64, \"h\": 48, \"frames\": 10, \"cuts\": 1, \"layers\": 1 },"), std::string::npos);
  EXPECT_NE(s.find("\"tool\": \"brush\""), std::string::npos);
  EXPECT_EQ(s.substr(s.size() - 5), " ]\n}\n");
}

TEST(BridgeCommands, RectsComeFromTheChromeInOrder) {
  Fixture f;
  f.ctx.chromeRects = [](BridgeChromeRects& r) {
    for (int i = 0; i < 8; ++i) r.rects[i] = FloatRect{float(i), 0.0f, 10.0f, 5.0f};
    return true;
  };
  const std::string s = f("rects");
  EXPECT_EQ(s.rfind("{\n  \"menu\": { \"x\": 0, \"y\": 0, \"w\": 10, \"h\": 5 },\n", 0), 0u);
  EXPECT_NE(s.find("  \"hole\": { \"x\": 7, \"y\": 0, \"w\": 10, \"h\": 5 }\n}\n"), std::string::npos);
  EXPECT_EQ(s.find("dialog"), std::string::npos) << "no dialog shows";
}

TEST(BridgeCommands, RectsNameTheFrameOfTheDialogInFront) {
  Fixture f;
  f.ctx.chromeRects = [](BridgeChromeRects& r) {
    for (int i = 0; i < 8; ++i) r.rects[i] = FloatRect{float(i), 0.0f, 10.0f, 5.0f};
    r.dialogId = "prefs-dialog";
    r.dialog = FloatRect{114.0f, 8.0f, 540.0f, 464.0f};
    return true;
  };
  const std::string s = f("rects");
  EXPECT_NE(s.find("  \"hole\": { \"x\": 7, \"y\": 0, \"w\": 10, \"h\": 5 },\n"
                   "  \"dialog\": [114, 8, 540, 464],\n"
                   "  \"dialogId\": \"prefs-dialog\"\n}\n"),
            std::string::npos)
      << s;
}

// "press" clicks a control by its name, as a person would: onto its middle, down and up. A control
// a dialog in front covers would take no click, so the press is refused and nothing is queued.
TEST(BridgeCommands, PressClicksAShownControlAndRefusesACoveredOne) {
  struct Row {
    const char* request;
    const char* reply;
    std::size_t queued;
  };
  const Row rows[] = {
      {"press", "error: press wants a control's name, as the state's chrome.controls lists it\n", 0},
      {"press toolbar.nothing", "error: no control called 'toolbar.nothing' shows\n", 0},
      {"press dialog.export-dialog.Cancel",
       "error: dialog.export-dialog.Cancel is covered by the dialog import-notice in front\n", 0},
      {"press dialog.quit-dialog.Don't Save", "queued 4\n", 4},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.request);
    Fixture f;
    f.ctx.windowWidth = 800;
    f.ctx.windowHeight = 600;
    f.ctx.findControl = [](const std::string& name, BridgeControl& out) {
      if (name == "dialog.export-dialog.Cancel") {
        out = BridgeControl{FloatRect{100.0f, 200.0f, 80.0f, 20.0f}, "import-notice"};
        return true;
      }
      if (name != "dialog.quit-dialog.Don't Save") return false;
      out = BridgeControl{FloatRect{300.0f, 400.0f, 100.0f, 24.0f}, ""};
      return true;
    };
    EXPECT_EQ(f(row.request), row.reply);
    ASSERT_EQ(f.hand.Waiting(), row.queued);
    if (row.queued == 0) continue;
    // The hand comes onto the control, then to its middle, and clicks there.
    EXPECT_EQ(f.hand.steps[0].kind, HandStepKind::kMove);
    EXPECT_EQ(f.hand.steps[0].x, 325.0f);
    EXPECT_EQ(f.hand.steps[0].y, 412.0f);
    EXPECT_EQ(f.hand.steps[1].kind, HandStepKind::kMove);
    EXPECT_EQ(f.hand.steps[1].x, 350.0f);
    EXPECT_EQ(f.hand.steps[1].y, 412.0f);
    EXPECT_EQ(f.hand.steps[2].kind, HandStepKind::kPress);
    EXPECT_EQ(f.hand.steps[3].kind, HandStepKind::kRelease);
  }
}

// "open" reads the film on a thread of its own and may first ask about unsaved work: it answers
// that it was queued, and one path waits at a time.
TEST(BridgeCommands, OpenAnswersThatItWasQueued) {
  Fixture f;
  ASSERT_EQ(f("open /tmp/a b.velmo"), "queued - open /tmp/a b.velmo\n");
  EXPECT_EQ(f.app->requests.file.openPath, "/tmp/a b.velmo");
  EXPECT_EQ(f("open /tmp/c.velmo"), "error: an open is still waiting - ask again once it has run\n");
  EXPECT_EQ(f.app->requests.file.openPath, "/tmp/a b.velmo");
}

// With a window, a back buffer and the interface's hooks: "shot", "front", "state" and the
// interface options.
struct WiredFixture : Fixture {
  test::FakeRenderer renderer;
  testing::ScratchDir scratch{"bridge"};
  std::string dir = scratch.path();
  bool frontAnswer = true;
  WiredFixture() {
    EXPECT_EQ(renderer.backbuffer.Resize(40, 30), kOk);
    renderer.backbuffer.Fill(0xFF336699u);
    ctx.renderer = &renderer;
    ctx.hasWindow = true;
    ctx.bringToFront = [this] { return frontAnswer; };
    ctx.dataFolderPng = dir + "/bridge.png";
    ctx.setUiOption = [](const std::string& key, std::int32_t) { return key == "tlfold" || key == "timelineh"; };
    ctx.isUiOption = [](const std::string& key) { return key == "tlfold" || key == "timelineh"; };
    ctx.chromeState = [] { return std::string("\"timelineFold\": true"); };
  }
};

TEST(BridgeCommands, ShotWritesThePictureCroppedToTheFrame) {
  WiredFixture f;
  const std::string bare = f.dir + "/bridge.png", crop = f.dir + "/crop.png", out = f.dir + "/no/such/dir/x.png";
  EXPECT_EQ(f("shot"), bare + " 40x30\n") << "a bare shot goes to the data folder";
  Image read;
  ASSERT_EQ(LoadPng(bare, read), kOk);
  EXPECT_EQ(read.width, 40);
  EXPECT_EQ(f("shot " + crop + " -5 -5 20 10"), crop + " 15x5\n") << "clipped to the frame";
  EXPECT_EQ(f("shot " + crop + " 0 0 0 0"), crop + " 40x30\n") << "an empty rectangle is no crop";
  EXPECT_EQ(f("shot " + crop + " 40 0 5 5"), "error: crop is entirely off the frame\n");
  EXPECT_EQ(f("shot " + crop + " 0 0 x 5"), "error: shot takes a path, or a path and x y w h\n");
  EXPECT_EQ(f("shot " + out), "error: could not write " + out + ": the folder it goes into isn't there any more\n");
}

// Every command that takes a path reads it one way: the rest of the line, blanks and all, or a
// path in quotes (double or single) that may be followed by what the command takes after it.
TEST(BridgeCommands, EveryCommandReadsItsPathTheSameWay) {
  WiredFixture f;
  const std::string spaced = f.dir + "/a walk cycle.png";
  const std::string quote = f.dir + "/it's.png";
  const struct {
    std::string form;  // the path as the command is given it
    std::string path;  // the path it names
  } forms[] = {
      {spaced, spaced},
      {"  " + spaced + "  ", spaced},
      {"\"" + spaced + "\"", spaced},
      {"'" + spaced + "'", spaced},
      {"\"" + quote + "\"", quote},
      {quote, quote},
  };
  for (const auto& c : forms) {
    SCOPED_TRACE(c.form);
    EXPECT_EQ(f("shot " + c.form), c.path + " 40x30\n");
    Image read;
    EXPECT_EQ(LoadPng(c.path, read), kOk);
    EXPECT_EQ(f("import image " + c.form), "ok - imported image " + c.path + ": a 40x30 picture into the cel\n");
    EXPECT_EQ(f("open " + c.form), "queued - open " + c.path + "\n");
    EXPECT_EQ(f.app->requests.file.openPath, c.path);
    f.app->requests.file.openPath.clear();
    ASSERT_TRUE(RemoveFile(c.path));
  }
  // A crop follows the path, quoted or not; a quoted path that ends in a number stays a path.
  EXPECT_EQ(f("shot " + spaced + " 0 0 4 3"), spaced + " 4x3\n");
  EXPECT_EQ(f("shot '" + spaced + "' 0 0 4 3"), spaced + " 4x3\n");
  const std::string take = f.dir + "/take 2";
  EXPECT_EQ(f("shot '" + take + "'"), take + " 40x30\n");
  EXPECT_EQ(f("shot " + take), "error: shot takes a path, or a path and x y w h\n")
      << "a path that ends in a number is told from a crop gone wrong only when quoted";
}

// A video that stands there, asked for without an importer, is told that none is loaded.
TEST(BridgeCommands, AVideoWithoutAnImporterIsToldSo) {
  WiredFixture f;
  const std::string clip = f.dir + "/clip.mp4";
  ASSERT_TRUE(testing::WriteWhole(clip, "not empty"));
  EXPECT_EQ(f("import video " + clip), "error: could not import video " + clip + ": no video importer plug-in is loaded\n");
}

// Wherever the picture cannot be written, the reply names the cause in the notices' words and
// nothing is left there.
class BridgeShotUnwritable : public ::testing::TestWithParam<testing::UnwritableCase> {};

TEST_P(BridgeShotUnwritable, TheReplyNamesTheCause) {
  const testing::UnwritableCase& c = GetParam();
  testing::UnwritablePlace place(c.why, "shot.png");
  if (!place.Skipped().empty()) GTEST_SKIP() << place.Skipped();
  WiredFixture f;
  EXPECT_EQ(f("shot " + place.Target()), "error: could not write " + place.Target() + ": " + c.words + "\n");
  EXPECT_EQ(QueryPathTarget(place.Target()), PathKind::kMissing);
  EXPECT_FALSE(testing::TemporaryLeftBeside(place.Target()));
}

INSTANTIATE_TEST_SUITE_P(Table, BridgeShotUnwritable, ::testing::ValuesIn(testing::UnwritableCases()),
                         testing::UnwritableName);

#if !defined(_WIN32)
// HOME pointed, for one scope, at a home whose Desktop (named in its user-dirs.dirs) is `desktop`.
class BridgeReportHome {
 public:
  BridgeReportHome(const std::string& home, const std::string& desktop) {
    for (const char* name : {"HOME", "XDG_CONFIG_HOME"}) {
      const char* value = std::getenv(name);
      kept_.push_back({name, value != nullptr, value ? value : ""});
    }
    EXPECT_TRUE(MakeFolder(home) && MakeFolder(home + "/.config"));
    EXPECT_TRUE(testing::WriteWhole(home + "/.config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"" + desktop + "\"\n"));
    setenv("HOME", home.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
  }
  ~BridgeReportHome() {
    for (const Kept& k : kept_) {
      if (k.had) setenv(k.name, k.value.c_str(), 1);
      else unsetenv(k.name);
    }
  }
  BridgeReportHome(const BridgeReportHome&) = delete;
  BridgeReportHome& operator=(const BridgeReportHome&) = delete;

 private:
  struct Kept {
    const char* name;
    bool had;
    std::string value;
  };
  std::vector<Kept> kept_;
};

// "report" answers once the report has landed: "ok - <path>" with the archive there, its folder
// opened as the dialog's report opens it, and the dialog's fields taken from the request; while a
// report or a save is on its way it is refused, to be asked again.
TEST(BridgeReport, IsWrittenBeforeTheReplyThatNamesIt) {
  WiredFixture f;
  const std::string desktop = f.scratch.File("Desktop");
  ASSERT_TRUE(MakeFolder(desktop));
  const BridgeReportHome home(f.scratch.File("home"), desktop);
  ASSERT_EQ(DesktopFolder(), desktop);
  std::vector<std::string> opened;
  f.ctx.openFolder = [&](const std::string& folder) {
    opened.push_back(folder);
    return true;
  };
  BugReportState& b = f.app->requests.bugReport;

  const std::string reply = f("report doc");
  EXPECT_EQ(reply, "ok - " + b.reportPath + "\n");
  EXPECT_EQ(b.reportPath.rfind(desktop + "/velmo-report-b", 0), 0u) << b.reportPath;
  EXPECT_TRUE(b.reportRequest.includeProject);
  EXPECT_EQ(b.reportRequest.text, "(bridge report test)");
  EXPECT_TRUE(b.reportSaved);
  EXPECT_FALSE(b.reportPending);
  EXPECT_FALSE(f.app->bugReportJob);
  EXPECT_EQ(opened, std::vector<std::string>{desktop});
  EXPECT_FALSE(f.app->requests.imports.importNoticeOpen);
  ZipReader zip;
  ASSERT_EQ(zip.Open(b.reportPath), kOk) << "the archive is whole when the reply comes";
  const std::vector<std::string> names = zip.EntryNames();
  for (const char* name : {"report.txt", "doctor.txt", "screenshot.png"})
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
  std::vector<std::uint8_t> note;
  ASSERT_TRUE(zip.ReadStored("report.txt", note));
  EXPECT_NE(std::string(note.begin(), note.end()).find("(project not included - it hasn't been saved to a file yet)"),
            std::string::npos);

  const std::string again = f("report doctor says " + std::string(2000, 'x'));
  ASSERT_EQ(again, "ok - " + b.reportPath + "\n");
  EXPECT_FALSE(b.reportRequest.includeProject) << "only the word doc asks for the film";
  EXPECT_EQ(b.reportRequest.text.rfind("doctor says xx", 0), 0u);
  EXPECT_EQ(b.reportRequest.text.size(), std::size_t(kReportTextBytes - 1));

  b.reportPending = true;
  EXPECT_EQ(f("report"), "error: a report is already on its way - ask again once it has ended\n");
  b.reportPending = false;
  f.app->saveJob = std::make_unique<SaveJob>();
  EXPECT_EQ(f("report"), "error: a save is running - ask again once it has ended\n");
  f.app->saveJob.reset();
}

// A Desktop the report cannot be written to: the reply names the archive and the cause in the
// notices' words, the window says it too, nothing is left there and no folder is opened.
class BridgeReportUnwritable : public ::testing::TestWithParam<testing::UnwritableCase> {};

TEST_P(BridgeReportUnwritable, TheReplyNamesTheCause) {
  const testing::UnwritableCase& c = GetParam();
  testing::UnwritablePlace place(c.why, "report.zip");
  if (!place.Skipped().empty()) GTEST_SKIP() << place.Skipped();
  const std::string desktop = place.Target().substr(0, place.Target().rfind('/'));
  std::vector<std::string> before;
  ASSERT_TRUE(ListFolder(desktop, before));
  WiredFixture f;
  const BridgeReportHome home(place.Folder() + "/home", desktop);
  ASSERT_EQ(DesktopFolder(), desktop);
  bool opened = false;
  f.ctx.openFolder = [&](const std::string&) { return opened = true; };
  BugReportState& b = f.app->requests.bugReport;

  const std::string reply = f("report doc");
  EXPECT_EQ(reply, "error: could not write " + b.reportPath + ": " + c.words + "\n");
  EXPECT_EQ(b.reportPath.rfind(desktop + "/velmo-report-b", 0), 0u) << b.reportPath;
  EXPECT_FALSE(b.reportSaved);
  EXPECT_FALSE(b.reportPending);
  EXPECT_TRUE(f.app->requests.imports.importNoticeOpen);
  EXPECT_EQ(f.app->requests.imports.importNotice, b.reportMessage);
  EXPECT_FALSE(opened);
  std::vector<std::string> after;
  ASSERT_TRUE(ListFolder(desktop, after));
  EXPECT_EQ(after, before);
}

// The Desktop is a folder: the causes a folder can have.
std::vector<testing::UnwritableCase> BridgeReportDesktopCases() {
  std::vector<testing::UnwritableCase> cases;
  for (const testing::UnwritableCase& c : testing::UnwritableCases())
    if (c.why == testing::Unwritable::kFullDisk || c.why == testing::Unwritable::kReadOnly) cases.push_back(c);
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Table, BridgeReportUnwritable, ::testing::ValuesIn(BridgeReportDesktopCases()),
                         testing::UnwritableName);
#endif

// "shot" writes a file and nothing else: a pipe, a FIFO or a device would take the picture or
// hold the editor until someone read it. Each refusal is an error reply and leaves the target
// as it was; a file already there is replaced whole, through a temporary beside it.
TEST(BridgeCommands, ShotWritesOnlyARegularFile) {
  WiredFixture f;
  const std::string folder = f.scratch.File("folder");
  ASSERT_TRUE(MakeFolder(folder));
  std::vector<std::string> refused = {folder};
#if defined(_WIN32)
  refused.insert(refused.end(), {"NUL", f.scratch.File("con.png"), "\\\\.\\pipe\\velmo-bridge",
                                 "\\\\.\\pipe\\velmo-no-such-pipe", "//./COM1"});
#else
  const std::string fifo = f.scratch.File("fifo.png"), link = f.scratch.File("link.png");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Held open for reading and writing, so a write into it would go through instead of hanging
  // the test: the reply tells whether it was refused.
  const int held = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::symlink(f.dir.c_str(), link.c_str()), 0);
  refused.insert(refused.end(), {fifo, link, "/dev/null"});
#endif
  for (const std::string& path : refused) {
    SCOPED_TRACE(path);
    EXPECT_EQ(f("shot " + path), "error: " + path + " is not a regular file - shot writes a new file or over one\n");
    EXPECT_NE(f("shot " + path + " 0 0 4 4").rfind("error: ", 0), std::string::npos);
  }
#if !defined(_WIN32)
  char byte = 0;
  EXPECT_EQ(::read(held, &byte, 1), -1) << "nothing went into the FIFO";
  ::close(held);
  // A FIFO beside the file, under what was once the temporary's fixed name, is not written into
  // either: the shot goes to a temporary of its own, made new.
  const std::string beside = f.scratch.File("beside.png");
  ASSERT_EQ(::mkfifo((beside + ".saving").c_str(), 0600), 0);
  EXPECT_EQ(f("shot " + beside), beside + " 40x30\n");
  EXPECT_EQ(QueryPath(beside), PathKind::kFile);
  EXPECT_EQ(QueryPath(beside + ".saving"), PathKind::kOther);
  // A temporary that cannot be made: the shot says so and leaves nothing.
  const std::string refusedShot = f.scratch.File("refused.png");
  {
    const testing::TemporaryFaultScope refused(TemporaryFault::kCannotCreate);
    EXPECT_EQ(f("shot " + refusedShot),
              "error: could not write " + refusedShot + ": " + SaveFaultText(SaveFault::kNoPermission) + "\n");
  }
  EXPECT_EQ(QueryPath(refusedShot), PathKind::kMissing);
  EXPECT_FALSE(testing::TemporaryLeftBeside(refusedShot));
#endif
  const std::string file = f.scratch.File("over.png");
  ASSERT_EQ(f("shot " + file + " 0 0 4 4"), file + " 4x4\n");
  ASSERT_EQ(f("shot " + file), file + " 40x30\n") << "a file already there is replaced";
  Image read;
  ASSERT_EQ(LoadPng(file, read), kOk);
  EXPECT_EQ(read.width, 40);
  EXPECT_FALSE(testing::TemporaryLeftBeside(file));
}

TEST(BridgeCommands, FrontAndInterfaceHooks) {
  WiredFixture f;
  EXPECT_EQ(f("front"), "ok - foreground\n");
  f.frontAnswer = false;
  EXPECT_EQ(f("front"), "asked, but windows kept focus where it was\n");
  EXPECT_EQ(f("set tlfold 1"), "ok\n");
  // A value that is no whole number is told apart from a key that is not there.
  const RequestReply options[] = {
      {"set tlfold yes", "error: set tlfold wants a whole number, and 'yes' is not one\n"},
      {"set timelineh nan", "error: set timelineh wants a whole number, and 'nan' is not one\n"},
      {"set timelineh 1.5", "error: set timelineh wants a whole number, and '1.5' is not one\n"},
      {"set timelineh 99999999999", "error: set timelineh wants a whole number, and '99999999999' is not one\n"},
      {"set timelineh 120", "ok\n"},
      {"set nokey 1", "error: no key called 'nokey' (try help)\n"},
      {"set nokey nan", "error: no key called 'nokey' (try help)\n"},
  };
  for (const RequestReply& c : options) EXPECT_EQ(f(c.request), c.reply) << c.request;
  const std::string s = f("state");
  EXPECT_NE(s.find("  \"shell\": {"), std::string::npos);
  EXPECT_NE(s.find("},\n  \"chrome\": { \"timelineFold\": true },\n  \"hole\": {"), std::string::npos) << s;
}

// ---- import: every kind answers from how it ended ----


JsonValue StateJson(Fixture& f) {
  JsonValue state;
  std::string error;
  EXPECT_TRUE(JsonValue::Parse(f("state"), state, &error)) << error;
  return state;
}

class BridgeImportRefused : public ::testing::TestWithParam<const char*> {};

// A file each kind refuses: the reply is "error: could not import <kind> <path>: <cause>" (or,
// for a job that reads frames, "queued" and then the same end), the console line carries the
// cause, and the window's notice shows it, in "state" too; nothing lands.
TEST_P(BridgeImportRefused, TheReplyTheConsoleAndTheNoticeNameTheCause) {
  const testing::ScratchDir dir{"bridge-refused"};
  const testing::RefusedImport c = testing::MakeRefusedImport(dir, GetParam());
  ASSERT_FALSE(c.path.empty());
  [[maybe_unused]] PluginHostTable host{};
  PluginRecord record;  // outlives the editor, which holds its importer's table
  Fixture f;
#if defined(VELMO_VIDIN)
  if (c.kind == "video") {
    ASSERT_TRUE(testing::LoadVideoImporter(*f.app, VELMO_VIDIN, host, record));
  }
#endif
  ::testing::internal::CaptureStdout();
  const std::string reply = f("import " + c.kind + " " + c.path);
  const bool ended = testing::RunImportsToTheirEnd(*f.app);
  const std::string console = ::testing::internal::GetCapturedStdout();
  ASSERT_TRUE(ended);
  const std::string failed = "could not import " + c.what + " " + c.path + ": " + c.cause;
  if (c.job)
    EXPECT_EQ(reply, "queued - import " + c.what + " " + c.path + ": its frames are being read; \"state\" tells how it ended\n");
  else
    EXPECT_EQ(reply, "error: " + failed + "\n");
  EXPECT_NE(console.find("[app] import " + c.what + " FAILED <- " + c.path + ": " + c.cause + "\n"), std::string::npos)
      << console;
  const ImportRequests& im = f.app->requests.imports;
  EXPECT_TRUE(im.importNoticeOpen);
  EXPECT_NE(im.importNotice.find(c.cause.substr(1)), std::string::npos) << im.importNotice;
  const JsonValue state = StateJson(f);
  const JsonValue& last = state.Get("lastImport");
  EXPECT_EQ(last.Get("running").AsString(), "");
  EXPECT_EQ(last.Get("ended").GetInt(-1), 1);
  EXPECT_EQ(last.Get("kind").AsString(), c.what);
  EXPECT_EQ(last.Get("path").AsString(), c.path);
  EXPECT_EQ(last.Get("ok").GetBool(true), false);
  EXPECT_EQ(last.Get("cause").AsString(), c.cause);
  EXPECT_EQ(f.app->editor.history.Count(), 0);
  EXPECT_FALSE(im.importAudioRequested || im.importImageRequested || im.importSequenceRequested ||
               im.importGifRequested || im.importVideoRequested || !im.importPath.empty())
      << "nothing is left waiting to run again";
}

INSTANTIATE_TEST_SUITE_P(EveryKind, BridgeImportRefused,
                         ::testing::Values("AdpcmWav", "GsmWav", "EmptyWav", "HeaderOnlyWav", "CutPng", "EmptyGif",
                                           "ZerosGif", "FolderWithoutPictures", "FolderOfACutPicture",
                                           "MissingVideo", "EmptyVideo", "FolderVideo"
#if !defined(_WIN32)
                                           ,
                                           "SoundOnlyVideo"
#endif
                                           ),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// Files each kind takes: a sound and a still picture land before the reply, which says what
// landed; a sequence and a video answer queued, and "state" says how they ended.
TEST(BridgeImport, WhatLandsIsNamedInTheReplyOrInTheState) {
  testing::ScratchDir dir{"bridge-import"};
  Fixture f;
  const std::string wav = dir.File("tone.wav");
  ASSERT_TRUE(testing::WriteWhole(wav, testing::RefusedWav(1, 16, 800)));
  EXPECT_EQ(f("import audio " + wav), "ok - imported audio " + wav + ": sound track 1 from frame 0\n");
  EXPECT_EQ(f.app->editor.document.audioTracks.size(), 1u);
  Image picture;
  ASSERT_EQ(picture.Resize(32, 24), kOk);
  std::vector<std::uint8_t> png;
  ASSERT_EQ(EncodePng(picture, png), kOk);
  const std::string folder = dir.File("my frames");
  ASSERT_TRUE(MakeFolder(folder));
  const std::string still = folder + "/001.png";
  ASSERT_TRUE(testing::WriteWhole(still, std::string(png.begin(), png.end())));
  EXPECT_EQ(f("import image " + still), "ok - imported image " + still + ": a 32x24 picture into the cel\n");
  CommitFloat(*f.app);  // the picture's transform box, put down where it is
  EXPECT_EQ(f("import seq " + folder),
            "queued - import sequence " + folder + ": its frames are being read; \"state\" tells how it ended\n");
  EXPECT_EQ(StateJson(f).Get("lastImport").Get("running").AsString(), "sequence");
  EXPECT_EQ(f("import gif " + still),
            "error: the pictures of another import are still being read - ask again once they have landed\n");
  ASSERT_TRUE(testing::RunImportsToTheirEnd(*f.app));
  const JsonValue last = StateJson(f).Get("lastImport");
  EXPECT_EQ(last.Get("ended").GetInt(-1), 3);
  EXPECT_EQ(last.Get("kind").AsString(), "sequence");
  EXPECT_EQ(last.Get("ok").GetBool(false), true);
  EXPECT_EQ(last.Get("cause").AsString(), "");
  EXPECT_EQ(f.app->requests.imports.lastImport.summary, "1 of 1 pictures on 1 frames");
  CommitFloat(*f.app);
  testing::GifPlan plan{8, 6, "RGBY", 0, {}};
  for (const char colour : {'0', '1'})
    plan.images.push_back({.width = 8, .height = 6, .pixels = std::string(48, colour), .delay = 10});
  const std::vector<std::uint8_t> bytes = testing::BuildGif(plan);
  const std::string gif = dir.File("two.gif");
  ASSERT_TRUE(testing::WriteWhole(gif, std::string(bytes.begin(), bytes.end())));
  EXPECT_EQ(f("import gif " + gif),
            "queued - import gif " + gif + ": its frames are being read; \"state\" tells how it ended\n");
  EXPECT_EQ(StateJson(f).Get("lastImport").Get("running").AsString(), "gif");
  ASSERT_TRUE(testing::RunImportsToTheirEnd(*f.app));
  const ImportOutcome& o = f.app->requests.imports.lastImport;
  EXPECT_EQ(o.ended, 4u);
  EXPECT_TRUE(o.ok);
  EXPECT_EQ(o.kind, "gif");
  EXPECT_EQ(o.summary.rfind("2 drawings over ", 0), 0u) << o.summary;
  EXPECT_FALSE(f.app->requests.imports.importNoticeOpen);
}

// While the film is held or another import of its kind runs, "import" is refused with what holds
// it, and leaves nothing waiting.
TEST(BridgeImport, IsRefusedWhileTheFilmIsHeld) {
  Fixture f;
  f.app->saveJob = std::make_unique<SaveJob>();
  EXPECT_EQ(f("import audio /tmp/a.wav"),
            "error: a save, an open or an export is reading the film - ask again once it has ended\n");
  f.app->saveJob.reset();
  f.app->requests.stroke.strokeActive = true;
  EXPECT_EQ(f("import image /tmp/a.png"), "error: a stroke or a drag is under way - ask again once it has ended\n");
  f.app->requests.stroke.strokeActive = false;
  f.app->videoJob = std::make_unique<VideoImportJob>();
  EXPECT_EQ(f("import video /tmp/a.mp4"), "error: a video import is still running - ask again once it has ended\n");
  f.app->videoJob.reset();
  const ImportRequests& im = f.app->requests.imports;
  EXPECT_FALSE(im.importAudioRequested || im.importImageRequested || im.importVideoRequested);
  EXPECT_TRUE(im.importPath.empty());
  EXPECT_EQ(im.lastImport.ended, 0u);
}

TEST(BridgeCommands, HelpIsThirtyNineLines) {
  const std::string help = BridgeHelpText();
  EXPECT_EQ(std::count(help.begin(), help.end(), '\n'), 39);
}

TEST(HandSteps, Utf8DecodesToWholeCharacters) {
  EXPECT_EQ(DecodeUtf8("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xA8"), (std::vector<char32_t>{'a', 0xE9, 0x20AC, 0x1F3A8}));
  // A stray continuation byte and a cut-off sequence each become one replacement character.
  EXPECT_EQ(DecodeUtf8("\x80x\xE2\x82"), (std::vector<char32_t>{0xFFFD, 'x', 0xFFFD, 0xFFFD}));
  EXPECT_EQ(DecodeUtf8("\xC0\xAF"), (std::vector<char32_t>{0xFFFD, 0xFFFD}));  // overlong '/'
}

}  // namespace
}  // namespace velmo

namespace velmo {
namespace {

// A cleared hand lets go of what it holds: a button left down would keep a stroke open, a
// modifier left down would change every later click.
TEST(HandSteps, ClearDropsTheWaitingStepsAndReleasesWhatTheHandHolds) {
  HandQueue q;
  std::string error;
  const HandKeyLookup keys = [](const std::string& name) { return name == "z" ? 600 : -1; };
  ASSERT_TRUE(ParseHandSteps("m 1 2; d; d r; kd ctrl+z; u r; m 5 5; m 6 6", keys, q.steps, error)) << error;
  for (int i = 0; i < 5; ++i) ASSERT_NE(TakeHandStep(q, false), nullptr);
  ClearHandQueue(q);
  ASSERT_EQ(q.Waiting(), 2u) << "the left button and ctrl+z are still down; the moves are dropped";
  EXPECT_EQ(q.steps[0].kind, HandStepKind::kRelease);
  EXPECT_EQ(q.steps[0].button, HandButton::kLeft);
  EXPECT_EQ(q.steps[1].kind, HandStepKind::kKeyUp);
  EXPECT_EQ(q.steps[1].key, 600);
  EXPECT_TRUE(q.steps[1].ctrl);
  while (TakeHandStep(q, false) != nullptr) {
  }
  EXPECT_EQ(q.heldButtons, 0);
  EXPECT_TRUE(q.heldKeys.empty());
  ClearHandQueue(q);
  EXPECT_EQ(q.Waiting(), 0u) << "nothing held, nothing to release";
}

TEST(HandSteps, AQueuePlayedToItsEndLetsGoOfItsButtonsButNotItsKeys) {
  HandQueue q;
  std::string error;
  const HandKeyLookup keys = [](const std::string& name) { return name == "z" ? 600 : -1; };
  ASSERT_TRUE(ParseHandSteps("kd ctrl+z; m 1 2; d; d r; m 3 3", keys, q.steps, error)) << error;
  for (int i = 0; i < 4; ++i) {
    ASSERT_NE(TakeHandStep(q, false), nullptr);
    EXPECT_EQ(EndPlayedHandQueue(q), 0) << "steps still wait";
  }
  ASSERT_NE(TakeHandStep(q, false), nullptr);
  const unsigned both = (1u << unsigned(HandButton::kLeft)) | (1u << unsigned(HandButton::kRight));
  EXPECT_EQ(EndPlayedHandQueue(q), both);
  EXPECT_EQ(q.Waiting(), 0u);
  EXPECT_TRUE(q.steps.empty());
  EXPECT_EQ(q.cursor, 0u);
  EXPECT_EQ(q.heldButtons, 0);
  EXPECT_EQ(q.heldKeys.size(), 1u) << "a held key stays down for the next queue";
  EXPECT_EQ(EndPlayedHandQueue(q), 0);
}

TEST(HandSteps, OneStepPerFrameWaitsBurnFramesAndABusyFilmHoldsAPress) {
  HandQueue q;
  std::string error;
  ASSERT_TRUE(ParseHandSteps("m 1 2; w 2; d", nullptr, q.steps, error)) << error;
  const HandStep* s = TakeHandStep(q, false);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->kind, HandStepKind::kMove);
  EXPECT_EQ(TakeHandStep(q, false), nullptr);  // first frame of the wait
  ASSERT_NE(TakeHandStep(q, false), nullptr);  // second: the wait ends
  EXPECT_EQ(TakeHandStep(q, true), nullptr);  // a save, open or export job reads the film
  EXPECT_EQ(q.cursor, 2u);
  s = TakeHandStep(q, false);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->kind, HandStepKind::kPress);
  EXPECT_EQ(TakeHandStep(q, false), nullptr);
  EXPECT_EQ(q.Waiting(), 0u);
}

// While a job holds the film a script can still reach the progress card: aiming, the wheel and
// letting go always play; a press, a key or typing plays only while a card is in front to take
// it, and otherwise waits (with every step behind it) for the job to end.
TEST(HandSteps, WhileAJobHoldsTheFilmOnlyWhatTheInterfaceTakesPlays) {
  struct Case {
    const char* step;
    bool cardInFront;
    bool plays;
  };
  const Case cases[] = {
      {"m 5 5", false, true},    {"s -2", false, true},    {"u", false, true},      {"ku ctrl+z", false, true},
      {"w 1", false, true},      {"d", false, false},      {"d r", false, false},   {"d", true, true},
      {"k ctrl+z", false, false}, {"k escape", true, true}, {"t hi", false, false}, {"t hi", true, true},
  };
  const HandKeyLookup keys = [](const std::string& name) { return name == "z" ? 600 : name == "escape" ? 526 : -1; };
  for (const Case& c : cases) {
    for (const bool busy : {false, true}) {
      HandQueue q;
      std::string error;
      ASSERT_TRUE(ParseHandSteps(c.step, keys, q.steps, error)) << error;
      const bool played = TakeHandStep(q, busy, c.cardInFront) != nullptr;
      EXPECT_EQ(played, !busy || c.plays) << c.step << (busy ? " during a job" : "") << (c.cardInFront ? ", card up" : "");
      EXPECT_EQ(q.cursor, played ? 1u : 0u) << c.step;
    }
  }
}

}  // namespace
}  // namespace velmo
