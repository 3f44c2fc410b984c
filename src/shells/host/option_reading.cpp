#include "shells/host/option_reading.h"

#include <getopt.h>

#include "shells/host/shown_name.h"

namespace host {
namespace {

// getopt_long's codes: 1 for an operand (the optstring's leading '-'), each
// option's letter, and past every character the long options' own codes.
constexpr int kOperandCode = 1;
constexpr int kFirstLongCode = 256;

// The long options that `typed` (up to any '=') abbreviates.
std::vector<std::string> abbreviated(const std::string& typed,
                                     const std::vector<OptionSpec>& options) {
  const std::string name = typed.substr(2, typed.find('=') - 2);
  std::vector<std::string> names;
  for (const OptionSpec& option : options)
    if (std::string(option.name).compare(0, name.size(), name) == 0)
      names.push_back(std::string("--") + option.name);
  return names;
}

}  // namespace

std::string readCommandLine(int argc, char** argv, const std::vector<OptionSpec>& options,
                            std::vector<CommandWord>& words) {
  // '-': operands come back in their place, whatever POSIXLY_CORRECT says;
  // ':': a missing value is told apart, and getopt itself prints nothing.
  std::string letters = "-:";
  std::vector<option> table;
  for (size_t i = 0; i < options.size(); ++i) {
    const int code = kFirstLongCode + static_cast<int>(i);
    table.push_back(
        {options[i].name, options[i].takesValue ? required_argument : no_argument, nullptr, code});
    if (options[i].letter != '\0') {
      letters += options[i].letter;
      if (options[i].takesValue) letters += ':';
    }
  }
  table.push_back({nullptr, 0, nullptr, 0});
  auto indexOf = [&](int code) {
    if (code >= kFirstLongCode) return code - kFirstLongCode;
    for (size_t i = 0; i < options.size(); ++i)
      if (options[i].letter == code) return static_cast<int>(i);
    return -1;
  };
  auto named = [&](int code) {
    const int index = indexOf(code);
    return index < 0 ? "-" + std::string(1, static_cast<char>(code))
                     : std::string("--") + options[static_cast<size_t>(index)].name;
  };

  // Every reading starts afresh (0 also resets glibc's state within a word).
  optind = 0;
  opterr = 0;
  for (;;) {
    const int code = getopt_long(argc, argv, letters.c_str(), table.data(), nullptr);
    if (code == -1) break;
    if (code == kOperandCode) {
      words.push_back({CommandWord::kOperand, optarg});
    } else if (code == ':') {
      return named(optopt) + " needs a value";
    } else if (code == '?') {
      if (optopt != 0 && optopt < kFirstLongCode)
        return "unknown option " + shownName("-" + std::string(1, static_cast<char>(optopt)));
      if (optopt != 0) return named(optopt) + " takes no value";
      // An unknown long option, or one that abbreviates several.
      const std::string typed = argv[optind - 1];
      const std::vector<std::string> names = abbreviated(typed, options);
      if (names.size() < 2) return "unknown option " + shownName(typed);
      std::string list;
      for (const std::string& name : names) list += (list.empty() ? "" : ", ") + name;
      return "ambiguous option " + shownName(typed.substr(0, typed.find('='))) + ": " + list;
    } else {
      words.push_back({indexOf(code), optarg != nullptr ? optarg : ""});
    }
  }
  // After "--": operands only.
  for (int i = optind; i < argc; ++i) words.push_back({CommandWord::kOperand, argv[i]});
  return "";
}

}  // namespace host
