#pragma once
// The updater's own file version, read from its version resource.
#include <string>

#include "platform/own_image.h"

namespace tilo {

// "1.0.0.0" from the VS_FIXEDFILEINFO of resource 1 of type RT_VERSION; "unknown" without one.
std::string OwnVersion(OwnImage& image);

}  // namespace tilo
