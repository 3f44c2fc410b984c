// Closing an X window as a window manager's close button does.
#pragma once

#include <string>

// Sends WM_DELETE_WINDOW to the window (an X window id in decimal) on the display.
bool closeWindow(const std::string& displayName, const std::string& window);
