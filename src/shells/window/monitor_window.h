// The PC's monitor as a window on the desktop. It shows what the adapter puts out
// whenever it is refreshed, unsynchronised with the program (so a frame can
// tear, as on the PC), and draws only what changed since the last refresh.
#pragma once

#include <SDL.h>

#include "frontend/picture_placement.h"
#include "frontend/screen_tracker.h"
#include "shells/window/window_options.h"

class MonitorWindow {
 public:
  // Opens the window as the options say, or ends the process with status 1 and
  // one line on standard error when there is no display to open it on.
  explicit MonitorWindow(const WindowOptions& options);
  // Leaves the window to the end of the process.
  ~MonitorWindow();
  MonitorWindow(const MonitorWindow&) = delete;
  MonitorWindow& operator=(const MonitorWindow&) = delete;

  void refresh(bool cursorShown);
  // Resized, uncovered, or on another screen: drawn anew at the next refresh.
  void windowChanged() { placed_ = false; }
  void toggleFullscreen();
  // How often the display refreshes, in milliseconds.
  int refreshPeriod() const { return refreshPeriod_; }

 private:
  void place();
  void refreshSurface(bool cursorShown);
  void refreshTexture(bool cursorShown);

  SDL_Window* window_ = nullptr;
  // Drawn by the graphics card: the 640 x 480 picture as a texture it scales.
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  // Drawn by the processor: the picture composed at its size straight into the
  // window's own pixels.
  SDL_Surface* surface_ = nullptr;
  WindowOptions options_;
  frontend::ScreenTracker tracker_;
  frontend::Placement placement_;
  bool placed_ = false;
  int refreshPeriod_ = 16;
};
