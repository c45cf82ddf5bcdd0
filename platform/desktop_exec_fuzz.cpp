// Any Exec value reads without harm, and any program with any arguments,
// written into a desktop entry as the installer writes its shortcuts, reads
// back through the entry's value as the same argument vector. The input is
// the program and its arguments, separated by NULs.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/desktop_entry.h"
#include "platform/testing/fuzz_deadline.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  plat::testing::TFuzzDeadline deadline;
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> argv;
  plat::ParseDesktopExec(input, argv);

  std::vector<std::string> words(1);
  for (char c : input) {
    if (c == '\0')
      words.emplace_back();
    else
      words.back() += c;
  }
  plat::TDesktopEntry entry;
  entry.Program = words[0];
  entry.Arguments.assign(words.begin() + 1, words.end());
  const std::string text = plat::DesktopEntryText(entry);
  if (!plat::ParseDesktopExec(plat::DesktopEntryValue(text, "Exec"), argv) || argv != words)
    std::abort();
  return 0;
}
