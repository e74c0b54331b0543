/*
 * Serves the requests to import or export the film's palette, or a single group of it, as colour
 * model files. Each handler takes its request down, gets a path, reads or writes the file and logs
 * the outcome, with a notice when that fails. While a file dialog is still open the request is put
 * back, so the handler runs again on a later frame. Both imports build a complete new palette and
 * hand it to ReplacePalette, which makes them undoable.
 */
#include "editor/color_model_actions.h"

#include <cstdio>
#include <memory>
#include <utility>

#include "editor/app_state.h"
#include "editor/file_jobs.h"
#include "editor/import_actions.h"
#include "io/palette_io.h"
#include "io/path_form.h"
#include "model/commands/palette_replace_command.h"
#include "platform/path_ops.h"

namespace velmo {
namespace {

// A colour model is written whole beside its file before it replaces it: a failure leaves an
// earlier file as it was, and the notice says so. The cause is told in the words of every other
// export; only a fault the system does not name falls back to what to check.
std::string CouldNotWrite(const std::string& path, bool existed, SaveFault fault) {
  std::string why = SaveFaultText(fault);
  if (why.empty()) why = "check that its folder exists and can be written to";
  std::string text = "Couldn't write " + NameAsTyped(path) + ": " + why + ".";
  if (existed) text += " The earlier " + NameAsTyped(path) + " is kept as it was.";
  return text;
}

// The format must hold exactly one %s, for the path. Flushing makes the line appear at once even
// when the output is buffered.
void Log(const char* format, const std::string& path) {
  std::printf(format, path.c_str());
  std::fflush(stdout);
}

// "[app] <what> FAILED -> <path>: <cause>", the cause in the notice's words.
void LogWriteFailure(const char* what, const std::string& path, SaveFault fault) {
  std::printf("[app] %s FAILED -> %s: %s\n", what, path.c_str(), WriteFaultCause(fault).c_str());
  std::fflush(stdout);
}

// Makes the palette change one undo step: `after` becomes the film's palette.
void ReplacePalette(AppState& app, Palette after, const char* label) {
  app.autosaver.StopWorker();  // the writer reads the palette
  Palette& palette = app.editor.document.palette;
  Palette before = palette;
  // The film gets a copy, and only afterwards is the same palette moved into the command; moving
  // it first would leave nothing reliable to assign. The change is already in place when the
  // command is pushed.
  palette = after;
  app.editor.history.Push(std::make_unique<PaletteReplaceCommand>(std::move(before), std::move(after), label));
  app.requests.document.documentEdited = true;
  app.editor.MarkChanged();
  app.editor.MarkRedraw();
}

// A path waiting in importPath is used directly and the dialog is skipped. The request and the
// path are taken before the stroke check, so an import asked for during a stroke is dropped, not
// delayed.
void ImportColorModel(AppState& app, void* window) {
  ColorModelRequests& r = app.requests.colorModel;
  r.importColorModelRequested = false;
  std::string path = std::move(app.requests.imports.importPath);
  // A moved-from string has no guaranteed content; clearing it keeps a later request from reusing
  // this path.
  app.requests.imports.importPath.clear();
  if (app.requests.stroke.strokeActive) return;
  if (path.empty()) path = OpenFileDialog(window, ColorModelFileFilter(), "Import Color Model");
  if (DialogStillUp()) r.importColorModelRequested = true;  // asked again next frame
  if (path.empty()) return;
  // Reading into a separate palette leaves the film's own as it was when the file cannot be read.
  Palette loaded;
  if (OpenPaletteFile(path, loaded) != kOk) {
    Log("[app] import color model FAILED <- %s\n", path);
    ShowImportNotice(app, "Couldn't read " + NameAsTyped(path) + " as a Velmo color model.");
    return;
  }
  // Starting from the current palette replaces just the parts assigned below. The id counter comes
  // along with the swatches it was counted for, so swatches added later do not repeat a loaded id.
  Palette after = app.editor.document.palette;
  after.name = loaded.name;
  after.swatches = std::move(loaded.swatches);
  after.groups = std::move(loaded.groups);
  after.nextSwatchId = loaded.nextSwatchId;
  ReplacePalette(app, std::move(after), "Import Color Model");
  Log("[app] import color model ok <- %s\n", path);
}

void ExportColorModel(AppState& app, void* window) {
  app.requests.colorModel.exportColorModelRequested = false;
  if (app.requests.stroke.strokeActive) return;
  const Palette& palette = app.editor.document.palette;
  std::string path;
  if (!SaveFileDialog(window, ColorModelFileName(palette, app.displayName), ColorModelFileFilter(), "vpal",
                      "Export Color Model", path) ||
      path.empty()) {
    // No path means either that the user cancelled, which ends the request, or that the dialog is
    // still open, which renews it.
    if (DialogStillUp()) app.requests.colorModel.exportColorModelRequested = true;
    return;
  }
  // Asked before saving, because afterwards the file would exist either way and the notice could
  // not tell whether an earlier one was kept.
  const bool existed = QueryPathTarget(path) == PathKind::kFile;
  SaveFault fault = SaveFault::kNone;
  const bool ok = SavePaletteFile(palette, path, &fault) == kOk;
  if (ok) Log("[app] export color model ok -> %s\n", path);
  else LogWriteFailure("export color model", path, fault);
  if (!ok) ShowImportNotice(app, CouldNotWrite(path, existed, fault), "Export");
}

void ImportGroup(AppState& app, void* window) {
  app.requests.colorModel.importGroupRequested = false;
  if (app.requests.stroke.strokeActive) return;
  const std::string path = OpenFileDialog(window, ColorModelFileFilter(), "Import Group");
  if (DialogStillUp()) app.requests.colorModel.importGroupRequested = true;
  if (path.empty()) return;
  Palette loaded;
  if (OpenPaletteFile(path, loaded) != kOk) {
    Log("[app] import group FAILED <- %s\n", path);
    ShowImportNotice(app, "Couldn't read " + NameAsTyped(path) + " as a Velmo color model.");
    return;
  }
  // Unlike ImportColorModel, this adds to the film's palette: its present swatches and groups
  // stay.
  ReplacePalette(app, WithImportedGroup(app.editor.document.palette, loaded), "Import Group");
  Log("[app] import group ok <- %s\n", path);
}

// The index is both the request and its argument, with -1 for none. It is cleared first and
// restored only while the dialog is open.
void ExportGroup(AppState& app, void* window) {
  const std::int32_t group = app.requests.colorModel.exportGroupIndex;
  app.requests.colorModel.exportGroupIndex = -1;
  const Palette& palette = app.editor.document.palette;
  // The caller has ruled out negative values; the upper bound is checked here because an import or
  // undo may have changed the groups since the request.
  if (group >= palette.GroupCount() || app.requests.stroke.strokeActive) return;
  const Palette model = GroupAsColorModel(palette, group);
  const std::string& groupName = palette.groups[std::size_t(group)].name;
  std::string path;
  if (!SaveFileDialog(window, groupName.empty() ? std::string("group") : groupName, ColorModelFileFilter(), "vpal",
                      "Export Group", path) ||
      path.empty()) {
    if (DialogStillUp()) app.requests.colorModel.exportGroupIndex = group;
    return;
  }
  const bool existed = QueryPathTarget(path) == PathKind::kFile;
  SaveFault fault = SaveFault::kNone;
  const bool ok = SavePaletteFile(model, path, &fault) == kOk;
  if (ok) Log("[app] export group ok -> %s\n", path);
  else LogWriteFailure("export group", path, fault);
  if (!ok) ShowImportNotice(app, CouldNotWrite(path, existed, fault), "Export");
}

}  // namespace

// The list is built on the first call and lives until the program ends, so the returned reference
// stays valid.
const std::vector<DialogFilter>& ColorModelFileFilter() {
  static const std::vector<DialogFilter> filter = {{"Velmo color model", {"vpal"}}, {"All files", {}}};
  return filter;
}

// "Palette" counts as no name at all, so the file is then named after the document.
std::string ColorModelFileName(const Palette& palette, const std::string& documentName) {
  return palette.name.empty() || palette.name == "Palette" ? documentName : palette.name;
}

// An index outside the group list gives a model with an empty name instead of reading past the
// list.
Palette GroupAsColorModel(const Palette& palette, std::int32_t group) {
  Palette model(group >= 0 && group < palette.GroupCount() ? palette.groups[std::size_t(group)].name : std::string());
  for (const Swatch& s : palette.swatches) {
    if (s.group != group) continue;
    Swatch copy = s;
    // The group number only has meaning in the source palette, so each copy is put in group 0.
    // Inserting at the current count keeps the swatches in their order.
    copy.group = 0;
    static_cast<void>(model.Insert(model.SwatchCount(), copy));
  }
  return model;
}

Palette WithImportedGroup(const Palette& palette, const Palette& loaded) {
  Palette out = palette;
  const std::string name = loaded.name.empty() || loaded.name == "Palette" ? std::string("Imported") : loaded.name;
  const std::int32_t g = out.AddGroup(name);
  // Adding by name and colour leaves the loaded swatch ids behind, as they could clash with ids
  // already in the film. The file's own groups are not kept either: a file with three groups
  // arrives as one.
  for (const Swatch& s : loaded.swatches) static_cast<void>(out.Add(s.name, s.rgba, g));
  return out;
}

void HandleColorModelRequests(AppState& app, void* window) {
  if (FilmBusy(app)) return;  // a save or an export reads the palette: the requests wait
  const ColorModelRequests& r = app.requests.colorModel;
  // Imports of a whole model run ahead of the exports, so when both are asked for in one frame the
  // export writes the new palette. r refers to the live requests, so each test sees what the
  // handlers before it changed.
  if (r.importColorModelRequested) ImportColorModel(app, window);
  if (r.exportColorModelRequested) ExportColorModel(app, window);
  if (r.importGroupRequested) ImportGroup(app, window);
  if (r.exportGroupIndex >= 0) ExportGroup(app, window);
}

}  // namespace velmo
