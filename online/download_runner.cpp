/*
 * Decides by the kind of file what happens to a finished download, and carries a native program
 * over the wait for its signature. RunOrOpenDownload makes a TXSignatureCheck owned by the engine
 * and gives its Arrived to the job as the handler, so true means for a program only that the check
 * has begun. Arrived ends it later: it starts the prepared copy or shows the warning, then frees
 * the check.
 */
#include "online/download_runner.h"

#include "core/language_table.h"
#include "online/download_signing_key.h"
#include "online/online_texts.h"
#include "platform/code_signature.h"
#include "platform/file_utils.h"
#include "ui/command_rows.h"
#include "ui/message_box_proc.h"
#include "ui/shell_utils.h"

namespace XPulse::Online {
namespace {

// One signature on its way: owned by the engine, gone once it was judged.
class TXSignatureCheck : public plat::TComponent {
  PLAT_CLASS(TXSignatureCheck, plat::TComponent)

 public:
  TXSignatureCheck() = default;
  explicit TXSignatureCheck(plat::TComponent* owner) { PreConstruct(owner); }
  std::string File;

  void Arrived(plat::TObject*, TXNetWrapper* job) {
    std::string signature;
    // The signature stays empty when the job failed or brought no file; it still goes through
    // PrepareSignedProgram, so there is one place that decides.
    if (job->ResultCode == 0 && job->Data() && job->Data()->Files().Count() > 0) {
      signature = plat::MemoryText(job->Data()->Files().Items(0)->Response());
    }
    // What gets opened below is the returned copy, not File; an empty path means refusal.
    const std::string copy = plat::PrepareSignedProgram(File, signature, DownloadSigningKey());
    if (copy.empty() ||
        !XShellUtils::ShellExecuteFile("open", copy, "", plat::ExtractFilePath(copy)))
      WarnProgramNotSigned();
    // Last: the job's handler that called this touches only the job after.
    Free();
  }
};

}  // namespace

std::string SignatureUrl(const std::string& url) { return url + ".sig"; }

// True for OtherProgram too, although RunOrOpenDownload only answers that kind with the warning.
bool IsProgramDownload(const std::string& file) {
  return plat::DownloadKind(file) != plat::TDownloadKind::Document;
}

void WarnProgramNotSigned() {
  if (MessageBoxProc)
    MessageBoxProc(XPulse::Lg::GetText(online::kTxtProgramNotSigned), "",
                   TXMessageIcon{kXIconWarning, {}}, plat::mrOk, TXCmdOK::StaticClass());
}

bool RunOrOpenDownload(TXNetEngine* engine, const std::string& url, const std::string& file) {
  switch (plat::DownloadKind(file)) {
    case plat::TDownloadKind::Document:
      return XShellUtils::ShellExecuteFile("open", file, "", plat::ExtractFilePath(file));
    case plat::TDownloadKind::OtherProgram: WarnProgramNotSigned(); return false;
    case plat::TDownloadKind::NativeProgram: break;
  }
  // Without an engine or an address no signature can be fetched, so the program is refused.
  if (!engine || url.empty()) {
    WarnProgramNotSigned();
    return false;
  }
  auto* check = plat::New<TXSignatureCheck>(static_cast<plat::TComponent*>(engine));
  check->File = file;
  TXNetWrapper* job =
      engine->StartDownload("sig", "", TXNetWrapperEvent::Of<&TXSignatureCheck::Arrived>(check),
                            SignatureUrl(url), "", "", noKeepInMemory, 0);
  // With no job nothing will call Arrived, which otherwise frees the check, so it is freed here.
  if (!job) {
    check->Free();
    WarnProgramNotSigned();
    return false;
  }
  return true;
}

}  // namespace XPulse::Online
