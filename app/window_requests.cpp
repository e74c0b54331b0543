/*
 * Clears a pending fullscreen request before toggling, then reads the resulting state back from
 * the window.
 */
#include "app/window_requests.h"

namespace velmo {

void ServeWindowRequests(AppState& app, Window& window) {
  ViewState& v = app.requests.view;
  if (v.fullscreenRequested) {
    v.fullscreenRequested = false;
    window.SetFullscreen(!window.IsFullscreen());
  }
  v.fullscreenShown = window.IsFullscreen();
}

}  // namespace velmo
