// A file name as the tools' messages show it: the host's way (shells/host).
#pragma once

#include "shells/host/shown_name.h"

namespace tool {

using host::shownName;

}  // namespace tool
