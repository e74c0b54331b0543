#pragma once
// The menu bar's menus by title, left to right. The menu bar opens its menus by these names, and
// the keymap files each command under the one that shows it (Preferences > Keyboard heads the
// command with it), so the two name the same menu. Commands no menu shows have headings of
// their own.

namespace velmo {

inline constexpr char kMenuFile[] = "File";
inline constexpr char kMenuEdit[] = "Edit";
inline constexpr char kMenuSelect[] = "Select";
inline constexpr char kMenuView[] = "View";
inline constexpr char kMenuCanvas[] = "Canvas";
inline constexpr char kMenuLayer[] = "Layer";
inline constexpr char kMenuCut[] = "Cut";
inline constexpr char kMenuEffects[] = "Effects";
inline constexpr char kMenuAnimation[] = "Animation";
inline constexpr char kMenuPlayback[] = "Playback";
inline constexpr char kMenuWindow[] = "Window";
inline constexpr char kMenuHelp[] = "Help";

inline constexpr const char* kMenuBarTitles[] = {kMenuFile,   kMenuEdit,    kMenuSelect,    kMenuView,
                                                 kMenuCanvas, kMenuLayer,   kMenuCut,       kMenuEffects,
                                                 kMenuAnimation, kMenuPlayback, kMenuWindow, kMenuHelp};

// Headings of the commands that only a key reaches.
inline constexpr char kKeysTools[] = "Tools";
inline constexpr char kKeysPaint[] = "Paint";

}  // namespace velmo
