// Text filled in as printf does, for the host's messages and help texts that
// carry numbers named elsewhere (the exit statuses).
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>

namespace host {

[[gnu::format(printf, 1, 0)]] inline std::string formattedList(const char* format,
                                                               std::va_list values) {
  std::va_list counted;
  va_copy(counted, values);
  const int length = std::vsnprintf(nullptr, 0, format, counted);
  va_end(counted);
  if (length <= 0) return {};
  std::string text(static_cast<size_t>(length), '\0');
  std::vsnprintf(text.data(), text.size() + 1, format, values);
  return text;
}

[[gnu::format(printf, 1, 2)]] inline std::string formatted(const char* format, ...) {
  std::va_list values;
  va_start(values, format);
  std::string text = formattedList(format, values);
  va_end(values);
  return text;
}

}  // namespace host
