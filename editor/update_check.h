#pragma once
// Check for Updates: on request the updater plug-in's check is started, then polled once per
// frame until it answers with the newest build number or fails. Runs on the UI thread among the
// frame's actions; without an updater plug-in a request is dropped (the dialog explains why).

#include <cstdint>
#include <string>
#include <string_view>

#include "editor/app_state.h"

namespace velmo {

inline constexpr std::int32_t kUpdateReplyBytes = 256;  // the poll buffer, NUL included
inline constexpr std::int32_t kBuildDigitsMax = 9;       // a longer digit run is not a build

enum class UpdateReplyKind {
  kBuild,      // `build` holds the newest build
  kNoBuild,    // no positive number in the text
  kMalformed,  // a digit run longer than kBuildDigitsMax
};

struct UpdateReply {
  UpdateReplyKind kind = UpdateReplyKind::kNoBuild;
  std::int32_t build = 0;
};

// The newest build in the store's answer: the last positive run of digits ("build 351 of 1.2"
// gives 351). A reply with a run longer than nine digits is refused whole rather than guessed at.
UpdateReply ParseUpdateReply(std::string_view text);

// The messages of a failed check (besides the plug-in's own reason).
inline constexpr const char* kUpdaterRefusedMessage = "the updater refused to start";
inline constexpr const char* kUpdateNoBuildMessage = "the update store answered, but without a build number";
inline constexpr const char* kUpdateMalformedMessage =
    "the update store's answer was malformed (a number too long to be a build)";

// Per frame: serves updateRequested and polls a running check.
void PollUpdateCheck(AppState& app);

}  // namespace velmo
