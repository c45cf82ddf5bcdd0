/*
 * Runs the open and save dialogs, which share Run and differ in its flag. If a hook is set, it
 * answers in place of the user and Resolve turns the typed name into a path; otherwise a Qt dialog
 * is shown, which applies the directory and suffix itself. Either way FileName changes only when
 * the result is true.
 */
#include "platform/save_dialog.h"

#include <QFileDialog>
#include <QStringList>
#include <filesystem>

#include "platform/controls_qt.h"

namespace plat {

namespace {

detail::TFileDialogHook& FileDialogHook() {
  // Built on first use and shared by all dialogs in the process.
  static detail::TFileDialogHook hook;
  return hook;
}

std::vector<std::string> Split(const std::string& text, char sep) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t at = text.find(sep, start);
    // Empty parts are kept, so "a;;b" gives three and an empty text gives one. NameFilters relies
    // on this to keep names and masks paired.
    parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return parts;
    start = at + 1;
  }
}

}  // namespace

void detail::SetFileDialogHook(TFileDialogHook hook) { FileDialogHook() = std::move(hook); }

std::vector<std::string> TSaveDialog::NameFilters() const {
  std::vector<std::string> filters;
  if (Filter.empty()) return filters;
  const auto parts = Split(Filter, '|');
  // Takes name and mask pairs; a last name without masks is ignored. "Text (*.txt)|*.txt;*.rtf"
  // becomes "Text (*.txt *.rtf)".
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    std::string name = parts[i];
    // The toolkit reads the masks from the last parentheses: put ours there.
    const size_t open = name.rfind(" (");
    if (open != std::string::npos && !name.empty() && name.back() == ')') name.resize(open);
    std::string masks;
    for (const auto& mask : Split(parts[i + 1], ';'))
      if (!mask.empty()) masks += (masks.empty() ? "" : " ") + mask;
    filters.push_back(name + " (" + masks + ")");
  }
  return filters;
}

std::string TSaveDialog::Resolve(const std::string& typed) const {
  namespace fs = std::filesystem;
  fs::path path(typed);
  if (path.is_relative() && !InitialDir.empty()) path = fs::path(InitialDir) / path;
  // With InitialDir "/data/docs" and DefaultExt "rtf", "../a" becomes "/data/a.rtf". DefaultExt is
  // given without its dot, and a name that has an extension keeps it.
  if (!DefaultExt.empty() && !path.filename().has_extension()) path += "." + DefaultExt;
  return path.lexically_normal().string();
}

bool TSaveDialog::Execute() { return Run(false); }

bool TOpenDialog::Execute() { return Run(true); }

bool TSaveDialog::Run(bool open) {
  namespace fs = std::filesystem;
  if (FileDialogHook()) {
    const detail::TFileDialogAnswer answer = FileDialogHook()(*this);
    if (!answer.Ok || answer.Typed.empty()) return false;
    const std::string path = Resolve(answer.Typed);
    std::error_code ec;
    // With the error code, a path that cannot be examined counts as missing instead of throwing.
    const bool exists = fs::exists(path, ec);
    if (!open && (Options & ofOverwritePrompt) && exists && !answer.Overwrite) return false;
    // The toolkit's dialog does not close on a missing file; the script's
    // user gives up there.
    if (open && (Options & ofFileMustExist) && !exists) return false;
    FileName = path;
    return true;
  }
  detail::EnsureGui();
  QFileDialog dialog(nullptr, QString::fromStdString(Title));
  // Shows Qt's own widget, so the size grip setting below acts on it.
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
  dialog.setFileMode(open && (Options & ofFileMustExist) ? QFileDialog::ExistingFile
                                                         : QFileDialog::AnyFile);
  QStringList filters;
  for (const auto& f : NameFilters()) filters << QString::fromStdString(f);
  if (!filters.isEmpty()) dialog.setNameFilters(filters);
  dialog.setDefaultSuffix(QString::fromStdString(DefaultExt));
  if (!InitialDir.empty()) dialog.setDirectory(QString::fromStdString(InitialDir));
  // Comes after the directory, so that a relative name is taken from there.
  if (!FileName.empty()) dialog.selectFile(QString::fromStdString(FileName));
  // The option is a negative one: it is on when opening, or when no overwrite prompt is wanted.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, open || !(Options & ofOverwritePrompt));
  dialog.setSizeGripEnabled((Options & ofEnableSizing) != 0);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  FileName = dialog.selectedFiles().front().toStdString();
  return true;
}

}  // namespace plat
