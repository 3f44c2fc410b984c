// One of the machine's events and the calls subscribed to it, in the order they
// subscribed. An event nobody watches costs one load and a branch; each
// subscriber, one call through its std::function.
#pragma once

#include <functional>
#include <utility>

#include "machine/subscription.h"

namespace pc::internal {

// Puts `link` at the end of the list that starts at `head`, and takes it out.
inline void appendLink(SubscriberLink& head, SubscriberLink* link) {
  SubscriberLink* last = &head;
  while (last->next != nullptr) last = last->next;
  last->next = link;
  link->previous = last;
}

inline void unlink(SubscriberLink* link) {
  link->previous->next = link->next;
  if (link->next != nullptr) link->next->previous = link->previous;
}

template <class... Arguments>
class EventList {
 public:
  using Call = std::function<void(Arguments...)>;

  constexpr EventList() = default;
  EventList(const EventList&) = delete;
  EventList& operator=(const EventList&) = delete;

  Subscription subscribe(Call call) {
    auto* subscriber = new Subscriber;
    subscriber->release = release;
    subscriber->call = std::move(call);
    appendLink(head_, subscriber);
    return Subscription(subscriber);
  }

  void notify(Arguments... arguments) const {
    for (const SubscriberLink* link = head_.next; link != nullptr; link = link->next)
      static_cast<const Subscriber*>(link)->call(arguments...);
  }

 private:
  struct Subscriber : SubscriberLink {
    Call call;
  };

  static void release(SubscriberLink* link) {
    unlink(link);
    delete static_cast<Subscriber*>(link);
  }

  SubscriberLink head_;
};

}  // namespace pc::internal
