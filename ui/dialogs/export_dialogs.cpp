// Sections: effect parameters - Import Video - Import Animated GIF - Export.
#include "ui/dialogs/export_dialogs.h"

#include <imgui.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "editor/plugin_options.h"
#include "editor/utf8_cut.h"
#include "model/cut.h"
#include "platform/dynamic_library.h"
#include "platform/file_dialogs.h"
#include "ui/dialogs/dialog_frame.h"
#include "ui/dialogs/export_dialog_logic.h"
#include "ui/dialogs/plugin_option_form.h"
#include "ui/dialogs/web_pages.h"
#include "ui/theme.h"
#include "ui/widgets.h"

namespace velmo {

// ---- Effect parameters ----

const PluginMenuEntry* ChosenEffect(const AppState& app) {
  const std::int32_t i = app.requests.effect.effectIndex;
  const auto& entries = app.pluginMenus.effectEntries;
  // The sign is tested before the cast, since -1 as a size_t would be a huge index.
  return i >= 0 && std::size_t(i) < entries.size() ? &entries[std::size_t(i)] : nullptr;
}

// The first flag asks for the work; the second keeps the dialog hidden while the index still names
// an effect.
void ApplyEffect(EffectRequest& effect) {
  effect.effectRequested = true;
  effect.effectApplied = true;
}

// Waits until the request flag has been taken down, then drops the index along with the applied
// mark. Clearing only the mark would make DrawEffectDialog open again on the same effect.
void SettleAppliedEffect(EffectRequest& effect) {
  if (!effect.effectApplied || effect.effectRequested) return;
  effect.effectApplied = false;
  effect.effectIndex = -1;
}

void DrawEffectDialog(AppState& app) {
  EffectRequest& e = app.requests.effect;
  // Settling comes before the lookup, so an index dropped in this frame no longer yields an entry.
  SettleAppliedEffect(e);
  const PluginMenuEntry* entry = ChosenEffect(app);
  // Visibility is worked out anew each frame from the index and the applied mark. This flag is a
  // local, so a button that shuts the dialog must change one of those as well.
  bool open = entry != nullptr && !e.effectApplied;
  // The display name, at most 127 bytes and never cut inside a character.
  const std::string title = (entry ? CutUtf8(entry->name, 127) : std::string()) + "###effect-dialog";
  // Past this return, entry is used without a null test, which relies on BeginDialog giving false
  // when open is false.
  if (!BeginDialog(open, title.c_str(), 360.0f)) return;
  if (entry->optionCount < 1 || !entry->options) {
    DimText("No parameters.");
  } else {
    // A list shorter than the option count is rebuilt, so the form has a value for each option it
    // draws.
    if (e.effectOptionValues.size() < std::size_t(entry->optionCount))
      e.effectOptionValues = BuildPluginOptionValues(entry->options, entry->optionCount);
    DrawPluginOptions(entry->options, entry->optionCount, e.effectOptionValues);
  }
  DialogFooter();
  if (DialogButton("Apply")) {
    ApplyEffect(e);
    CloseDialog(open);
  }
  ImGui::SameLine();
  if (DialogButton("Cancel")) {
    // Without this the unchanged index would bring the dialog back on the next frame.
    e.effectIndex = -1;
    CloseDialog(open);
  }
  EndDialog();
}

// ---- Import Video ----

void DrawImportVideoDialog(AppState& app) {
  VideoImportDialog& v = app.requests.videoImport;
  // The card and its Cancel live here: an import asked for with the dialog shut (a drop, the
  // bridge) or shut from outside while it runs opens it, or nothing could stop the import.
  if (v.videoCard.shown) v.videoDialogOpen = true;
  if (!BeginDialog(v.videoDialogOpen, "Import Video###import-video", 380.0f)) return;
  // One reading per frame keeps the body and the Close button in step.
  const bool importing = v.videoCard.shown;
  if (!(v.importerAvailable || app.pluginMenus.importerAvailable)) {
    Wrapped("%s", VideoImporterMissingText(DynamicLibraryExtension()).c_str());
    if (DialogButton("Open the Velmo page", 180.0f)) static_cast<void>(ShellOpen(kVelmoDownloadPage));
  } else if (importing) {
    const ProgressCard& c = v.videoCard;
    char overlay[64];
    std::snprintf(overlay, sizeof overlay, "%d / %d frames", int(c.done), int(c.total));
    // A total below 1 gives an empty bar instead of a division by zero; 30 of 120 fills a quarter.
    ImGui::ProgressBar(c.total < 1 ? 0.0f : float(c.done) / float(c.total), ImVec2(-1.0f, 0.0f), overlay);
    // This only raises a flag; the progress view stays until the card's shown flag goes down.
    if (DialogButton("Cancel")) v.videoCard.cancelClicked = true;
    ImGui::SameLine();
    DimText("the frames already landed stay");
  } else {
    Wrapped("Frames land on the active layer from the playhead forward, retimed to the film's frame rate and fit to "
            "the canvas.");
    ImGui::Spacing();
    ImGui::SetNextItemWidth(120.0f);
    // The field edits a copy, and only the clamped result is stored: typing -3 stores 0.
    float start = v.videoStartSeconds;
    if (ImGui::InputFloat("Start at (seconds)", &start, 0.0f, 0.0f, "%.1f")) v.videoStartSeconds = ClampVideoStart(start);
    PublishDialogItem("Start at (seconds)");
    ImGui::SetNextItemWidth(120.0f);
    int frames = v.videoFrameCap;
    if (ImGui::InputInt("Frames to take", &frames, 1, 100)) v.videoFrameCap = ClampVideoFrameCap(frames);
    PublishDialogItem("Frames to take");
    ImGui::Spacing();
    if (DialogButton("Choose a file & import...", 200.0f)) {
      // The fields clamp only when edited, so values put into the state by other means are brought
      // into range here, before the import is asked for.
      v.videoStartSeconds = ClampVideoStart(v.videoStartSeconds);
      v.videoFrameCap = ClampVideoFrameCap(v.videoFrameCap);
      app.requests.imports.importVideoRequested = true;
      // An older result would otherwise read as the outcome of this import.
      v.videoMessage.clear();
    }
    if (!v.videoMessage.empty()) Wrapped("%s", v.videoMessage.c_str());
  }
  DialogFooter();
  // A running import keeps the dialog: it shows the progress and the only way to stop it.
  if (DialogButton("Close", kDialogButtonWidth, !importing) || (!importing && DialogEscape()))
    CloseDialog(v.videoDialogOpen);
  EndDialog();
}

// ---- Import Animated GIF ----

void DrawImportGifDialog(AppState& app) {
  ImportRequests& im = app.requests.imports;
  if (!BeginDialog(im.gifDialogOpen, "Import Animated GIF###import-gif", 380.0f)) return;
  Wrapped("Each frame lands as a cel on the active layer from the playhead forward, held for as long as the GIF says, "
          "fit to the canvas.");
  ImGui::Spacing();
  DimText("Timing rounds to the film's frame rate.");
  ImGui::Spacing();
  if (DialogButton("Choose a file & import...", 200.0f)) {
    // The dialog stays open after the request, so a result can show beneath the button.
    im.importGifRequested = true;
    im.importMessage.clear();
  }
  if (!im.importMessage.empty()) Wrapped("%s", im.importMessage.c_str());
  DialogFooter();
  if (DialogButton("Close") || DialogEscape()) CloseDialog(im.gifDialogOpen);
  EndDialog();
}

// ---- Export ----

namespace {

void DrawFormatCombo(ExportDialogState& d, const PluginMenus& menus) {
  const std::string preview = ExportKindLabel(d.exportKind, menus);
  if (ImGui::BeginCombo("Format", preview.c_str())) {
    // Kinds below kExportKindFirstPlugin are built in; the plug-ins follow in menu order, so two
    // plug-ins add two rows.
    const std::int32_t kinds = kExportKindFirstPlugin + std::int32_t(menus.exporterEntries.size());
    for (std::int32_t k = 0; k < kinds; ++k) {
      // Scoping by kind keeps the rows apart when two plug-ins share a display name.
      ImGui::PushID(k);
      // Clicking the format already chosen also resets its path and options.
      if (ImGui::Selectable(ExportKindLabel(k, menus).c_str(), k == d.exportKind)) ChooseExportKind(d, k, menus);
      PublishDialogItem(("Format." + std::to_string(k)).c_str());  // a walk picks a format by its place
      ImGui::PopID();
    }
    ImGui::EndCombo();
  }
  PublishDialogItem("Format");
}

// The camera of the film's first frame, as the export sees it; 0 x 0 when none.
void FirstCamera(const Document& doc, float& w, float& h) {
  // Zeroed first so that the early return leaves 0 x 0, which makes PreviewExportSize use the
  // canvas.
  w = h = 0.0f;
  std::int32_t local = 0;
  const Cut* cut = doc.CutAt(doc.CutAtFrame(0, &local));
  if (!cut) return;
  const CameraKey cam = EvaluateCamera(*cut, local);
  w = cam.w;
  h = cam.h;
}

}  // namespace

void DrawExportDialog(AppState& app) {
  ExportDialogState& d = app.requests.exportDialog;
  const PluginMenus& menus = app.pluginMenus;
  const Document& doc = app.editor.document;
  // The card and its Cancel live here: an export shut out of sight would run with no way to stop it.
  if (d.exportCard.shown) d.exportDialogOpen = true;
  if (!BeginDialog(d.exportDialogOpen, "Export###export-dialog", 420.0f)) return;
  const bool running = d.exportCard.shown;
  // Locks the settings while an export runs. The block ends before the footer so that Cancel stays
  // usable.
  ImGui::BeginDisabled(running);
  // Drawn before the plug-in lookup, so a format picked in this frame already decides which
  // options appear below.
  DrawFormatCombo(d, menus);
  // ImGui takes the ID from ### onward, so the field keeps its identity when the label switches
  // between Folder and File. An edit drops the warning, which spoke of the previous path, and the
  // Overwrite button goes with it.
  if (StringField(d.exportKind == kExportKindPngSequence ? "Folder###path" : "File###path", d.exportPath,
                  std::size_t(kExportPathBytes)))
    d.exportWarning.clear();
  PublishDialogItem("path");
  const PluginMenuEntry* plugin = ExportPluginEntry(d, menus);
  const bool video = plugin && ExporterNeedsFfmpeg(*plugin);
  if (plugin) {
    // A negative count would turn into a huge size_t, hence the floor of 0.
    if (d.exportOptionValues.size() < std::size_t(std::max(plugin->optionCount, 0)))
      d.exportOptionValues = BuildPluginOptionValues(plugin->options, plugin->optionCount);
    DrawPluginOptions(plugin->options, plugin->optionCount, d.exportOptionValues);
    if (video) {
      DimText("Needs FFmpeg - its path is in Preferences.");
      ImGui::SameLine();
      if (ImGui::TextLink("Get FFmpeg")) static_cast<void>(ShellOpen(kFfmpegDownloadPage));
    }
  }
  // The slider works on a clamped copy; the stored scale changes only when the slider is moved.
  int scale = std::clamp(d.exportScale, 10, 100);
  if (SliderIntBeside("Scale", &scale, 10, 100, "%d%%")) d.exportScale = scale;
  PublishDialogItem("Scale");
  if (doc.width > 0) {
    float cw = 0.0f, ch = 0.0f;
    FirstCamera(doc, cw, ch);
    DimText("%s", ExportSizeText(PreviewExportSize(d.exportScale, doc.width, doc.height, cw, ch)).c_str());
  }
  const std::int32_t frames = doc.FilmFrameCount();
  // Runs even with Whole film ticked, so From and To already fit the film when they appear. If the
  // film shrank from 48 frames to 24, a To of 48 becomes 24.
  ClampExportRangeForShow(d, frames);
  ImGui::Checkbox("Whole film", &d.exportWholeFilm);
  PublishDialogItem("Whole film");
  if (!d.exportWholeFilm) {
    ImGui::SetNextItemWidth(80.0f);
    // InputInt writes straight into the state, so an out-of-range number can sit there until the
    // clamp below.
    bool edited = ImGui::InputInt("From", &d.exportFrom, 1, 10);
    PublishDialogItem("From");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(80.0f);
    // The call stands left of the || so that To is drawn even in a frame where From was edited.
    edited = ImGui::InputInt("To", &d.exportTo, 1, 10) || edited;
    PublishDialogItem("To");
    if (edited) d.exportWarning.clear();
    // Needed without an edit too: it mends a last frame before the first, which
    // ClampExportRangeForShow lets through, and so keeps the count shown next at 1 or more.
    ClampExportRangeAfterEdit(d, frames);
    DimText("%s", ExportRangeText(d, frames).c_str());
  }
  if (video) {
    // Disabling the box leaves its tick as it was, so the choice is still there once audio is
    // available.
    ImGui::BeginDisabled(!d.exportHasAudio);
    ImGui::Checkbox("Include audio", &d.exportAudio);
    ImGui::EndDisabled();
    if (!d.exportHasAudio) {
      ImGui::SameLine();
      DimText("(no audio tracks)");
    }
  }
  ImGui::Separator();
  ImGui::Checkbox("Title card", &d.exportTitleCard);
  if (d.exportTitleCard) {
    // Two buttons drive one flag, so exactly one of them is lit.
    if (ImGui::RadioButton("Before the first frame", !d.exportTitleCardAtEnd)) d.exportTitleCardAtEnd = false;
    ImGui::SameLine();
    if (ImGui::RadioButton("After the last frame", d.exportTitleCardAtEnd)) d.exportTitleCardAtEnd = true;
  }
  // Two rules with nothing between them read as a fault: a rule comes only above a text, and
  // the warning has one of its own only below a result line.
  if (!d.exportMessage.empty() || !d.exportWarning.empty()) ImGui::Separator();
  if (!d.exportMessage.empty()) Wrapped("%s", d.exportMessage.c_str());
  if (!d.exportWarning.empty()) {
    if (!d.exportMessage.empty()) ImGui::Separator();
    ImGui::PushStyleColor(ImGuiCol_Text, Theme().warm);
    ImGui::TextWrapped("%s", d.exportWarning.c_str());
    ImGui::PopStyleColor();
  }
  ImGui::EndDisabled();
  DialogFooter();
  if (running) {
    const ProgressCard& c = d.exportCard;
    char overlay[64];
    std::snprintf(overlay, sizeof overlay, "%d / %d frames", int(c.done), int(c.total));
    ImGui::ProgressBar(c.total < 1 ? 0.0f : float(c.done) / float(c.total), ImVec2(-1.0f, 0.0f), overlay);
    if (DialogButton("Cancel")) d.exportCard.cancelClicked = true;
    ImGui::SameLine();
    DimText("%s", d.exportCancelNote.c_str());
  } else {
    // Overwrite only where the writer can replace what the warning names.
    const bool overwrite = !d.exportWarning.empty() && d.exportOverwriteOffered;
    // The label uses the same test as PressExport, so a press counts as confirmation exactly when
    // the button reads Overwrite.
    if (DialogButton(overwrite ? "Overwrite" : "Export")) PressExport(d);
    ImGui::SameLine();
    if (DialogButton("Close")) {
      // With the warning dropped, a reopened dialog starts at Export and needs a new warning
      // before it can confirm an overwrite.
      CloseExportDialog(d);
      CloseDialog(d.exportDialogOpen);
    }
  }
  EndDialog();
}

}  // namespace velmo
