#pragma once
// Widgets the dock cards share: the labelled float slider of the brush card, the integer value
// slider of the values card, toggle chips, icon buttons, the ease selector, the foreground and
// background colour pair, the tool glyphs, and a scroll box with the program's own scrollbar.

#include <imgui.h>

#include <cstdint>

namespace velmo {

// One 19 px row: a label column (LabeledSliderColumn) and a track that jumps to the mouse; a
// double-click types a value (divided by `typingScale`). `enabled` false draws it greyed and
// ignores input. Answers whether the value changed; `released` (optional) is set in the frame an
// edit ends.
bool DrawLabeledSlider(const char* label, float& value, float minimum, float maximum, const char* valueText,
                       bool gradient, float typingScale, bool enabled = true, bool* released = nullptr);
// The label column of DrawLabeledSlider rows in the current font: at least 62 px, and wide
// enough for the widest label the cards give such a row ("Close Gap", "Tolerance"), so no label
// runs under its track and the tracks of a card stay aligned.
float LabeledSliderColumn();
// The values card's slider: label column 14 px, a gradient track and a typed-value box.
bool DrawValueSlider(const char* label, std::int32_t& value, std::int32_t maximum, bool wrap, const ImU32* stops,
                     std::int32_t stopCount);
// A chip that flips `flag` when clicked.
bool DrawToggleChip(const char* label, bool& flag, ImVec2 pos, float width, const char* tooltip);
// A 23 x 21 raised button at `pos`; the caller draws its icon centred at the returned centre.
bool DrawIconButton(const char* id, ImVec2 pos, const char* tooltip, ImVec2& centre);
// The four ease buttons and the strength slider; answers whether either changed. `held` is set
// while the strength slider is dragged and `finished` when an edit ended this frame.
bool DrawEaseSelector(const char* scope, std::int32_t& mode, float& strength, bool enabled, bool* held,
                      bool* finished);
void DrawColorPair(ImDrawList* dl, ImVec2 pos, float width, float height, ImU32 fg, ImU32 bg, bool dimmed);
void DrawToolGlyph(ImDrawList* dl, std::int32_t tool, ImVec2 centre, ImU32 colour);
// A number field dragged sideways, one unit a pixel (a hundredth with Alt, ten with Shift), showing
// `format`; a double-click or Ctrl+click types a value. The value follows the pointer from where
// the press began, every pixel counted once the pointer has gone past the drag threshold, so a
// drag that comes back to where it began gives back the value it began from, exactly. Answers
// whether the value changed this frame.
bool DrawDragField(const char* label, float& value, const char* format);
// A panel button drawn sunken when selected, its label centred; answers a click.
bool DrawTabButton(const char* id, const char* label, ImVec2 pos, ImVec2 size, bool selected);

// A scroll region of the given height with a 17 px scrollbar band at its right. Begin answers
// false (and nothing is drawn) when four regions are already open.
bool BeginScrollBox(const char* id, float height, ImVec2 padding);
void EndScrollBox();

// Resets the cursor to the rect's corner and reserves a 19 px row of its width.
void RowSpacer(const ImVec4& rect);

}  // namespace velmo
