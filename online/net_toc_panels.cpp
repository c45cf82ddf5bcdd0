/*
 * Starts file downloads from catalogue actions and builds the request that fetches the catalogue
 * itself. For an action, the inherited handling runs first; then the tagged arguments are read,
 * the address is checked, a path in the Downloads folder is chosen and the engine gets the
 * finished job description. The engine is borrowed: the panels register for its removal and forget
 * it when it goes. The box has to create its panels before colours can be applied to them. The
 * catalogue request uses the same parameter service, but adds its own job and fills that job's
 * lines.
 */
#include "online/net_toc_panels.h"

#include "core/io.h"
#include "core/string_utils.h"
#include "online/http_params.h"
#include "platform/file_utils.h"
#include "platform/known_folders.h"
#include "platform/text.h"

namespace XPulse::Online {

// The digits are never converted, so a long number cannot overflow. "-3" skips the sign and is
// true, "00" is false, and "1x" is false because one non-digit rejects the text even after a
// non-zero digit. A sign alone is false.
bool TextToBool(const std::string& text) {
  if (text.empty()) return false;
  if (text[0] == 'T' || text[0] == 't') return true;
  if (text[0] == 'F' || text[0] == 'f') return false;
  size_t i = (text[0] == '-' || text[0] == '+') ? 1 : 0;
  if (i >= text.size()) return false;
  bool non_zero = false;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    if (text[i] != '0') non_zero = true;
  }
  return non_zero;
}

bool IsWebAddress(const std::string& url) {
  for (const char* scheme : {"http://", "https://"}) {
    const size_t n = std::char_traits<char>::length(scheme);
    if (url.size() > n && plat::SameText(url.substr(0, n), scheme) && url[n] != '/') return true;
  }
  return false;
}

std::string DownloadTarget(const std::string& file, bool free_name) {
  // Both separators count on every platform: "C:\Temp\setup.exe" gives "setup.exe", and "sub/"
  // leaves no name.
  const size_t slash = file.find_last_of("/\\");
  const std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") return {};
  const std::string folder =
      plat::IncludeTrailingPathDelimiter(plat::UserDirFolder(plat::TUserDir::Download));
  std::string target = folder + name;
  if (!free_name) return target;
  const std::string ext = plat::ExtractFileExt(name);
  const std::string stem = name.substr(0, name.size() - ext.size());
  // With a.zip and a1.zip present, the loop rejects both and stops at a2.zip. The number goes
  // before the extension, so the file type is kept.
  for (int n = 1; plat::FileOrDirectoryExists(target); ++n)
    target = folder + stem + std::to_string(n) + ext;
  return target;
}

}  // namespace XPulse::Online

namespace {

IXHTTPParamsService* ParamsService() {
  // Null when the service found does not offer this interface; both callers test for that.
  return dynamic_cast<IXHTTPParamsService*>(
      XPulse::Online::NetServiceManager().GetService(IXHTTPParamsService::IID));
}

}  // namespace

// TXINetTocPanels

void TXINetTocPanels::Notification(plat::TComponent* component, plat::TOperation operation) {
  TXITocPanels::Notification(component, operation);
  if (operation == plat::TOperation::opRemove && component == engine_) engine_ = nullptr;
}

void TXINetTocPanels::SetEngine(TXNetEngine* engine) {
  // Setting the same engine again must not register a second time. On a real change the old engine
  // is released before the new one is watched.
  if (engine_ == engine) return;
  if (engine_) engine_->RemoveFreeNotification(this);
  engine_ = engine;
  if (engine_) engine_->FreeNotification(this);
}

