// The text of a printed PDF file, for tests of printing: the document's
// title and each page's text in drawing order, a line break wherever the
// baseline moves. It reads what the toolkit's PDF writer makes (compressed
// content streams, fonts with a ToUnicode map), not every PDF there is.
#pragma once

#include <string>
#include <vector>

namespace plat::testing {

struct TPdfText {
  std::string Title;
  std::vector<std::string> Pages;  // UTF-8, lines ended by "\n"
};

// False (with a test failure saying why) when the file is not such a PDF.
bool ReadPdfText(const std::string& path, TPdfText& text);

}  // namespace plat::testing
