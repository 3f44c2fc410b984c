// The null target draws the zoom's rows with the plain loop.
#pragma once

#include "platform/plain_zoom_rows.h"

using ZoomRows = PlainZoomRows;