void TXINetTocPanels::TocAction(TXITocPanel* panel, TXTocItem* entry, bool& handled,
                                TXTocActionItem* action) {
  TXITocPanels::TocAction(panel, entry, handled, action);
  if (!engine_ || handled || action->ControlType != 0 || !entry) return;
  const TXHitType hit = action->Hit();
  if (hit != xhtDownload && hit != xhtCgiDownload) return;  // a key download starts nothing
  using XCore::Strings::TagText;
  using namespace XPulse::Online;
  const std::string& args = action->Args;
  const bool rename = TextToBool(TagText("rename", args, 1));
  const bool open = TextToBool(TagText("open", args, 1));
  const std::string url = TagText("url", args, 1);
  // Macros are expanded before DownloadTarget cuts the path, so a folder that a macro brings in is
  // dropped too.
  const std::string file = XCore::IO::ExpandMacros(TagText("file", args, 1));
  const std::string param = TagText("param", args, 1);
  if (!IsWebAddress(url)) return;
  std::string target;
  if (!file.empty()) {
    // With rename the plain name is kept even if it exists, because the save dialog lets the user
    // decide; otherwise a free name is found here.
    target = DownloadTarget(file, !rename);
    if (target.empty()) return;
  }
  std::string post_text;
  if (!param.empty()) {
    // Without the service the download still starts, with an empty post text.
    if (IXHTTPParamsService* service = ParamsService())
      post_text = service->NewOwnPostWriterFrom(param)->AddStandardAndScreenParams()->GetText();
  }
  int flags = ndfShowDialog | ndfShowFileName;
  if (rename) flags |= ndfAskTarget;
  flags |= open ? ndfOfferRun : ndfCloseWhenDone;
  // With no file name, target is empty and this option is set instead.
  const uint8_t options = file.empty() ? noKeepInMemory : 0;
  auto start = [&] {
    engine_->StartDownload(entry->GetDisplayName(), entry->TocData, engine_->OnDownloadComplete,
                           url, target, post_text, options, flags);
  };
  if (hit == xhtCgiDownload) {
    start();
  } else {
    // A plain download that cannot start ends quietly here, while the branch above passes the
    // exception to the click's caller.
    try {
      start();
    } catch (...) {
    }
  }
}

// TXINetTocPanelsBox

void TXINetTocPanelsBox::Construct() {
  TXICustomPanelsBox::Construct();
  panels_ = plat::New<TXINetTocPanels>(this);
  panels_->SetBox(this);
  ApplyColors();
}

void TXINetTocPanelsBox::Loaded() {
  ApplyColors();
  TXICustomPanelsBox::Loaded();
}

void TXINetTocPanelsBox::BeforeDestruction() {
  // The group panels sit on the box: they go before its children are freed.
  if (panels_) panels_->Clear();
  TXICustomPanelsBox::BeforeDestruction();
}

// Needs panels_, so it may run only after Construct has made them.
void TXINetTocPanelsBox::ApplyColors() {
  // The system style's buttons: face and text, the hot state a light blue.
  panels_->NormalColor = plat::clWhite;
  panels_->SelectedColor = plat::clWhite;
  panels_->GroupColor = plat::clBtnFace;
  panels_->FontColor = plat::clBtnText;
  panels_->HotFontColor = plat::clBtnText;
}

void TXINetTocPanelsBox::Rearrange() {
  // Before Construct there is nothing to lay out.
  if (!panels_) return;
  for (int g = 0; g < panels_->GroupCount(); ++g) {
    panels_->Groups(g)->ApplyFullWidth();
    panels_->Groups(g)->ApplyColumns();
  }
}

TXNetWrapper* StartCatalogueRequest(TXNetEngine* engine, TXServers* servers,
                                    TXAppClientService* client_service, int flags,
                                    const std::string& idw, const std::string& cgi,
                                    const std::string& path, const std::string& job_name,
                                    TXNetWrapperEvent on_done) {
  IXHTTPParamsService* service = ParamsService();
  if (!engine || !client_service || !service) return nullptr;
  try {
    std::unique_ptr<IXNetJobDialog> dialog;
    if ((flags & ndfShowDialog) && TXNetEngine::MakeDownloadDialog)
      dialog = TXNetEngine::MakeDownloadDialog();
    // A caller that brings its own server list also turns off asking for servers.
    const uint8_t options = servers ? (noKeepInMemory | noAskServers) : noKeepInMemory;
    TXNetWrapper* job =
        engine->AddJob(TXNetJobKind::Service, std::move(dialog), on_done, job_name, "", options);
    TXInternetDataFiler* bag = job->Data();
    bag->SourceServers = servers;
    bag->RequestPath = path;
    const std::string& app = client_service->ProductCode;
    const std::string& release = client_service->MakerCode;
    // The job carries two sets of lines: these for the refresh and the ones below for the
    // catalogue request.
    service->NewPostWriterCleared(&bag->RefreshLines())->AddAppParams(app, release, cgi);
    TXHTTPParamsWriterRef request = service->NewPostWriterCleared(&bag->RequestLines());
    request->Add("app", app)
        ->Add("release", release)
        ->Add("ids", XPulse::Online::JoinClientNames(*client_service->Clients()))
        ->AddScreenParams()
        ->AddStandardParams()
        ->AddVersionParam();
    // Added last and only when given, so an empty value sends no idw parameter at all.
    if (!idw.empty()) request->Add("idw", idw);
    job->Start();
    // The job may already have finished when Start returns; its dialog is then not started.
    if (job->Dialog() && !job->Finished) job->Dialog()->Started(flags);
    return job;
  } catch (...) {
    return nullptr;
  }
}
