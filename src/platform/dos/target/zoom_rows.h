// DOS draws the zoom's rows with the core's own loop.
#pragma once

#include "display/plain_zoom_rows.h"

using ZoomRows = PlainZoomRows;
