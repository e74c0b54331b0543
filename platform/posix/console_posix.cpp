#include "platform/console.h"

namespace velmo {

void AttachParentConsole() {}

}  // namespace velmo
