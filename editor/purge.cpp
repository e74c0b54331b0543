/*
 * Tombstones the cels that neither an exposure nor the history refers to, in two requests that
 * share PurgeState. A count request fills in the dialog's numbers; a later purge request works the
 * list out afresh, since the film may have changed while the dialog stood open. Both take their
 * list from PurgeableCels.
 */
#include "editor/purge.h"

#include <algorithm>
#include <cstdio>

#include "editor/app_state.h"
#include "editor/file_jobs.h"
#include "editor/inbetween_action.h"

namespace velmo {
namespace {

constexpr double kBytesToMb = 9.5367431640625e-7;  // 1 / 1048576

}  // namespace

std::vector<std::uint32_t> PurgeableCels(const Document& doc, const History& history) {
  std::vector<std::uint32_t> ids = doc.UnreferencedCels();
  // Sorted because the filter below looks each id up by binary search.
  std::vector<std::uint32_t> held = history.HeldCelIds();
  std::sort(held.begin(), held.end());
  std::erase_if(ids, [&](std::uint32_t id) { return std::binary_search(held.begin(), held.end(), id); });
  return ids;
}

std::string PurgeMessage(std::int32_t count, std::uint64_t bytes) {
  if (count <= 0) return "Nothing was unlinked - nothing purged.";
  const double mb = double(bytes) * kBytesToMb;
  char line[128];
  // Below 1 MB the line switches to KB: 524288 bytes reads 512 KB, where whole megabytes would
  // show 0.
  if (mb >= 1.0)
    std::snprintf(line, sizeof line, "Purged %d %s - freed %.0f MB.", count, count == 1 ? "cel" : "cels", mb);
  else
    std::snprintf(line, sizeof line, "Purged %d %s - freed %.0f KB.", count, count == 1 ? "cel" : "cels",
                  double(bytes) / 1024.0);
  return line;
}

void PurgeUnlinkedCels(AppState& app) {
  Editor& ed = app.editor;
  PurgeState& p = app.requests.purge;
  if (p.purgeCountRequested) {
    p.purgeCountRequested = false;
    if (!app.requests.stroke.strokeActive) {
      const std::vector<std::uint32_t> ids = PurgeableCels(ed.document, ed.history);
      p.purgeCount = std::int32_t(ids.size());
      p.purgeBytes = std::int64_t(ed.document.CelBytes(ids));
      p.purgeMessage.clear();
      p.purgeDialogOpen = true;
    }
  }
  // The request flag stays set while the film is busy, so a later call picks the purge up.
  if (!p.purgeRequested || FilmBusy(app)) return;  // a save reads the cels: the purge waits
  p.purgeRequested = false;
  app.autosaver.StopWorker();
  // The purge settles what the film holds; in-betweens still outstanding would add to it again.
  CancelInbetweens(app);
  // Noted before any cel is tombstoned, so the check below can look the cel up by id without
  // reading through the old pointer.
  const std::uint32_t strokeCelId = ed.strokeCel ? ed.strokeCel->id : kNoCel;
  const std::vector<std::uint32_t> ids = PurgeableCels(ed.document, ed.history);
  const std::uint64_t bytes = ed.document.CelBytes(ids);
  for (std::uint32_t id : ids) ed.document.TombstoneCel(id);
  if (!ids.empty()) {
    app.editor.MarkChanged();
    if (strokeCelId != kNoCel && !ed.document.CelById(strokeCelId)) ed.strokeCel = nullptr;
  }
  const std::int32_t n = std::int32_t(ids.size());
  p.purgeMessage = PurgeMessage(n, bytes);
  std::printf("[app] purged %d unlinked cel(s), freed %.1f MB\n", n, double(bytes) * kBytesToMb);
  std::fflush(stdout);
}

}  // namespace velmo
