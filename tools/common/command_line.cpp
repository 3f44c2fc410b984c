/*
 * Walks the parsed words in order: the first help or version word is answered at once, while
 * anything else is collected as a name.
 */
#include "tools/common/command_line.h"

#include "tools/common/tool_process.h"

namespace tool {

int readNames(int argc, char** argv, const Synopsis& synopsis, std::vector<std::string>& names) {
  // Numbered in the order of the options passed below.
  enum { kHelp, kVersion };
  std::vector<CommandWord> words;
  const std::string problem =
      readCommandLine(argc, argv, {{"help", 'h', false}, {"version", '\0', false}}, words);
  for (const CommandWord& word : words) {
    if (word.option == kHelp) return answerHelp(synopsis);
    if (word.option == kVersion) return answerVersion();
    names.push_back(word.value);
  }
  // Looked at last, so a help or version word already read wins over it.
  return problem.empty() ? -1 : usageError(problem.c_str(), synopsis);
}

}  // namespace tool
