// A client's hold on one of the machine's events (pc.h): while it lives, the
// client's call is made at each event; once it is dropped (destroyed, assigned
// over or drop()), never again. Move-only, so that one call has one owner.
#pragma once

#include <utility>

namespace pc {

// A subscriber's place in its event's list: the list's own head, or the
// subscriber before it, and the one after.
struct SubscriberLink {
  SubscriberLink* previous = nullptr;
  SubscriberLink* next = nullptr;
  // Takes the subscriber out of its list and frees it.
  void (*release)(SubscriberLink* self) = nullptr;
};

class [[nodiscard]] Subscription {
 public:
  Subscription() = default;
  explicit Subscription(SubscriberLink* link) : link_(link) {}
  Subscription(Subscription&& other) noexcept : link_(std::exchange(other.link_, nullptr)) {}
  Subscription& operator=(Subscription&& other) noexcept {
    if (this != &other) {
      drop();
      link_ = std::exchange(other.link_, nullptr);
    }
    return *this;
  }
  ~Subscription() { drop(); }

  void drop() {
    if (SubscriberLink* link = std::exchange(link_, nullptr)) link->release(link);
  }
  bool active() const { return link_ != nullptr; }

 private:
  SubscriberLink* link_ = nullptr;
};

}  // namespace pc
