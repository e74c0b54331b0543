#pragma once
// The timeline panel in the bottom strip: header, cut band, ruler, the dope sheet's layer
// column and cells, the camera-key row and the sound rows. Drawn every frame by the chrome.

namespace velmo {

struct AppState;
class ThumbnailProvider;

void DrawTimeline(AppState& app, float x, float y, float w, float h);
// Where the animatic band takes its cut pictures; null draws the band without them.
void SetTimelineThumbnails(ThumbnailProvider* provider);

}  // namespace velmo
