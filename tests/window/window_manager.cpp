#include "tests/window/window_manager.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <thread>

namespace {

// A window manager that follows the desktop conventions names its own window on
// the root window.
bool managerAnnounced(const std::string& displayName) {
  Display* x = XOpenDisplay(displayName.c_str());
  if (x == nullptr) return false;
  Atom check = XInternAtom(x, "_NET_SUPPORTING_WM_CHECK", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* value = nullptr;
  bool announced = XGetWindowProperty(x, DefaultRootWindow(x), check, 0, 1, False, XA_WINDOW, &type,
                                      &format, &count, &after, &value) == Success &&
                   count == 1;
  if (value != nullptr) XFree(value);
  XCloseDisplay(x);
  return announced;
}

}  // namespace

WindowManager::WindowManager(const std::string& displayName) {
  test::Launch launch;
  // The X server's own font, as evilwm finds none of its default.
  launch.command = {"evilwm", "-fn", "fixed"};
  launch.addedEnvironment = {"DISPLAY=" + displayName};
  manager_.emplace(launch);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!(running_ = managerAnnounced(displayName)) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
}
