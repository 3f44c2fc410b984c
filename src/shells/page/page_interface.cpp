#include "shells/page/page_interface.h"

#include "machine/pc.h"

namespace page {
namespace {

// JSON text of objects and whole numbers, written while compiling: the module
// holds the finished text and runs nothing to make it. A text longer than the
// array does not compile.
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

  char text_[320] = {};
  int length_ = 0;
  bool first_ = true;
};

constexpr JsonText kInterface = [] {
  JsonText json;
  json.open()
      .number("textBufferBytes", kTextBufferBytes)
      .number("zoomMode", pc::kMode13h)
      .open("drawing")
      .number("bytes", sizeof(Drawing))
      .number("runsMost", monitor::Changes::kMost)
      .number("pixels", offsetof(Drawing, pixels))
      .number("width", offsetof(Drawing, width))
      .number("height", offsetof(Drawing, height))
      .number("runs", offsetof(Drawing, runs))
      .number("firstRow", offsetof(Drawing, firstRow))
      .number("rowCount", offsetof(Drawing, rowCount))
      .close()
      .close();
  return json;
}();

}  // namespace

const char* interfaceText() { return kInterface.text(); }

}  // namespace page
