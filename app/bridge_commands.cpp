// Sections: helpers - set - hand and press - shot - state and rects - the command table.
#include "app/bridge_commands.h"
#include "app/bug_report.h"
#include "app/command_words.h"
#include "app/path_argument.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "editor/file_jobs.h"
#include "editor/import_actions.h"
#include "editor/utf8_cut.h"
#include "io/json.h"
#include "io/png_io.h"
#include "io/replace_file.h"
#include "model/cut.h"
#include "model/film_print.h"
#include "platform/path_ops.h"

namespace velmo {
namespace {

constexpr const char* kToolNames[kToolCount] = {"brush",  "eraser", "fill",      "eyedrop", "line", "camera", "marquee",
                                                "lasso",  "wand",   "transform", "pan",     "text", "node"};
constexpr float kZoomMin = 0.01f;
constexpr float kZoomMax = 64.0f;

// ---- Helpers ----

std::string Format(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
std::string Format(const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

// Splits at the first blank: the word before, the rest after (empty without a blank).
void SplitFirst(const std::string& s, std::string& word, std::string& rest) {
  const std::size_t blank = s.find(' ');
  word = s.substr(0, blank);
  rest = blank == std::string::npos ? "" : s.substr(blank + 1);
}

bool ParseInt(const std::string& s, long& value) {
  if (s.empty()) return false;
  char* end = nullptr;
  errno = 0;
  value = std::strtol(s.c_str(), &end, 10);
  return errno == 0 && *end == '\0';
}

// A finite number written out whole: "nan" and "inf" parse, yet compare as no value can.
bool ParseFloat(const std::string& s, float& value) {
  if (s.empty()) return false;
  char* end = nullptr;
  value = std::strtof(s.c_str(), &end);
  return *end == '\0' && std::isfinite(value);
}

// Digits with an optional sign: a whole number, though perhaps too long for any range.
bool IsWholeNumberText(const std::string& s) {
  const std::size_t first = !s.empty() && (s[0] == '-' || s[0] == '+') ? 1 : 0;
  return s.size() > first && s.find_first_not_of("0123456789", first) == std::string::npos;
}

std::string NotAWholeNumber(const std::string& key, const std::string& value) {
  return "error: set " + key + " wants a whole number, and '" + value + "' is not one\n";
}

const char* Bool(bool b) { return b ? "true" : "false"; }

std::int32_t FrameCount(const AppState& app) { return app.editor.document.FilmFrameCount(); }

// ---- set ----

std::string SetLoop(AppState& app, const std::string& value) {
  PlaybackState& p = app.requests.playback;
  const std::vector<std::string> w = Words(value);
  if (value == "off") return p.loopOn = false, "ok\n";
  if (value == "cut") return p.loopOn = true, p.loopMode = LoopMode::kCut, "ok\n";
  if (value == "scene") return p.loopOn = true, p.loopMode = LoopMode::kScene, "ok\n";
  if (!w.empty() && w[0] == "custom") {
    const long last = FrameCount(app) - 1;
    long a = 0, b = 0;
    if (w.size() != 3 || !ParseInt(w[1], a) || !ParseInt(w[2], b) || a < 0 || b < 0 || a > last || b > last)
      return Format("error: custom wants two frames, 0..%ld\n", last);
    p.loopOn = true;
    p.loopMode = LoopMode::kCustom;
    p.loopStart = std::int32_t(std::min(a, b));
    p.loopEnd = std::int32_t(std::max(a, b));
    return "ok\n";
  }
  return "error: loop is off, cut, scene or custom <a> <b>\n";
}

std::string Set(BridgeContext& ctx, const std::string& arg) {
  AppState& app = *ctx.app;
  std::string key, value;
  SplitFirst(arg, key, value);
  if (key.empty() || value.empty()) return "error: set wants a key and a value (try help)\n";
  if (key == "frame") {
    long f = 0;
    if (!ParseInt(value, f) && !IsWholeNumberText(value)) return NotAWholeNumber(key, value);
    if (f < 0 || f >= FrameCount(app)) return "error: frame out of range\n";
    app.editor.playhead = std::int32_t(f);
    app.requests.playback.playing = false;
    return "ok\n";
  }
  if (key == "tool") {
    for (std::int32_t i = 0; i < kToolCount; ++i) {
      if (value != kToolNames[i]) continue;
      ToolState& t = app.requests.tool;
      if (Tool(i) == Tool::kEyedrop && t.activeTool != Tool::kEyedrop) t.previousTool = t.activeTool;
      t.activeTool = Tool(i);
      return "ok\n";
    }
    return "error: no tool called '" + value + "'\n";
  }
  if (key == "playing") {
    long on = 0;
    if (!ParseInt(value, on) || (on != 0 && on != 1)) return "error: playing wants 0 or 1\n";
    app.requests.playback.playing = on != 0;
    return "ok\n";
  }
  if (key == "loop") return SetLoop(app, value);
  if (key == "zoom") {
    float z = 0.0f;
    // Both ends are zooms the view reaches by hand (the wheel stops at the least).
    if (!ParseFloat(value, z) || !(z >= kZoomMin && z <= kZoomMax)) return "error: zoom wants 0.01 .. 64\n";
    app.View().zoom = z;
    app.requests.view.viewManual = true;
    return "ok\n";
  }
  if (key == "fit") {
    if (value != "0" && value != "1") return "error: fit wants 0 or 1\n";
    app.requests.view.viewManual = value == "0";
    return "ok\n";
  }
  long v = 0;
  if (!ParseInt(value, v) || v < INT32_MIN || v > INT32_MAX) {
    if (ctx.isUiOption && ctx.isUiOption(key)) return NotAWholeNumber(key, value);
  } else if (ctx.setUiOption && ctx.setUiOption(key, std::int32_t(v))) {
    return "ok\n";
  }
  return "error: no key called '" + key + "' (try help)\n";
}

// ---- hand and press ----

std::string Hand(BridgeContext& ctx, const std::string& arg) {
  HandQueue& q = *ctx.hand;
  if (arg.empty()) return "queued " + std::to_string(q.Waiting()) + "\n";
  if (arg == "clear") {
    ClearHandQueue(q);
    return "ok\n";
  }
  std::vector<HandStep> steps;
  std::string error;
  const HandScreen screen{float(ctx.windowWidth), float(ctx.windowHeight)};
  if (!ParseHandSteps(arg, ctx.keyLookup, steps, error, screen)) return error;
  if (q.Waiting() + steps.size() > kHandMaxQueuedSteps)
    return "error: the hand has " + std::to_string(q.Waiting()) + " steps waiting - wait for them or clear\n";
  q.steps.erase(q.steps.begin(), q.steps.begin() + std::ptrdiff_t(q.cursor));
  q.cursor = 0;
  q.steps.insert(q.steps.end(), steps.begin(), steps.end());
  return "queued " + std::to_string(q.steps.size()) + "\n";
}

// A click on a shown control by its name, played by the hand: onto the control, to its middle,
// down and up. A control a dialog in front covers would take no click; it is refused, so a script
// learns why instead of waiting for what the click should have done.
std::string Press(BridgeContext& ctx, const std::string& name) {
  if (name.empty()) return "error: press wants a control's name, as the state's chrome.controls lists it\n";
  BridgeControl control;
  if (!ctx.findControl || !ctx.findControl(name, control)) return "error: no control called '" + name + "' shows\n";
  if (!control.coveredBy.empty())
    return "error: " + name + " is covered by the dialog " + control.coveredBy + " in front\n";
  const FloatRect& r = control.rect;
  const float y = r.y + r.height * 0.5f;
  return Hand(ctx, Format("m %.0f %.0f; m %.0f %.0f; d; u", double(r.x + r.width * 0.25f), double(y),
                          double(r.x + r.width * 0.5f), double(y)));
}

// ---- shot ----

// `text` without its last `count` words and the blanks before them.
std::string WithoutLastWords(std::string text, std::size_t count) {
  for (std::size_t i = 0; i <= count; ++i) {
    const std::size_t end = text.find_last_not_of(' ');
    text.erase(end == std::string::npos ? 0 : end + 1);
    if (i == count) break;
    const std::size_t blank = text.find_last_of(' ');
    text.erase(blank == std::string::npos ? 0 : blank);
  }
  return text;
}

std::string Shot(BridgeContext& ctx, const std::string& arg) {
  constexpr const char* kUsage = "error: shot takes a path, or a path and x y w h\n";
  const PathArgument given = ReadPathArgument(arg);
  if (!given.error.empty()) return given.error;
  std::string path = given.path;
  std::vector<std::string> w = given.after;  // the crop
  if (!given.quoted) {
    // A path without quotes runs to the end of the line, but for four whole numbers that end it.
    // One that ends in a number otherwise is a crop gone wrong as likely as a name: quoted, it is
    // a name.
    const std::vector<std::string> words = Words(path);
    long v = 0;
    const bool crop = words.size() >= 5 && std::all_of(words.end() - 4, words.end(),
                                                        [&v](const std::string& s) { return ParseInt(s, v); });
    if (crop) {
      w.assign(words.end() - 4, words.end());
      path = WithoutLastWords(path, 4);
    } else if (words.size() > 1 && IsWholeNumberText(words.back())) {
      return kUsage;
    }
  }
  if (w.size() != 0 && w.size() != 4) return kUsage;
  if (path.empty()) path = ctx.dataFolderPng;
  Image frame;
  if (ctx.renderer == nullptr || ctx.renderer->ReadBackbuffer(frame) != kOk) return "error: could not read the backbuffer\n";
  if (w.size() == 4) {
    long v[4] = {};
    for (int i = 0; i < 4; ++i)
      if (!ParseInt(w[std::size_t(i)], v[i])) return kUsage;
    if (v[2] >= 1 && v[3] >= 1) {
      const long x0 = std::max(0L, v[0]), y0 = std::max(0L, v[1]);
      const long x1 = std::min<long>(frame.width, v[0] + v[2]), y1 = std::min<long>(frame.height, v[1] + v[3]);
      if (x1 <= x0 || y1 <= y0) return "error: crop is entirely off the frame\n";
      Image crop;
      if (crop.Resize(std::int32_t(x1 - x0), std::int32_t(y1 - y0)) != kOk) return "error: could not read the backbuffer\n";
      for (long y = y0; y < y1; ++y)
        std::copy_n(frame.Row(std::int32_t(y)) + x0 * 4, (x1 - x0) * 4, crop.Row(std::int32_t(y - y0)));
      frame = std::move(crop);
    }
  }
  // Only a file: writing into a pipe, a FIFO or a device could wait for a reader for ever, and
  // the reader of the bridge's own pipe is this very thread. The picture goes beside the path
  // and is renamed over it, so a reader never sees half a PNG.
  const PathKind kind = QueryPath(path);
  if (std::string end; kind == PathKind::kLink && !ResolveLinkChain(path, end))
    return "error: could not write " + path + ": " + WriteFaultCause(SaveFault::kLinkCircle) + "\n";
  if (kind != PathKind::kMissing && kind != PathKind::kFile)
    return "error: " + path + " is not a regular file - shot writes a new file or over one\n";
  std::vector<std::uint8_t> png;
  if (EncodePng(frame, png) != kOk) return "error: could not encode the picture for " + path + "\n";
  SaveFault fault = SaveFault::kNone;
  if (ReplaceFileContents(path, {reinterpret_cast<const char*>(png.data()), png.size()}, false, &fault) !=
      ReplaceResult::kOk)
    return "error: could not write " + path + ": " + WriteFaultCause(fault) + "\n";
  return path + Format(" %dx%d\n", frame.width, frame.height);
}

// ---- state and rects ----

const char* LoopName(const PlaybackState& p, char (&custom)[48]) {
  if (!p.loopOn) return "off";
  if (p.loopMode == LoopMode::kCut) return "cut";
  if (p.loopMode == LoopMode::kScene) return "scene";
  std::snprintf(custom, sizeof custom, "custom %d %d", p.loopStart, p.loopEnd);
  return custom;
}

std::string State(BridgeContext& ctx) {
  const AppState& app = *ctx.app;
  const Editor& ed = app.editor;
  const Document& doc = ed.document;
  const AppRequests& r = app.requests;
  char custom[48];
  std::string s = "{\n";
  s += Format("  \"doc\": { \"w\": %d, \"h\": %d, \"frames\": %d, \"cuts\": %d, \"layers\": %d },\n", doc.width,
              doc.height, doc.FilmFrameCount(), doc.CutCount(), doc.LayerCount());
  s += Format("  \"playhead\": { \"frame\": %d, \"playing\": %s, \"fps\": %.2f, \"loop\": \"%s\" },\n", ed.playhead,
              Bool(r.playback.playing), double(doc.fps), LoopName(r.playback, custom));
  const std::int32_t tool = std::clamp(std::int32_t(r.tool.activeTool), 0, kToolCount - 1);
  s += Format("  \"shell\": { \"tool\": \"%s\", \"cut\": %d, \"layer\": %d, \"zoom\": %.4f, \"rotation\": %.4f, "
              "\"unsaved\": %s, \"selection\": %s, \"fullscreen\": %s },\n",
              kToolNames[tool], ed.activeCut, ed.activeLayer, double(r.view.shownZoom), double(r.view.shownRotation),
              Bool(app.Unsaved()), Bool(r.select.hasSelection), Bool(r.view.fullscreenShown));
  if (ctx.chromeState) s += "  \"chrome\": { " + ctx.chromeState() + " },\n";
  const FloatRect& hole = r.view.canvasRect;
  s += Format("  \"hole\": { \"x\": %.0f, \"y\": %.0f, \"w\": %.0f, \"h\": %.0f },\n", double(hole.x), double(hole.y),
              double(hole.width), double(hole.height));
  s += Format("  \"window\": { \"w\": %d, \"h\": %d },\n", ctx.windowWidth, ctx.windowHeight);
  const SheetBlock& b = r.timeline.sheetBlock;
  s += Format("  \"sheetSel\": { \"l0\": %d, \"l1\": %d, \"f0\": %d, \"f1\": %d },\n", b.layer0, b.layer1, b.frame0,
              b.frame1);
  // The canvas selection's covered box in canvas pixels (x1 < x0 with nothing selected).
  const PixelRect box = r.select.selection.HasSelection() ? r.select.selection.bounds : PixelRect{};
  s += Format("  \"selectionBox\": { \"x0\": %d, \"y0\": %d, \"x1\": %d, \"y1\": %d },\n", box.x0, box.y0, box.x1,
              box.y1);
  s += Format("  \"clip\": { \"layers\": %d, \"frames\": %d },\n", ed.clipLayers, ed.clipFrames);
  // The steps done, what Ctrl+Z and Ctrl+Y would take back or bring again ("" for nothing), and
  // the palette's size: an outside driver tells an artist's step from one the program made on
  // its own.
  const char* undo = ed.history.UndoLabel();
  const char* redo = ed.history.RedoLabel();
  s += "  \"history\": { \"steps\": " + std::to_string(ed.history.Cursor()) +
       ", \"undo\": " + JsonQuoted(undo ? undo : "") +
       ", \"redo\": " + JsonQuoted(redo ? redo : "") + ", \"pushes\": " + std::to_string(ed.history.PushCount()) +
       " },\n";
  // The film's print (everything an undo step owns): a driver that sees it move while the
  // history's steps and pushes stood still has found a change no step holds.
  s += Format("  \"film\": { \"print\": \"%016llx\" },\n", static_cast<unsigned long long>(FilmPrint(doc)));
  s += Format("  \"palette\": { \"swatches\": %d },\n", doc.palette.SwatchCount());
  // An image sequence whose pictures are being read: its card's count, as the artist sees it.
  s += Format("  \"sequenceImport\": { \"running\": %s, \"done\": %d, \"total\": %d },\n",
              Bool(app.sequenceJob != nullptr), r.imports.sequenceCard.done, r.imports.sequenceCard.total);
  // How the last import ended (what the window's notice says of it is chrome.notice).
  const ImportOutcome& last = r.imports.lastImport;
  const char* running = app.videoJob ? "video" : !app.sequenceJob ? "" : r.imports.sequenceCardGif ? "gif" : "sequence";
  s += "  \"lastImport\": { \"running\": " + JsonQuoted(running) + ", \"ended\": " + std::to_string(last.ended) +
       ", \"kind\": " + JsonQuoted(last.kind) + ", \"path\": " + JsonQuoted(last.path) + ", \"ok\": " + Bool(last.ok) +
       ", \"cause\": " + JsonQuoted(last.cause) + " },\n";
  s += Format("  \"float\": { \"active\": %s, \"hold\": %s },\n", Bool(r.floating.floatActive),
              Bool(r.floating.floatHold));
  // The Text tool's box at its anchor, open for typing.
  const FloatRect& textBox = r.textTool.box;
  s += Format("  \"textBox\": { \"open\": %s, \"rect\": [%.0f, %.0f, %.0f, %.0f] },\n",
              Bool(r.textTool.placing && r.tool.activeTool == Tool::kText), double(textBox.x), double(textBox.y),
              double(textBox.width), double(textBox.height));
  // An export running, and the line the last one ended with ("exported -> ...", "cancelled - ...").
  s += Format("  \"export\": { \"running\": %s, \"message\": ", Bool(app.exportJob != nullptr)) +
       JsonQuoted(r.exportDialog.exportMessage) + " },\n";
  // Lesson names and plug-in ids come from users' files: written as JSON strings, escaped.
  s += "  \"tutorial\": { \"lesson\": " + JsonQuoted(r.lesson.lessonName) +
       ", \"step\": " + std::to_string(r.lesson.lessonStep) + " },\n";
  const float active = r.stroke.strokeActive ? app.ActivePreset().radius : 0.0f;
  s += Format("  \"brush\": { \"pen\": %.2f, \"eraser\": %.2f, \"active\": %.2f, \"activePreset\": %d, "
              "\"eraserPreset\": %d },\n",
              double(app.pen.radius), double(app.eraser.radius), double(active), r.brushes.penPresetIndex,
              r.brushes.eraserPresetIndex);
  const CameraPanel& cam = r.camera;
  s += Format("  \"camera\": { \"keys\": %d, \"hasKey\": %s, \"keyIndex\": %d, \"easeKey\": %d, \"easeMode\": %d, "
              "\"easeStrength\": %.4f, \"rect\": [%.1f, %.1f, %.1f, %.1f], \"editing\": %s },\n",
              cam.cameraKeyCount, Bool(cam.cameraHasKey), cam.cameraKeyIndex, cam.cameraSegment, cam.segmentEase,
              double(cam.segmentStrength), double(cam.cameraRect.x), double(cam.cameraRect.y),
              double(cam.cameraRect.width), double(cam.cameraRect.height), Bool(cam.cameraEditing));
  // Each sound row's start frame as the film holds it (a slide still held is not in it yet).
  std::string starts;
  for (const AudioTrack& t : doc.audioTracks) starts += (starts.empty() ? "" : ", ") + std::to_string(t.offset);
  s += Format("  \"audio\": { \"tracks\": %d, \"audible\": %s, \"scrubGrains\": %d, \"starts\": [",
              std::int32_t(doc.audioTracks.size()), Bool(doc.HasAudibleAudio()), r.playback.scrubGrains) +
       starts + "] },\n";
  MemoryStats m;
  doc.CountCels(m);
  const unsigned long long total = m.rasters + m.indices + m.linework + m.audio;
  s += Format("  \"memory\": { \"rasters\": %llu, \"indices\": %llu, \"linework\": %llu, \"audio\": %llu, \"total\": "
              "%llu, \"liveCels\": %d, \"emptyCels\": %d, \"undoHeld\": %llu },\n",
              (unsigned long long)m.rasters, (unsigned long long)m.indices, (unsigned long long)m.linework,
              (unsigned long long)m.audio, total, m.liveCels, m.emptyCels, (unsigned long long)ed.history.Held());
  s += "  \"plugins\": [";
  for (std::int32_t i = 0; i < app.pluginRegistry.Count(); ++i)
    s += (i ? ", " : "") + JsonQuoted(app.pluginRegistry.At(i)->id);
  s += " ]\n}\n";
  return s;
}

std::string Rects(BridgeContext& ctx) {
  static constexpr const char* kNames[BridgeChromeRects::kCount] = {
      "menu", "toolbar", "dockLeft", "dockRight", "timeline", "layerNames", "transport", "hole"};
  BridgeChromeRects r;
  if (!ctx.chromeRects || !ctx.chromeRects(r)) return "error: no layout yet\n";
  std::string s = "{\n";
  const bool dialog = !r.dialogId.empty();
  for (int i = 0; i < BridgeChromeRects::kCount; ++i) {
    const FloatRect& f = r.rects[i];
    s += Format("  \"%s\": { \"x\": %.0f, \"y\": %.0f, \"w\": %.0f, \"h\": %.0f }%s\n", kNames[i], double(f.x),
                double(f.y), double(f.width), double(f.height), i + 1 < BridgeChromeRects::kCount || dialog ? "," : "");
  }
  // The dialog in front, while one shows: where its frame lies, title bar to footer.
  if (dialog) {
    const FloatRect& f = r.dialog;
    s += Format("  \"dialog\": [%.0f, %.0f, %.0f, %.0f],\n", double(f.x), double(f.y), double(f.width),
                double(f.height));
    s += "  \"dialogId\": " + JsonQuoted(r.dialogId) + "\n";
  }
  return s + "}\n";
}

// ---- The command table ----

// Runs the import now, between drawing and presenting, and answers from how it ended: a sound or
// a still picture lands before the reply, and anything refused is answered with its cause. An
// image sequence, a GIF or a video reads its frames on a job of its own, with its card and its
// Cancel, over the coming frames: once started it is answered as queued, and how it ended is
// told in the console, the window and "state"'s lastImport.
std::string Import(AppState& app, const std::string& arg) {
  std::string kind, rest, error;
  SplitFirst(arg, kind, rest);
  const std::string path = ReadLonePath(rest, "import", error);
  if (!error.empty()) return error;
  if (kind.empty() || path.empty()) return "error: import wants a kind and a path (try help)\n";
  ImportRequests& im = app.requests.imports;
  // One path waits at a time: a second import would take the first one's path.
  if (im.importAudioRequested || im.importImageRequested || im.importSequenceRequested || im.importGifRequested ||
      im.importVideoRequested || !im.importPath.empty())
    return "error: an import is still waiting - ask again once it has run\n";
  struct Kind {
    const char* word;
    bool ImportRequests::*request;
    const char* name;  // as the outcome names it
  };
  static constexpr Kind kKinds[] = {{"audio", &ImportRequests::importAudioRequested, "audio"},
                                    {"image", &ImportRequests::importImageRequested, "image"},
                                    {"seq", &ImportRequests::importSequenceRequested, "sequence"},
                                    {"gif", &ImportRequests::importGifRequested, "gif"},
                                    {"video", &ImportRequests::importVideoRequested, "video"}};
  const Kind* k = nullptr;
  for (const Kind& c : kKinds)
    if (kind == c.word) k = &c;
  if (k == nullptr) return "error: no import kind called '" + kind + "'\n";
  const bool sequenceJob = k->request == &ImportRequests::importSequenceRequested ||
                           k->request == &ImportRequests::importGifRequested;
  const bool videoJob = k->request == &ImportRequests::importVideoRequested;
  if (FilmBusy(app)) return "error: a save, an open or an export is reading the film - ask again once it has ended\n";
  if (PointerEditLive(app)) return "error: a stroke or a drag is under way - ask again once it has ended\n";
  if (sequenceJob && app.sequenceJob)
    return "error: the pictures of another import are still being read - ask again once they have landed\n";
  if (videoJob && app.videoJob) return "error: a video import is still running - ask again once it has ended\n";
  const std::uint32_t ended = im.lastImport.ended;
  im.*(k->request) = true;
  im.importPath = path;
  ServeImportRequests(app, nullptr);
  const ImportOutcome& o = im.lastImport;
  if (o.ended != ended) {
    if (o.ok) return "ok - imported " + o.kind + " " + o.path + ": " + o.summary + "\n";
    return "error: could not import " + o.kind + " " + o.path + ": " + o.cause + "\n";
  }
  if ((sequenceJob && app.sequenceJob) || (videoJob && app.videoJob))
    return "queued - import " + std::string(k->name) + " " + path +
           ": its frames are being read; \"state\" tells how it ended\n";
  // Nothing took the request: none is left behind to run later under another path.
  im.*(k->request) = false;
  im.importPath.clear();
  return "error: the import of " + path + " did not start\n";
}

std::string Report(BridgeContext& ctx, const std::string& arg) {
  AppState& app = *ctx.app;
  // Answered once the report has landed, so the reply can say where, or why not.
  if (const std::string busy = BugReportBusy(app); !busy.empty())
    return "error: " + busy + " - ask again once it has ended\n";
  // The bridge fills in the dialog's fields: the report takes its copy from them.
  BugReportState& b = app.requests.bugReport;
  std::string text = arg;
  b.reportIncludeProject = false;
  if (arg == "doc" || arg.rfind("doc ", 0) == 0) {
    b.reportIncludeProject = true;
    text = arg.size() > 4 ? arg.substr(4) : "";
  }
  if (text.empty()) text = "(bridge report test)";
  b.reportText = CutUtf8(text, std::size_t(kReportTextBytes - 1));
  b.reportIncludeScreenshot = true;
  b.reportIncludePenLog = true;
  SaveFault fault = SaveFault::kNone;
  if (WriteBugReportNow(app, ctx.renderer, ctx.openFolder, &fault) != kOk)
    return "error: could not write " + b.reportPath + ": " + WriteFaultCause(fault) + "\n";
  return "ok - " + b.reportPath + "\n";
}

}  // namespace

const char* BridgeHelpText() {
  return "ping                    - liveness\n"
         "quit                    - bring the app down the clean way\n"
         "front                   - pull the window to the foreground (do this before hand)\n"
         "state                   - everything the app knows, as json\n"
         "rects                   - where the chrome put each strip (and the dialog in front), as json\n"
         "shot [path] [x y w h]   - png of THIS frame's backbuffer, optionally cropped (any path may be \"quoted\")\n"
         "set <key> <value>       - see below\n"
         "hand <steps>            - drive the cursor; see below\n"
         "hand                    - steps still queued (0 == done)\n"
         "hand clear              - throw the queue away\n"
         "press <control>         - click a control by its name under state's chrome.controls; refused\n"
         "                          while a dialog in front covers it (chrome.covered)\n"
         "import <kind> <path>    - audio | image | seq (a FOLDER) | gif | video; answers how it went\n"
         "open <path>             - File > Open a .velmo, threaded, with the load bar; answers queued\n"
         "report [doc] [text...]  - Help > Report a Bug; answers 'ok - <zip>' once it is on the Desktop\n"
         "help                    - this\n"
         "\n"
         "set keys: frame tool playing loop zoom fit\n"
         "          tlfold lock dim sheet camframe scrubaudio colorhsv\n"
         "          collapse.left collapse.right timelineh show.<section>\n"
         "(view and aim only - nothing here touches the document)\n"
         "\n"
         "hand steps, ';' between, ONE PER FRAME:\n"
         "  m <x> <y>   move to a screen pixel      d   press left\n"
         "  w <n>       burn n frames in place      u   release left\n"
         "  k <chord>   tap, e.g. c / ctrl+c / ctrl+shift+z\n"
         "  kd/ku <c>   hold and release, e.g. kd shift ... ku shift\n"
         "  d/u [l|r|m] which button - bare is left, r right, m middle\n"
         "  t <text>    type into the focused field, spaces and all\n"
         "  s <n>       wheel n notches where the cursor is, + up\n"
         "  e.g.  hand m 400 620; d; m 520 660; u\n"
         "(k is for chords and shortcuts - it sends the key and nothing\n"
         " else, so a field never sees a character from it. t is the one\n"
         " that types; you still need k enter or k tab to commit.)\n"
         "(this one DOES move the film - it's the mouse, so it can do\n"
         " anything you could do with the mouse, undo stack and all.\n"
         " Both halves of it: the widgets AND the paper, so a drag\n"
         " across the canvas draws the stroke you'd get by hand, at\n"
         " mouse pressure, since nobody is holding a pen.)\n";
}

namespace {

std::string AnswerCommand(BridgeContext& ctx, const std::string& request) {
  std::string word, arg;
  SplitFirst(request, word, arg);
  AppState& app = *ctx.app;
  if (word == "ping") return "ok\n";
  if (word == "quit") {
    app.requests.file.quitConfirmed = true;
    ctx.quitRequested = true;
    return ctx.keepWorkAtQuit ? ctx.keepWorkAtQuit() : std::string("ok\n");
  }
  if (word == "help") return BridgeHelpText();
  if (word == "import") return Import(app, arg);
  if (word == "open") {
    std::string error;
    const std::string path = ReadLonePath(arg, "open", error);
    if (!error.empty()) return error;
    if (path.empty()) return "error: open wants a project path\n";
    // One path waits at a time: a second open would take the first one's place unasked.
    if (!app.requests.file.openPath.empty()) return "error: an open is still waiting - ask again once it has run\n";
    // The film is read on a thread of its own, behind its card, and may first ask about unsaved
    // work: what the reply can say is that it was queued.
    app.requests.file.openPath = path;
    return "queued - open " + path + "\n";
  }
  if (word == "report") return Report(ctx, arg);
  if (word == "shot") return Shot(ctx, arg);
  if (word == "rects") return Rects(ctx);
  if (word == "set") return Set(ctx, arg);
  if (word == "hand") return Hand(ctx, arg);
  if (word == "press") return Press(ctx, arg);
  if (word == "state") return State(ctx);
  if (word == "front") {
    if (!ctx.hasWindow || !ctx.bringToFront) return "error: no window handle\n";
    return ctx.bringToFront() ? "ok - foreground\n" : "asked, but windows kept focus where it was\n";
  }
  return "error: unknown command '" + word + "' (try help)\n";
}

}  // namespace

std::string HandleBridgeCommand(BridgeContext& ctx, const std::string& request) {
  std::string reply = AnswerCommand(ctx, request);
  // Served after this frame's drawing and actions: what a command set or queued (a request, hand
  // steps, an open, a notice) is served and drawn by the next frame. The bridge's wake does not
  // bring that frame when the request was read in a frame some other event began, so it is made
  // due here, for every command alike.
  ctx.app->frameWishes.Within(0.0);
  return reply;
}

}  // namespace velmo
