// The file questions of the install actions put to the user: the message box
// for overwrite, rename and replace, and a small input box for a new name.
#pragma once

#include <cstdint>
#include <string>

#include "installer/install_asker.h"

namespace XInstall {

class TXDialogAsker : public XInstallV::Actions::IXInstallAsker {
 public:
  int32_t AskFile(const XInstallV::Actions::TXFileQuestion& question) override;
  bool InputQuery(uint32_t caption_id, uint32_t prompt_id, std::string& value) override;
};

// The question's text: the existing file's line, a line break, the new one.
std::string FileQuestionText(const XInstallV::Actions::TXFileQuestion& question);

}  // namespace XInstall
