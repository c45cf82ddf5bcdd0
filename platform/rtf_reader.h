// RTF read without a window or document: the plain text a rich-text
// document would hold, for callers above the platform that only need words.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace plat {

// The text of the RTF bytes, paragraphs ended by U+2029; false when the
// bytes are not RTF.
bool RtfToPlainText(const char* data, size_t size, std::u16string& text);
// The targets of the document's links in reading order, one for each run of
// linked text; false when the bytes are not RTF.
bool RtfLinkTargets(const char* data, size_t size, std::vector<std::string>& targets);

}  // namespace plat
