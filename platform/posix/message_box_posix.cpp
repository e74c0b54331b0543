#include "platform/message_box.h"

namespace velmo {

// The start-up report already went to standard error; there is no box to show without a window.
void ShowErrorBox(const std::string&, const std::string&) {}

}  // namespace velmo
