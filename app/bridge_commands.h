#pragma once
// HandleBridgeCommand: one remote-control request in, one reply out. Commands only look at the
// state or set request flags and queue hand steps; what they ask for is served by the frame's
// actions in the next frame, under the same rules as the menus (nothing reshapes the film while
// a save or open job reads it). Plain code over plain data, so every reply is tested without a
// window; what belongs to the interface (its rects, options and snapshot) comes in as hooks.

#include <cstdint>
#include <functional>
#include <string>

#include "app/hand_steps.h"
#include "editor/app_state.h"
#include "platform/renderer.h"

namespace velmo {

struct BridgeChromeRects {
  // The order the bridge's "rects" lists them in.
  enum Index { kMenu, kToolbar, kDockLeft, kDockRight, kTimeline, kLayerNames, kTransport, kHole, kCount };
  FloatRect rects[kCount];
  // The frame of the dialog in front and its stable id ("prefs-dialog"); empty id: none shows.
  std::string dialogId;
  FloatRect dialog;
};

// A control the interface shows, by its registry name ("dialog.export-dialog.Cancel").
struct BridgeControl {
  FloatRect rect;
  std::string coveredBy;  // the id of the dialog in front that takes its clicks; "" when it takes one
};

struct BridgeContext {
  AppState* app = nullptr;
  Renderer* renderer = nullptr;  // "shot"; none: the back buffer cannot be read
  HandQueue* hand = nullptr;
  std::int32_t windowWidth = 0;  // logical pixels
  std::int32_t windowHeight = 0;
  bool hasWindow = false;
  bool quitRequested = false;    // set by "quit"; the shell keeps the recovery files when unsaved
  std::string dataFolderPng;     // "bridge.png" in the data folder: where a bare "shot" writes
  HandKeyLookup keyLookup;       // the interface library's key names
  std::function<bool(BridgeChromeRects&)> chromeRects;  // false: no layout yet
  // An interface option by key; false when there is no such key.
  std::function<bool(const std::string& key, std::int32_t value)> setUiOption;
  // Whether there is an interface option by that key, so a value that is no number is told apart
  // from a key that is not there.
  std::function<bool(const std::string& key)> isUiOption;
  // The interface snapshot's JSON members for the "chrome" line (without braces).
  std::function<std::string()> chromeState;
  // A shown control by name, for "press"; false when none by that name shows.
  std::function<bool(const std::string& name, BridgeControl& out)> findControl;
  std::function<bool()> bringToFront;  // null without a native window
  // "quit": ends the run's keeping of the work now and says what became of it (null: "ok").
  std::function<std::string()> keepWorkAtQuit;
  // "report": opens the folder a report was written to, as the dialog's report does (null: left shut).
  std::function<bool(const std::string&)> openFolder;
};

std::string HandleBridgeCommand(BridgeContext& ctx, const std::string& request);

// The fixed help text.
const char* BridgeHelpText();

}  // namespace velmo
