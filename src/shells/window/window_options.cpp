#include "shells/window/window_options.h"

#include <cstdlib>

#include "frontend/monitor_picture.h"
#include "shells/host/argument_hints.h"

namespace {

constexpr int kMostScale = 8;
// The window's smallest size (half the picture) and a largest no screen reaches.
constexpr int kLeastWidth = frontend::kWidth / 2, kLeastHeight = frontend::kHeight / 2;
constexpr int kMostSide = 16384;

struct OptionName {
  const char* name;
  const char* value;  // what its value is called; none when it takes none
  bool takesValue() const { return value != nullptr; }
};
constexpr OptionName kOptions[] = {
    {"--fullscreen", nullptr}, {"--sharp", nullptr}, {"--fill", nullptr},
    {"--scale", "N"},          {"--size", "WxH"},
};

// The option `argument` is, by its name before any "=".
const OptionName* findOption(const std::string& argument) {
  std::string name = argument.substr(0, argument.find('='));
  for (const OptionName& option : kOptions)
    if (name == option.name) return &option;
  return nullptr;
}

bool readNumber(const std::string& text, int least, int most, int& number) {
  if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  number = std::atoi(text.c_str());
  return number >= least && number <= most;
}

bool readSize(const std::string& text, int& width, int& height) {
  size_t by = text.find_first_of("xX");
  return by != std::string::npos && readNumber(text.substr(0, by), kLeastWidth, kMostSide, width) &&
         readNumber(text.substr(by + 1), kLeastHeight, kMostSide, height);
}

// Sets what one option says; false, with the reason in `error`, when its value
// is not one it takes.
bool apply(const std::string& name, const std::string& value, WindowOptions& options,
           std::string& error) {
  if (name == "--fullscreen") {
    options.fullscreen = true;
  } else if (name == "--sharp" || name == "--fill") {
    options.scaling = name == "--fill" ? frontend::Scaling::kFill : frontend::Scaling::kSharp;
  } else if (name == "--scale") {
    options.width = options.height = 0;
    if (readNumber(value, 1, kMostScale, options.scale)) return true;
    error = "--scale takes a whole number from 1 to " + std::to_string(kMostScale) + ", not '" +
            value + "'";
    return false;
  } else {
    options.scale = 0;
    if (readSize(value, options.width, options.height)) return true;
    error = "--size takes WIDTHxHEIGHT, at least " + std::to_string(kLeastWidth) + "x" +
            std::to_string(kLeastHeight) + ", not '" + value + "'";
    return false;
  }
  return true;
}

}  // namespace

WindowCommandLine splitCommandLine(const std::vector<std::string>& arguments) {
  WindowCommandLine line;
  size_t end = 0;
  while (end < arguments.size() && arguments[end] != "--") ++end;
  if (arguments.empty() || findOption(arguments[0]) == nullptr || end == arguments.size()) {
    line.programArguments = arguments;
    return line;
  }
  line.optionsRead = true;
  line.programArguments.assign(arguments.begin() + static_cast<std::ptrdiff_t>(end) + 1,
                               arguments.end());
  for (size_t i = 0; i < end && line.error.empty(); ++i) {
    const std::string& argument = arguments[i];
    const OptionName* option = findOption(argument);
    size_t equals = argument.find('=');
    if (option == nullptr) {
      line.error = "'" + argument + "' is not one of the window's options";
    } else if (!option->takesValue() && equals != std::string::npos) {
      line.error = std::string(option->name) + " takes no value";
    } else if (!option->takesValue()) {
      apply(option->name, "", line.options, line.error);
    } else if (equals != std::string::npos) {
      apply(option->name, argument.substr(equals + 1), line.options, line.error);
    } else if (i + 1 < end) {
      apply(option->name, arguments[++i], line.options, line.error);
    } else {
      line.error = std::string(option->name) + " needs a value";
    }
  }
  return line;
}

std::string windowOptionHint(const WindowCommandLine& line) {
  const std::vector<std::string>& arguments = line.programArguments;
  if (line.optionsRead || arguments.empty()) return {};
  std::string command = "vistador";
  if (arguments[0] == "--") {
    for (size_t i = 1; i < arguments.size(); ++i) command += " " + host::shellWord(arguments[i]);
    if (arguments.size() == 1) command += " BASE";
    return "vistador: hint: -- ends the window's options; without any, leave it out: type " +
           command + "\n";
  }
  if (findOption(arguments[0]) == nullptr) return {};
  // The command as it should have been: `--` after the leading options.
  size_t i = 0;
  for (; i < arguments.size(); ++i) {
    const OptionName* option = findOption(arguments[i]);
    if (option == nullptr) break;
    command += " " + host::shellWord(arguments[i]);
    if (option->takesValue() && arguments[i].find('=') == std::string::npos)
      command += " " + (i + 1 < arguments.size() ? host::shellWord(arguments[++i])
                                                 : std::string(option->value));
  }
  command += " --";
  if (i == arguments.size()) command += " BASE";
  for (; i < arguments.size(); ++i) command += " " + host::shellWord(arguments[i]);
  return "vistador: hint: " + host::shellWord(arguments[0]) +
         " is one of the window's options, which end at --: type " + command + "\n";
}
