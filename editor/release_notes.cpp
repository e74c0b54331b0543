/*
 * Holds the release notes as a constant array of text lines and offers them in two forms: the raw
 * lines, and the entries parsed from them. Both come from the same array, so an edit to the text
 * reaches both. The raw form is only a view, while the parsed form is built on its first request
 * and shared by later callers. Longer sentences are wrapped over several array entries, so one
 * line is not always a whole sentence.
 */
#include "editor/release_notes.h"

namespace velmo {
namespace {

// One line an entry, in the notes' dialect (io/changelog.h).
constexpr const char* kLines[] = {
    "# changelog",
    "",
    "## beta - 2026-08-01",
    "",
    "### lessons",
    "Help > Tutorials now runs seven short lessons live over the editor. Each step points at the",
    "control it talks about and moves on by itself once you have done what it asks.",
    "",
    "- Nothing is locked while a lesson runs: draw, undo and change tools as usual.",
    "- Lessons are plain text files in the tutorials folder beside the program; write your own",
    "and they join the menu.",
    "- Esc, the card's close box or Done ends a lesson.",
    "",
    "### start screen",
    "When Velmo starts without a project, a small welcome card floats over the blank sheet with",
    "New, Open, your recent projects and the lessons. Click anywhere else and start drawing.",
    "",
    "### pose packs",
    "File > Import > Pose lists the reference packs in the poses folder and places one on the",
    "active layer from the playhead forward, fitted to the canvas, as a single undo step.",
    "",
    "## beta - 2026-07-31",
    "",
    "### layer folders",
    "Layers can be gathered into groups in the dope sheet. A group's header folds its layers",
    "away and moving the header moves the whole group.",
    "",
    "### smaller things",
    "- A tool used on a locked layer shows a padlock where you clicked instead of doing nothing.",
    "- The Window menu shows and hides each card and folds either column.",
    "",
    "## beta - 2026-07-29",
    "",
    "### camera",
    "Every cut has its own camera keys. The Camera card sets, deletes and eases them, and the",
    "red export frame on the canvas follows the camera while you play.",
    "",
    "### x-sheet",
    "File > Export X-Sheet (PDF) prints the exposure sheet on A4 or Letter, with the number of",
    "frames per page of your choice.",
    "",
    "## beta - 2026-07-28",
    "",
    "### sound",
    "WAV and MP3 files import as sound rows under the layers. Scrubbing the ruler plays each",
    "frame's slice of sound, which is how lip sync is timed.",
    "",
    "### smaller things",
    "- The loop button repeats the cut, the scene or a marked range.",
    "- Shift+I and Shift+O mark the loop range.",
    "",
    "## beta - 2026-07-27",
    "",
    "### export",
    "File > Export writes a PNG sequence or an animated GIF, and a video through the moviq",
    "plug-in when ffmpeg is installed. A title card can go before or after the film.",
    "",
    "### autosave",
    "Work is saved in the background every little while. After a crash, Velmo offers the",
    "recovered work the next time it starts.",
    "",
    "## beta - 2026-07-25",
    "",
    "### palette",
    "Every swatch of the palette has a stable id, and painted pixels remember it: change a",
    "swatch and everything painted with it changes too.",
    "",
    "### fill",
    "The fill bucket closes small gaps in the line before it fills.",
    "",
    "## beta - 2026-07-24",
    "",
    "### first beta",
    "The first public beta: cels on layers, the dope sheet with keys and holds, onion skin,",
    "pressure brushes and the single .velmo project file.",
    "",
    "Thank you for trying it. Help > Report a Bug puts everything we need into one file.",
};

}  // namespace

// The span views the array in place, without a copy. The array has static storage, so the view and
// its strings stay valid for the whole run, and the length is deduced from the array's type.
std::span<const char* const> ReleaseNoteLines() { return kLines; }

const std::vector<ChangelogLine>& ReleaseNotes() {
  // The first call to get here does the parsing; a thread that arrives meanwhile waits for it to
  // finish instead of starting its own. If the parse throws, the static stays uninitialised and
  // the next call tries again. The count comes from the array itself, so adding a line needs no
  // change here.
  static const std::vector<ChangelogLine> notes = ParseChangelogLines(kLines, std::size(kLines));
  return notes;
}

}  // namespace velmo
