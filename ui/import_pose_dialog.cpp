/*
 * Draws the pack picker and turns the user's choice into a request; the import itself is not done
 * here. The pack list, the scan flag and the selection live in file-level variables between
 * frames, and packCardOpen in the app's import requests decides whether anything is drawn.
 * Clearing the scan flag is how both a closed dialog and the Rescan button ask for a new scan on a
 * later draw.
 */
#include "ui/import_pose_dialog.h"

#include <imgui.h>

#include <cstdio>
#include <vector>

#include "editor/pose_packs.h"
#include "editor/write_failure.h"
#include "io/file_moves.h"
#include "io/png_sequence_exporter.h"
#include "platform/file_dialogs.h"
#include "platform/paths.h"
#include "ui/dialogs/dialog_frame.h"
#include "ui/dialogs/web_pages.h"

namespace velmo {
namespace {

// ImGui takes the window's identity from the part starting at "###", so the visible title can
// change without making it a new window.
constexpr const char* kWindowName = "Import Pose###import-pose";

std::vector<PosePack> g_packs;
bool g_scanned = false;
// Index into g_packs, or -1 when there is nothing to choose.
std::int32_t g_selected = -1;

}  // namespace

void DrawImportPoseDialog(AppState& app) {
  ImportRequests& im = app.requests.imports;
  if (!im.packCardOpen) {
    g_scanned = false;  // the next opening scans again
    return;
  }
  if (!g_scanned) {
    ScanPosePacks(g_packs);
    g_scanned = true;
    // Each scan moves the selection back to the first pack, since old indexes may point at other
    // packs.
    g_selected = g_packs.empty() ? -1 : 0;
  }
  if (!BeginDialog(im.packCardOpen, kWindowName, 400.0f)) return;
  if (g_packs.empty()) {
    Wrapped("No pose packs are installed yet. The free Tevrin packs of photographed motion can be downloaded from "
            "the Velmo page; unzip them into the program folder.");
    ImGui::Spacing();
    DimWrapped("A pack is simply a folder of numbered images in poses%c beside the program, with an optional pose.ini "
               "whose name= and credit= lines label it.",
               PathSeparator());
    ImGui::Spacing();
    if (DialogButton("Open the Velmo page", 180.0f)) static_cast<void>(ShellOpen(kVelmoDownloadPage));
  } else {
    Wrapped("Reference frames land on the active layer from the playhead forward, fit to the canvas. Draw over them "
            "on the layer above, then delete the reference when the drawing stands on its own. Too big? Drag-select "
            "the landed frames in the dope sheet and use the Transform tool - one commit resizes every drawing in the "
            "block.");
    ImGui::Spacing();
    if (ImGui::BeginListBox("##pose-packs", ImVec2(-1.0f, 150.0f))) {
      for (std::size_t i = 0; i < g_packs.size(); ++i) {
        const PosePack& pack = g_packs[i];
        char label[320];
        // The "##pack" suffix is not displayed; its index keeps two packs with the same name and
        // frame count apart for ImGui.
        std::snprintf(label, sizeof label, "%s  (%d frames)##pack%zu", pack.name.c_str(), pack.frameCount, i);
        if (ImGui::Selectable(label, std::int32_t(i) == g_selected)) g_selected = std::int32_t(i);
        if (!pack.credit.empty() && ImGui::IsItemHovered()) ImGui::SetTooltip("%s", pack.credit.c_str());
      }
      ImGui::EndListBox();
    }
    ImGui::Spacing();
    if (DialogButton("Place on active layer", 180.0f, g_selected >= 0 && std::size_t(g_selected) < g_packs.size())) {
      // The path and both flags together form the request. The old message is cleared so that it
      // is not taken for the result of this one.
      im.importPath = g_packs[std::size_t(g_selected)].path;
      im.importSequenceRequested = true;
      im.sequenceFromPack = true;
      im.packMessage.clear();
    }
  }
  if (!im.packMessage.empty()) {
    ImGui::Spacing();
    Wrapped("%s", im.packMessage.c_str());
  }
  DialogFooter();
  if (DialogButton("Open the poses folder", 160.0f)) {
    const std::string folder = DataFilePath("poses");
    // A folder that cannot be made is told with its cause; there is nothing to open then.
    if (const WriteOutcome made = MakeFoldersOutcome(folder); !made.ok())
      TellWriteFailure(app, WriteFailureText("make the poses folder", folder, made.fault, ""), "Poses");
    else
      static_cast<void>(ShellOpen(folder));
  }
  ImGui::SameLine();
  // Takes effect on the next draw; the list already drawn in this frame stays as it was.
  if (DialogButton("Rescan", 80.0f)) g_scanned = false;
  ImGui::SameLine();
  if (DialogButton("Close", 80.0f) || DialogEscape()) CloseDialog(im.packCardOpen);
  EndDialog();
}

}  // namespace velmo
