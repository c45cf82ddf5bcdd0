// The catalogue panels on the network engine: download actions become file
// jobs, and the catalogue request is built here.
//
// A download action comes from the service, so what it may start is
// narrowed: only http and https addresses are fetched, and the file lands
// in the user's Downloads folder under the file name the action gives, never
// in a folder it names; an existing file is not replaced unless the user
// chose that name in the save dialog.
#pragma once

#include <string>

#include "online/net_engine.h"
#include "online/servers.h"
#include "online/toc_panels.h"

class TXINetTocPanels : public TXITocPanels {
  PLAT_CLASS(TXINetTocPanels, TXITocPanels)

 public:
  TXINetTocPanels() = default;
  explicit TXINetTocPanels(plat::TComponent* owner) { PreConstruct(owner); }
  void Notification(plat::TComponent* component, plat::TOperation operation) override;

  // None: downloads are not offered.
  TXNetEngine* Engine() const { return engine_; }
  void SetEngine(TXNetEngine* engine);

  // The inherited handling; then an unhandled download link starts its file
  // job (a cgi download lets the engine's exceptions through).
  void TocAction(TXITocPanel* panel, TXTocItem* entry, bool& handled,
                 TXTocActionItem* action) override;

 private:
  TXNetEngine* engine_ = nullptr;  // not owned; free notification
};

// The box of the catalogue frame: it makes and owns its panels.
class TXINetTocPanelsBox : public TXICustomPanelsBox {
  PLAT_CLASS(TXINetTocPanelsBox, TXICustomPanelsBox)

 public:
  TXINetTocPanelsBox() = default;
  explicit TXINetTocPanelsBox(plat::TComponent* owner) : TXICustomPanelsBox(owner) {}
  // The panels, white, with the style's button colours for the groups.
  void Construct() override;
  void Loaded() override;
  void BeforeDestruction() override;

  TXINetTocPanels* Panels() const { return panels_; }
  // Full width and columns again for every group.
  void Rearrange() override;

 private:
  void ApplyColors();

  TXINetTocPanels* panels_ = nullptr;  // owned as a component
};

// Starts the service job that fetches the catalogue: the catalogue lands in
// the job's bag. Flags as for downloads (1: the download dialog). Failures
// are swallowed; none answered then.
TXNetWrapper* StartCatalogueRequest(TXNetEngine* engine, TXServers* servers,
                                    TXAppClientService* client_service, int flags,
                                    const std::string& idw, const std::string& cgi,
                                    const std::string& path, const std::string& job_name,
                                    TXNetWrapperEvent on_done);

namespace XPulse::Online {

// Empty is false; "T"/"t" first is true, "F"/"f" first false; otherwise a
// non-zero decimal number is true.
bool TextToBool(const std::string& text);
// An absolute http or https address with a host.
bool IsWebAddress(const std::string& url);
// The file name of `file` in the user's Downloads folder; with `free_name`
// an existing name becomes name1.ext, name2.ext, ... Empty when `file`
// names no file.
std::string DownloadTarget(const std::string& file, bool free_name);

}  // namespace XPulse::Online
