#pragma once
// Popups whose open flag was cleared from outside the interface pass (the bridge, an action):
// ImGui keeps such a popup on its stack until it is closed from inside it, and an invisible modal
// left there would keep every click from the rest of the window.

namespace velmo {

// Closes the popup of this window name (at the current ID level) when it is still open.
void CloseStalePopup(const char* windowName, bool modal);

}  // namespace velmo
