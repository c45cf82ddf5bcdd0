/*
 * Answers the install actions' questions with the process-wide message box and with a small modal
 * form built in code. AskFile turns the data row into the matching button class, joins the text
 * from the language table and hands back the box's result unchanged. InputQuery keeps nothing
 * between calls: its form is made, shown and ended within one call.
 */
#include "installer/install_asker_ui.h"

#include <cmath>
#include <ctime>

#include "core/language_table.h"
#include "core/string_utils.h"
#include "platform/ext_controls.h"
#include "platform/forms.h"
#include "platform/std_controls.h"
#include "ui/command_rows.h"
#include "ui/message_box_proc.h"

namespace XInstall {

namespace A = XInstallV::Actions;

namespace {

// A day count (days since 1899-12-30) as local date and time; empty for 0.
std::string DateText(double days) {
  if (days == 0 || !std::isfinite(days)) return {};
  // 25569 is the number of days from 1899-12-30 to 1970-01-01. So 25570.5 gives 1.5 * 86400 =
  // 129600 seconds, noon UTC on 2 January 1970, which is then shown in local time.
  const std::time_t t = static_cast<std::time_t>(std::llround((days - 25569.0) * 86400.0));
  std::tm tm{};
  if (!localtime_r(&t, &tm)) return {};
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M", &tm);
  return buf;
}

// Rows are compared by address, which works because each row function returns its one static
// object. Null, or a copy of a row, falls through to the Yes/No class.
const plat::TClass& RowClassOf(const A::TXCmdRowKind* kind) {
  if (kind && kind == &A::TXCmdRenameOverwriteCancel())
    return TXCmdRenameOverwriteCancel::StaticClass();
  if (kind && kind == &A::TXCmdOKCancel()) return TXCmdOKCancel::StaticClass();
  if (kind && kind == &A::TXCmdInstallNoThanks()) return TXCmdInstallNoThanks::StaticClass();
  if (kind && kind == &A::TXCmdResumeExitSetup()) return TXCmdResumeExitSetup::StaticClass();
  return TXCmdYesNo::StaticClass();
}

}  // namespace

std::string FileQuestionText(const A::TXFileQuestion& q) {
  const std::string old_line = XCore::Strings::SafeFormat(
      XPulse::Lg::GetText(q.TextId), {q.FileName, q.OldVersion, DateText(q.OldDate)});
  const std::string new_line = XCore::Strings::SafeFormat(XPulse::Lg::GetText(q.NewTextId),
                                                          {q.NewVersion, DateText(q.NewDate)});
  return old_line + "\n" + new_line;
}

int32_t TXDialogAsker::AskFile(const A::TXFileQuestion& q) {
  const plat::TClass& row = RowClassOf(q.Buttons);
  // Without a message box nothing is overwritten.
  if (!MessageBoxProc) return &row == &TXCmdYesNo::StaticClass() ? A::mrNo : A::mrCancel;
  return MessageBoxProc(FileQuestionText(q), XPulse::Lg::GetText(q.CaptionId),
                        TXMessageIcon{kXIconQuestion, {}}, 0, row);
}

bool TXDialogAsker::InputQuery(uint32_t caption_id, uint32_t prompt_id, std::string& value) {
  plat::Owned<plat::TForm> form(plat::New<plat::TForm>(nullptr));
  form->SetCaption(XPulse::Lg::GetText(caption_id));
  form->SetClientSize(360, 104);
  auto* prompt = plat::New<plat::TLabel>(form.get());
  prompt->SetParent(form.get());
  prompt->SetBounds(12, 10, 336, 16);
  prompt->SetCaption(XPulse::Lg::GetText(prompt_id));
  auto* edit = plat::New<plat::TEdit>(form.get());
  edit->SetName("ValueEdit");
  edit->SetParent(form.get());
  edit->SetBounds(12, 32, 336, 23);
  edit->SetText(value);
  TXCommandFrame* row = TXCommandFrame::CreateScaled<TXCmdOKCancel>(form.get(), false);
  row->SetParent(form.get());
  row->SetDefaultButton(plat::mrOk);
  // The text goes back only after OK, so a cancelled query leaves the caller's proposal as it was.
  if (form->ShowModal() != plat::mrOk) return false;
  value = edit->Text();
  return true;
}

}  // namespace XInstall
