#pragma once
// The colour-index self-tests: swatch ids written by fills and pens, the compositor and the
// exporters recolouring tagged pixels, effects unlinking them, and the .vpal colour-model file.

#include <cstdint>
#include <string>

#include "model/document.h"

namespace velmo::harness {

// --indextest: swatch look-up by colour, the index stamp, and a fill's ids through undo and redo.
int RunIndexTest();
// --recolortest: the compositor shows tagged pixels in their swatch's current colour.
int RunRecolorTest();
// --fxindextest: an effect works on the resolved colours, and only an unlinked cel shows it.
int RunFxIndexTest();
// --penlinktest: the pen's changed-pixel mask tags its footprint with the pen's swatch.
int RunPenLinkTest();
// --penlinkexport [dir]: pen strokes tagged with a swatch export, then re-export recoloured.
int RunPenLinkExportTest(const std::string& dir);
// --recolorexport [dir]: an indexed fill exports in the swatch's colour and follows an edit.
int RunRecolorExportTest(const std::string& dir);
// --palettefile [dir]: .vpal round trips, groups, vintage files, moves, refusals and the import step.
int RunPaletteFileTest(const std::string& dir);

// The one-cel film of these tests: layer "line", scene "S", cut "01" of one frame, and a new
// canvas-sized cel named `celName` shown on frame 0. Returns the cel (null when none could be made).
Cel* BuildOneCelFilm(Document& doc, const std::string& celName);

}  // namespace velmo::harness
