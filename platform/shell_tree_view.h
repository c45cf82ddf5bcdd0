// The shell's folder tree: the file system's folders from "/", hidden ones
// too, read when a branch opens and never refreshed behind the user's back.
// The selected folder is the tree's path; a right click selects as well.
#pragma once

#include <string>

#include "platform/controls.h"
#include "platform/method.h"

namespace plat {

using TPathChangedEvent = TMethod<void(TObject* sender, const std::string& path)>;

class TShellTreeView : public TWinControl {
  PLAT_CLASS(TShellTreeView, TWinControl)

 public:
  TShellTreeView() = default;
  explicit TShellTreeView(TComponent* owner) : TWinControl(owner) {}

  // The selected folder; empty while none is selected.
  const std::string& Path() const { return path_; }
  // Selects an existing folder and scrolls it into view, keeping it there
  // while the folders above it are read and when the tree is shown, until
  // the user scrolls; false (nothing changed) for anything else.
  bool SetPath(const std::string& folder);
  // Opens the branches down to the folder and scrolls it into view without
  // selecting it: the tree's starting place.
  void ShowFolder(const std::string& folder);
  // Rereads the folder's branch (after a change made by the program) and
  // opens it.
  void Refresh(const std::string& folder);
  // Whether the selected node is scrolled into view (always without a window).
  bool SelectionVisible() const;
  bool ReadOnly = true;
  TPathChangedEvent OnPathChanged;

 protected:
  QWidget* CreateWidget(QWidget* parent) override;
  void InitWidget() override;
  virtual void PathChanged();

 private:
  void SelectInWidget();
  void ScrollToSelection();
  std::string path_;
  std::string shown_;
  bool selecting_ = false;
};

}  // namespace plat
