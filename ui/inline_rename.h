#pragma once
// One inline rename field at a time, shared by the timeline (layers, groups, cuts) and the
// cards (cuts, scenes, a cut's length typed as text). BeginInlineRename records what is being
// renamed and the starting text; DrawInlineRename places the field wherever that target is drawn
// this frame and answers true once, when Enter is pressed or the field is left with text in it.

#include <cstdint>

namespace velmo {

enum : std::int32_t {
  kRenameNone = 0,
  kRenameLayer = 1,
  kRenameCut = 2,
  kRenameScene = 3,
  kRenameGroup = 4,
  kRenameCutLength = 5,
};

inline constexpr std::int32_t kRenameTextBytes = 64;  // up to 63 characters

// Starts a rename; the text is cut to 63 bytes on a character boundary.
void BeginInlineRename(std::int32_t kind, std::int32_t index, const char* text);
// True while that target is being renamed.
bool InlineRenameActive(std::int32_t kind, std::int32_t index);
std::int32_t InlineRenameKind();
std::int32_t InlineRenameIndex();
// The field's text: the committed name right after DrawInlineRename answered true.
const char* InlineRenameText();
void CancelInlineRename();
// The field at (x, y) of the given width; focused on its first draw. On Enter or when the field
// is left the rename ends; the answer is true only when the text is not empty.
bool DrawInlineRename(const char* id, float x, float y, float width);

}  // namespace velmo
