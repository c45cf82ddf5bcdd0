// RTF read without a window or document: the plain text a rich-text
// document would hold, for callers above the platform that only need words.
#pragma once

#include <cstddef>
#include <string>

namespace plat {

// The text of the RTF bytes, paragraphs ended by U+2029; false when the
// bytes are not RTF.
bool RtfToPlainText(const char* data, size_t size, std::u16string& text);

}  // namespace plat
