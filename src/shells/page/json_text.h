// JSON text of objects and whole numbers, written while compiling, for what a
// module tells its page's script once (vistador_page_interface,
// vistador_convert_interface).
#pragma once

namespace page {

// The module holds the finished text and runs nothing to make it. A text longer
// than the array does not compile.
class JsonText {
 public:
  constexpr JsonText& open(const char* name = nullptr) {
    separate();
    if (name) key(name);
    put('{');
    first_ = true;
    return *this;
  }
  constexpr JsonText& close() {
    put('}');
    first_ = false;
    return *this;
  }
  constexpr JsonText& number(const char* name, long long value) {
    separate();
    key(name);
    if (value < 0) put('-');
    unsigned long long rest = value < 0 ? 0ull - value : value;
    char digits[20] = {};
    int count = 0;
    do {
      digits[count++] = static_cast<char>('0' + rest % 10);
      rest /= 10;
    } while (rest > 0);
    while (count > 0) put(digits[--count]);
    first_ = false;
    return *this;
  }
  constexpr const char* text() const { return text_; }

 private:
  constexpr void separate() {
    if (!first_) put(',');
  }
  constexpr void key(const char* name) {
    put('"');
    while (*name) put(*name++);
    put('"');
    put(':');
  }
  constexpr void put(char c) { text_[length_++] = c; }

  char text_[1024] = {};
  int length_ = 0;
  bool first_ = true;
};

}  // namespace page
