// The questions the install actions put to the user (overwrite or rename a
// file, replace an older one, a new name), behind one small interface: the
// wizard plugs the message dialog and input query in, tests answer from a
// script. Without an asker every question is answered No, so an unattended
// run never overwrites what it was not allowed to.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace XInstallV::Actions {

// The installer's rows of command buttons, as data until the button classes
// exist: each button's caption text id and its tag, the dialog result.
struct TXCmdButton {
  uint32_t CaptionTextId;
  int32_t Result;
};
struct TXCmdRowKind {
  const char* Name;
  std::vector<TXCmdButton> Buttons;
  int32_t CancelButton;  // index of the button Escape presses; -1 none
};
// Results are the buttons' tags.
enum : int32_t { mrNone = 0, mrOk = 1, mrCancel = 2, mrOverwrite = 4, mrYes = 6, mrNo = 7 };
inline constexpr int32_t mrRename = 1;
const TXCmdRowKind& TXCmdOKCancel();
const TXCmdRowKind& TXCmdInstallNoThanks();
const TXCmdRowKind& TXCmdResumeExitSetup();
const TXCmdRowKind& TXCmdRenameOverwriteCancel();
// The framework's Yes/No row (its captions are the framework's own).
const TXCmdRowKind& TXCmdYesNo();

// One question about a file that exists: what is there and what would come.
struct TXFileQuestion {
  uint32_t TextId = 0;     // the existing file's line
  uint32_t NewTextId = 0;  // the new file's line
  uint32_t CaptionId = 0;
  const TXCmdRowKind* Buttons = nullptr;
  std::string FileName;
  std::string OldVersion, NewVersion;
  double OldDate = 0, NewDate = 0;
};

class IXInstallAsker {
 public:
  virtual ~IXInstallAsker() = default;
  // One of the row's results: mrRename, mrOverwrite or mrCancel; mrYes or mrNo.
  virtual int32_t AskFile(const TXFileQuestion& question) = 0;
  // The input query: false when cancelled; `value` holds the proposal.
  virtual bool InputQuery(uint32_t caption_id, uint32_t prompt_id, std::string& value) = 0;
};

// The asker in use (none: every question answered No / Cancel).
IXInstallAsker* InstallAsker();
void SetInstallAsker(IXInstallAsker* asker);

}  // namespace XInstallV::Actions
