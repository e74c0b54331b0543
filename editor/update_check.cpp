/*
 * Drives an update check as a small state machine that moves on with each PollUpdateCheck call. A
 * request starts the plug-in, and a running check ends as answered or failed once the poll returns
 * something other than 0. The reply text is cut to a valid length first, then either shown as the
 * reason for a failure or parsed for a build number.
 */
#include "editor/update_check.h"

#include <cstring>

#include "editor/utf8_cut.h"

namespace velmo {
namespace {

// The plug-in's text: up to its first NUL, at most one byte short of the buffer, and never
// ending inside a character (a reason that filled the buffer was cut wherever it was cut).
std::string ReplyText(const char* buffer) {
  const void* nul = std::memchr(buffer, 0, std::size_t(kUpdateReplyBytes));
  const std::size_t length =
      nul ? std::size_t(static_cast<const char*>(nul) - buffer) : std::size_t(kUpdateReplyBytes);
  return CutUtf8(std::string(buffer, length), std::size_t(kUpdateReplyBytes) - 1);
}

}  // namespace

UpdateReply ParseUpdateReply(std::string_view text) {
  UpdateReply reply;
  std::int64_t value = 0;
  std::int32_t digits = 0;
  // Closes the current run of digits. A later positive run overwrites an earlier one, while a zero
  // changes nothing: "351 of 0" still gives 351.
  auto endRun = [&] {
    if (digits > 0 && value >= 1) {
      reply.kind = UpdateReplyKind::kBuild;
      reply.build = std::int32_t(value);
    }
    value = 0;
    digits = 0;
  };
  for (const char c : text) {
    if (c >= '0' && c <= '9') {
      // Nine digits reach at most 999999999, which fits the 32-bit build number. Leading zeros
      // count as digits too.
      if (++digits > kBuildDigitsMax) return UpdateReply{UpdateReplyKind::kMalformed, 0};
      value = value * 10 + (c - '0');
    } else {
      endRun();
    }
  }
  // A number at the very end of the text has no character after it to close its run.
  endRun();
  return reply;
}

void PollUpdateCheck(AppState& app) {
  UpdateCheckState& u = app.requests.updateCheck;
  const UpdaterTable* updater = app.pluginMenus.updaterTable;
  u.updaterAvailable = updater != nullptr;
  if (u.updateRequested) {
    u.updateRequested = false;
    if (updater) {
      if (updater->start() == 0) {
        u.updateState = UpdateState::kRunning;
        u.updateMessage.clear();
        u.newestBuild = 0;
      } else {
        u.updateState = UpdateState::kFailed;
        u.updateMessage = kUpdaterRefusedMessage;
      }
    }
  }
  // A check started just above is already polled in this same call.
  if (u.updateState != UpdateState::kRunning || !updater) return;
  char buffer[kUpdateReplyBytes];
  // Zeroed so that a plug-in that writes nothing yields an empty text.
  std::memset(buffer, 0, sizeof buffer);
  const std::int32_t result = updater->poll(buffer, kUpdateReplyBytes);
  if (result == 0) return;  // still waiting
  const std::string text = ReplyText(buffer);
  if (result < 0) {
    u.updateState = UpdateState::kFailed;
    u.updateMessage = text;
    return;
  }
  const UpdateReply reply = ParseUpdateReply(text);
  if (reply.kind == UpdateReplyKind::kBuild) {
    u.newestBuild = reply.build;
    u.updateState = UpdateState::kAnswered;
  } else {
    u.updateState = UpdateState::kFailed;
    u.updateMessage = reply.kind == UpdateReplyKind::kMalformed ? kUpdateMalformedMessage : kUpdateNoBuildMessage;
  }
}

}  // namespace velmo
