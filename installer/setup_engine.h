// CVSetup's engine: the install engine bound to the installer's three
// dialogs (the language choice, the choice between installing and trying,
// and the wizard), which it makes and owns.
#pragma once

#include "installer/install_engine.h"

class TXInstallLgDialog;
class TXStartInstallDemoDialog;
class TXInstallDialog;

class TXInstallEngine : public TXCustomInstallEngine {
  PLAT_CLASS(TXInstallEngine, TXCustomInstallEngine)

 public:
  TXInstallEngine() = default;
  explicit TXInstallEngine(plat::TComponent* owner) : TXCustomInstallEngine(owner) {}
  void Construct() override;

  TXInstallLgDialog* LgDlg() const { return lg_dialog_; }
  TXStartInstallDemoDialog* DemoDlg() const { return demo_dialog_; }
  TXInstallDialog* InstallDlg() const { return install_dialog_; }

  // Whether the last run ended because the install-or-try window was
  // closed (rather than a language choice cancelled or a failure).
  bool DemoChoiceClosed() const { return demo_closed_; }

 protected:
  void Init() override;
  void LoadLanguage() override;

 private:
  // Owned as components of the engine.
  TXInstallLgDialog* lg_dialog_ = nullptr;
  TXStartInstallDemoDialog* demo_dialog_ = nullptr;
  TXInstallDialog* install_dialog_ = nullptr;
  bool demo_closed_ = false;
};
