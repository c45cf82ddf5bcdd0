// The RTF reader and writer the memo loads and saves through; a small
// stand-in serves until the full reader is in the tree.
#pragma once

#include <string>
#include <string_view>

class QTextCursor;
class QTextDocumentFragment;

namespace plat::detail {

bool LooksLikeRtf(std::string_view bytes);
// Inserts the RTF at the cursor; false (nothing inserted) when not RTF.
bool InsertRtf(std::string_view bytes, QTextCursor& cursor);
std::string FragmentToRtf(const QTextDocumentFragment& fragment);

}  // namespace plat::detail
