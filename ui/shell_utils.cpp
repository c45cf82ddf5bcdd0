/*
 * Builds paths for folder nodes, derives display names from them and passes launches and picture
 * requests to the platform. A TShellFolder joins its parent's path with its own once, in the
 * constructor, and keeps the result. The parent is held as a plain pointer, so it must outlive the
 * node.
 */
#include "ui/shell_utils.h"

#include <cctype>

#include "platform/process.h"
#include "platform/shell_images.h"

namespace XShellUtils {

namespace {

// "/" with "/media" gives "/media"; "/media" with either "card" or "/card" gives "/media/card".
std::string JoinPath(const std::string& folder, const std::string& relative) {
  if (relative.empty()) return folder;
  if (relative.front() == '/') return folder == "/" ? relative : folder + relative;
  if (!folder.empty() && folder.back() == '/') return folder + relative;
  return folder + "/" + relative;
}

}  // namespace

std::string QuoteShellFileName(const std::string& file_name) {
  if (file_name.empty() || file_name.front() == '"') return file_name;
  return "\"" + file_name + "\"";
}

bool ShellExecuteFile(const std::string& operation, const std::string& file_name,
                      const std::string& parameters, const std::string& directory) {
  return plat::ShellExecute(operation, QuoteShellFileName(file_name), directory, parameters);
}

std::string StrRetToString(const std::string& name) {
  // The cast matters: isdigit is undefined for negative char values, which the bytes of non-ASCII
  // names can be.
  if (name.size() < 2 || name[0] != '?' || !std::isdigit(static_cast<unsigned char>(name[1])))
    return name;
  std::string out;
  for (char c : name)
    if (c != '?') out += c;
  return out;
}

std::string GetDesktopPIDL() { return "/"; }

int GetShellImage(const std::string& pidl, bool large, bool open) {
  return plat::ShellImageIndex(pidl, large, open);
}

std::string GetDisplayName(const TShellFolder* parent_folder, const std::string& pidl,
                           unsigned flags) {
  if (!parent_folder) return {};
  std::string path = JoinPath(parent_folder->AbsoluteID(), pidl);
  // The parsing form is returned whole, before trailing slashes and "?" marks are dropped.
  if (flags & SHGDN_FORPARSING) return path;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  auto slash = path.rfind('/');
  std::string name = slash == std::string::npos || path == "/" ? path : path.substr(slash + 1);
  return StrRetToString(name);
}

TShellFolder::TShellFolder(TRootTag) : relative_(GetDesktopPIDL()), absolute_(GetDesktopPIDL()) {}

TShellFolder::TShellFolder(TShellFolder* parent, const std::string& relative_pidl)
    : parent_(parent ? parent : &DesktopRoot()), relative_(relative_pidl) {
  absolute_ = JoinPath(parent_->AbsoluteID(), relative_);
  // Counting starts at the parent's own parent: a node below "card" in "/media" passes "/media"
  // and the root and gets 2.
  if (parent)
    for (TShellFolder* p = parent->parent_; p; p = p->parent_) ++level_;
}

std::string TShellFolder::DisplayName() const {
  return GetDisplayName(parent_, relative_, SHGDN_INFOLDER);
}

// The tag constructor sets no parent; the public one would call DesktopRoot again while this
// static is still being built.
TShellFolder& DesktopRoot() {
  static TShellFolder root{TShellFolder::TRootTag{}};
  return root;
}

std::unique_ptr<TShellFolder> CreateRootFromPIDL(const std::string& pidl) {
  return std::make_unique<TShellFolder>(nullptr, pidl);
}

}  // namespace XShellUtils
