/*
 * Sends one client message over a connection of its own; true means it was accepted for sending,
 * not that the window closed.
 */
#include "tests/window/close_window.h"

#include <X11/Xlib.h>

// Asks the window to close as a window manager's close button would.
bool closeWindow(const std::string& displayName, const std::string& window) {
  Display* x = XOpenDisplay(displayName.c_str());
  if (x == nullptr) return false;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = std::stoul(window);
  event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty mask the event goes to the client that created the window.
  bool sent = XSendEvent(x, event.xclient.window, False, NoEventMask, &event) != 0;
  XCloseDisplay(x);
  return sent;
}
