// The messages, questions and choosers the wizard's page states and their
// gear show: each goes through the message box routine (or the wizard's
// commands) and gives the caller's default where there is none to ask.
#pragma once

#include <string>

#include "core/error_registry.h"
#include "recovery/recovery_engine.h"
#include "wizard/wizard_texts.h"

namespace wizard {

// The result of the message box routine; the default when there is none.
int ask_user(const std::string& text, int icon, int default_tag, const plat::TClass& row_class);
// A message with an OK button alone.
void tell_user(const std::string& text, int icon);
// The language's warning that no found file is checked.
void warn_nothing_checked();
// Stop (true) or Continue (the default) for a running work thread.
bool ask_stop(const TXWizardText& question);
// Why a scan or restore ended with a code above 1 (other than 11), with the
// record's details.
std::string failure_text(const TXErrorData& error, const TXDRDataGear* data);

// Lets the user choose a restore folder and checks it against the scanned
// disk and the checked files' size; true sets the data gear's TargetFolder.
bool choose_restore_folder(TXDRDataGear& data);

// Runs an image-file dialog command from the data gear's image file: true
// and the chosen name kept on success.
template <class Command>
bool ask_image_file(TXDRDataGear* data) {
  Command command(data ? data->ImageFile : std::string());
  command.Execute();
  if (!command.Success) return false;
  if (data) data->ImageFile = command.FileName;
  return true;
}

}  // namespace wizard
