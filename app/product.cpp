/*
 * Composes the title and build id, with a fallback when the build defines no revision.
 */
#include "app/product.h"

#ifndef VELMO_REVISION
#define VELMO_REVISION "0000000"
#endif

namespace velmo {

std::string ProductTitle() { return "Velmo BETA RELEASE - build " + std::to_string(kBuildNumber); }

std::string BuildId() { return ProductTitle() + " (" + VELMO_REVISION + ")"; }

}  // namespace velmo
