#pragma once
// The interface settings kept in dock.ini: which of the seven cards are shown, on which side,
// in which order and folded or not, the two columns' collapse, the timeline height and a set of
// view options. One process-wide record; every setter rewrites dock.ini at once.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace velmo {

enum DockCard : std::int32_t {
  kCardColor, kCardPalette, kCardValues, kCardTools, kCardBrush, kCardScenes, kCardCamera, kDockCardCount
};
inline constexpr std::int32_t kToolOrderCount = 11;
inline constexpr std::int32_t kSideLeft = 0;
inline constexpr std::int32_t kSideRight = 1;

struct DockSettings {
  std::array<std::int32_t, kDockCardCount> order{0, 1, 2, 3, 4, 5, 6};
  std::array<bool, kDockCardCount> folded{};
  std::array<std::int32_t, kDockCardCount> side{0, 0, 0, 0, 0, 1, 1};  // by card number
  std::array<bool, kDockCardCount> shown{true, true, true, true, true, true, true};
  std::array<bool, 2> collapsed{};
  float timelineHeight = 225.0f;
  bool dim = false;
  bool timelineFolded = false;
  bool transportLock = false;
  bool colorHsv = false;
  bool sheet = true;
  bool scrubAudio = true;
  bool cameraFrame = true;
  float brushBox = 0.0f;  // 0: not set
  float palBox = 0.0f;
  std::int32_t sheetFrameKind = 0;  // 0 16:9, 1 3:2, 2 4:3, 3 full field
  std::array<float, 4> sheetFrameColor{0.769f, 0.231f, 0.2f, 0.882f};
  std::int32_t onionBehind = 1;  // 0..3
  std::int32_t onionAhead = 1;
  float onionStrength = 0.4f;    // 0.05..1
  bool onionAllLayers = false;
  std::array<std::int32_t, kToolOrderCount> toolOrder{6, 7, 8, 4, 9, 10, 3, 5, 11, 12, -1};
};

// The snapshot CaptureUiState fills, for the bridge.
struct UiState {
  bool timelineFolded = false;
  bool transportLock = false;
  bool leftCollapsed = false;
  bool rightCollapsed = false;
  bool dim = false;
  bool sheet = false;
  bool scrubAudio = false;
  bool cameraFrame = false;
  std::int32_t sheetFrameKind = 0;
  std::array<float, 4> sheetFrameColor{};
  float timelineHeight = 0.0f;
  std::string order;  // card ids joined by ","
  std::string sides;  // "L"/"R" per card in order
  std::string shown;  // "1"/"0" per card in order
};

const char* CardId(std::int32_t card);     // "" outside 0..6
const char* CardTitle(std::int32_t card);  // "" outside 0..6
std::int32_t FindCard(std::string_view id);  // -1 when no card has the id

// The live settings; LoadDockIni runs once, on the first column draw.
DockSettings& Dock();
void LoadDockIni();
void EnsureDockLoaded();
[[nodiscard]] bool SaveDockIni();  // false (and a log line) when the file could not be replaced
std::string DockIniPath();
// For tests: where dock.ini is read and written (empty: beside the program).
void SetDockIniPathForTest(const std::string& path);

// dock.ini text over `settings` (unrecognised or malformed values keep what was there) and back.
void ParseDockIni(std::string_view text, DockSettings& settings);
std::string FormatDockIni(const DockSettings& settings);

std::int32_t CountShownCards(std::int32_t side);
bool IsCardShown(std::int32_t card);
void SetCardShown(std::int32_t card, bool on);
bool IsCameraFrameShown();
void SetCameraFrameShown(bool on);
bool SetUiOption(const char* name, float value);
// Whether SetUiOption knows the name (changes nothing).
bool IsUiOption(const char* name);
void CaptureUiState(UiState& out);

}  // namespace velmo
