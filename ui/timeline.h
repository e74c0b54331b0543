#pragma once
// The timeline panel in the bottom strip: header, cut band, ruler, the dope sheet's layer
// column and cells, the camera-key row and the sound rows. Drawn every frame by the chrome.

namespace velmo {

struct AppState;

void DrawTimeline(AppState& app, float x, float y, float w, float h);

}  // namespace velmo
