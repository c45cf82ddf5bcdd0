// The file dialogs of the window layer: a title, a filter of
// "name (mask)|mask" pairs, a default extension joined to a name typed
// without one, an initial folder and file name; saving asks before
// overwriting, opening can insist on an existing file.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace plat {

enum : unsigned {
  ofOverwritePrompt = 1,
  ofHideReadOnly = 2,
  ofEnableSizing = 4,
  ofFileMustExist = 8
};

class TSaveDialog {
 public:
  std::string Title;
  std::string Filter;      // "Pictures (*.jpg;*.png)|*.jpg;*.png|All (*.*)|*.*"
  std::string DefaultExt;  // without the dot
  std::string InitialDir;
  std::string FileName;  // in: the proposed name; out: the chosen path
  unsigned Options = ofOverwritePrompt | ofHideReadOnly | ofEnableSizing;

  // Shows the dialog modally; true with FileName set on OK.
  bool Execute();

  // The filter as the toolkit's name filters ("name (*.a *.b)").
  std::vector<std::string> NameFilters() const;
  // A typed name as a path: relative names under InitialDir, DefaultExt
  // added when the name has no extension.
  std::string Resolve(const std::string& typed) const;

 protected:
  bool Run(bool open);
};

// The open-file dialog: the same settings; with ofFileMustExist only an
// existing file is taken.
class TOpenDialog : public TSaveDialog {
 public:
  TOpenDialog() { Options = ofFileMustExist | ofHideReadOnly | ofEnableSizing; }
  bool Execute();
};

namespace detail {
// What the user did in a file dialog, for tests: the typed name, and
// whether an existing file may be replaced when the dialog asks.
struct TFileDialogAnswer {
  bool Ok = false;
  std::string Typed;
  bool Overwrite = true;
};
// Called in place of showing a file dialog (save or open: the options tell).
using TFileDialogHook = std::function<TFileDialogAnswer(const TSaveDialog& dialog)>;
void SetFileDialogHook(TFileDialogHook hook);
}  // namespace detail

}  // namespace plat
