// The shell as the framework's dialogs and the wizard's drive selector use
// it: starting documents and programs, and nodes over the shell's namespace.
// The namespace here is the file system: an item-id list is a path, the
// desktop root is "/", and pictures come from the shared shell image list.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace XShellUtils {

// What GetDisplayName answers: the name inside its folder, or the full path.
inline constexpr unsigned SHGDN_NORMAL = 0x0000;
inline constexpr unsigned SHGDN_INFOLDER = 0x0001;
inline constexpr unsigned SHGDN_FORPARSING = 0x8000;

// Starts a document or program through the shell's verb. The file name is
// quoted for the text form (unless it already begins with a quote; empty
// stays empty); the launcher gets an argument vector, so the quotes never
// reach the program. Empty parameters and folder are passed as none.
bool ShellExecuteFile(const std::string& operation, const std::string& file_name,
                      const std::string& parameters, const std::string& directory);

// The file name as the shell's text form quotes it.
std::string QuoteShellFileName(const std::string& file_name);

// A display name of two or more characters that starts with "?" and a digit
// loses every "?"; any other stays as it is.
std::string StrRetToString(const std::string& name);

// The desktop root's item-id list.
std::string GetDesktopPIDL();

// The index of the item's picture in the shell image list: small unless
// large, the open picture when open.
int GetShellImage(const std::string& pidl, bool large, bool open);

class TShellFolder;

// The item's display name in its parent folder; empty without a parent.
std::string GetDisplayName(const TShellFolder* parent_folder, const std::string& pidl,
                           unsigned flags);

// A node of the shell's namespace: an item relative to its parent node.
class TShellFolder {
 public:
  // Without a parent the node hangs under the desktop root.
  TShellFolder(TShellFolder* parent, const std::string& relative_pidl);
  virtual ~TShellFolder() = default;
  TShellFolder(const TShellFolder&) = delete;
  TShellFolder& operator=(const TShellFolder&) = delete;

  TShellFolder* Parent() const { return parent_; }
  const std::string& RelativeID() const { return relative_; }
  // The parent's absolute list joined with the relative one: the path.
  const std::string& AbsoluteID() const { return absolute_; }
  // The number of ancestors of the given parent (0 for a child of the root).
  int Level() const { return level_; }
  std::vector<std::string>& Details() { return details_; }
  // The name inside the parent's folder.
  std::string DisplayName() const;

 private:
  friend TShellFolder& DesktopRoot();
  struct TRootTag {};
  explicit TShellFolder(TRootTag);

  TShellFolder* parent_ = nullptr;  // not owned
  std::string relative_;
  std::string absolute_;
  int level_ = 0;
  std::vector<std::string> details_;
};

// The one desktop root node of the process.
TShellFolder& DesktopRoot();

// A new node under the desktop root for the list.
std::unique_ptr<TShellFolder> CreateRootFromPIDL(const std::string& pidl);

}  // namespace XShellUtils
