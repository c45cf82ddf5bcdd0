#include "installer/setup_engine.h"

#include "installer/install_dialog.h"
#include "installer/install_or_try_dialog.h"
#include "installer/language_dialog.h"

void TXInstallEngine::Construct() {
  TXCustomInstallEngine::Construct();
  lg_dialog_ = plat::New<TXInstallLgDialog>(this);
  demo_dialog_ = plat::New<TXStartInstallDemoDialog>(this);
  install_dialog_ = plat::New<TXInstallDialog>(this);
  LgDialog = lg_dialog_;
  DemoDialog = demo_dialog_;
  InstallDialog = install_dialog_;
  InstallDialog->SetEngine(this);
}

void TXInstallEngine::Init() {
  TXCustomInstallEngine::Init();
  demo_closed_ = false;
}

void TXInstallEngine::LoadLanguage() {
  // The language step raises for a cancelled choice; with the install-or-try
  // window on offer, that choice was the window's close box.
  TXInstallData* data = GetData();
  const bool offers_demo = DemoDialog && data && data->Install()->optAppDemo;
  try {
    TXCustomInstallEngine::LoadLanguage();
  } catch (...) {
    demo_closed_ = offers_demo;
    throw;
  }
}
