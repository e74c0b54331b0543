#pragma once
// FrameContext: what RunApp builds once before the main loop and hands to every RunFrame: the
// window and renderer, the application state, the thumbnail cache, the queued input, and what
// the frame remembers from one turn to the next. RunFrame itself keeps no state.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/canvas_composite.h"
#include "app/frame_sound.h"
#include "app/pointer_gestures.h"
#include "app/touch_gesture_tracker.h"
#include "editor/app_state.h"
#include "editor/autosave_hook.h"
#include "model/image.h"
#include "model/pixel_rect.h"
#include "platform/gui/interface_damage.h"
#include "platform/pointer_event.h"
#include "platform/renderer.h"
#include "paint/compositor_pool.h"
#include "platform/window.h"

namespace velmo {

class ThumbnailCache;
struct Bridge;
struct FrameContext;
struct BridgeChromeRects;

// The interface's pass over the frame: lays out and draws the chrome, sets request flags, and
// says where the canvas hole is. The shell calls it through this hook because the interface
// sits above the shell.
using ChromePass = std::function<void(FrameContext&)>;

struct FrameContext {
  Window* window = nullptr;
  std::int32_t pixelWidth = 0;   // back buffer, physical pixels
  std::int32_t pixelHeight = 0;
  float scale = 1.0f;            // interface scale of the window
  std::int32_t logicalWidth = 0; // pixels / scale, truncated
  std::int32_t logicalHeight = 0;
  Renderer* renderer = nullptr;
  AppState* app = nullptr;
  std::string title;             // the title last given to the window
  ThumbnailCache* thumbnails = nullptr;
  ChromePass chrome;
  // Plays at most one queued remote-control hand step; runs right after the back ends' new frame
  // so the step's mouse position is the last one the interface library sees. Unset: no bridge.
  std::function<void(FrameContext&)> handStep;

  // The remote-control bridge, served once a frame between drawing and presenting, so a "shot"
  // reads the frame just drawn (a flip swap chain leaves the back buffer undefined after it is
  // presented) and what a command requests runs in the next frame. Null: no bridge.
  Bridge* bridge = nullptr;

  std::vector<PointerEvent> pointerQueue;  // filled by the window's pointer callback
  TouchGestureTracker touch;
  PointerArbiter arbiter;                  // pen, touch and mouse arbitration before the queue
  bool handStepWaiting = false;            // a bridge hand step is still queued
  // Hand steps played since the start: input the loop counts as it counts the window's events,
  // so what a step asks for gets the frames after it that a real key or click gets.
  std::uint64_t handStepsPlayed = 0;
  // The chrome's strip rectangles of the last layout (the interface's; empty: none known), for
  // telling a finger on a scrollable panel from one on the canvas.
  std::function<bool(BridgeChromeRects&)> chromeRects;

  float clearColor[4] = {0x16 / 255.0f, 0x16 / 255.0f, 0x1B / 255.0f, 1.0f};
  bool screenshot = false;
  std::int32_t frameCounter = 0;
  ChangesSeen autosaveSeenChange;         // the editor's change counts the autosave last heard of
  std::string screenshotPath;
  int exitCode = 0;                        // what RunApp answers after the loop

  // Remembered from one frame to the next.
  CompositeMemory composite;
  std::unique_ptr<CompositorPool> pool;    // row bands of the canvas composite
  FrameSoundState sound;
  bool uploadHud = false;
  // What the last frame drawn showed, so the next one redraws only what changed.
  InterfaceDamage interfaceDamage;
  std::uint64_t windowChangesDrawn = 0;  // the window's count of changes taken
  CanvasView viewDrawn;
  std::int32_t canvasWidthDrawn = 0;
  std::int32_t canvasHeightDrawn = 0;
};

}  // namespace velmo
