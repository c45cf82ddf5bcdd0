// The application wizard: the component through which a program manages its
// languages (the packs it knows, the ones it offers, the one it shows) and,
// for programs that use it, its data folder, settings file and the key-store
// values "LgID" and "DataFolder" under "Software\" + RegKey. It is a message
// window, so it also carries the application's title for other programs.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/component_gears.h"
#include "core/language_table.h"
#include "core/locale.h"
#include "core/settings.h"

class TXAppWizard;

// What the window layer does with the controls that offer the languages (a
// menu item gets one radio sub-item per language, a combo box one line): it
// fills one, checks the line at an index, and tells which line was clicked.
struct TXLanguageControlHooks {
  std::function<void(TXAppWizard& wizard, plat::TComponent* control)> Fill;
  std::function<void(plat::TComponent* control, int index)> Check;
  std::function<int(plat::TObject* clicked)> ClickedIndex;
};
TXLanguageControlHooks& LanguageControlHooks();

class TXAppWizard : public XEngine::TXMsgWindow {
  PLAT_CLASS(TXAppWizard, XEngine::TXMsgWindow)

 public:
  TXAppWizard() = default;
  explicit TXAppWizard(plat::TComponent* owner) { PreConstruct(owner); }
  void Construct() override;
  void BeforeDestruction() override;
  void Notification(plat::TComponent* component, plat::TOperation operation) override;

  // ---- Languages

  // Adds the pack in memory (the caller keeps the stream alive) when its
  // header reads with this program's identity and its language is new;
  // otherwise nothing changes. True when added.
  bool AddLanguageFile(plat::TMemoryStream* stream);
  // The same for a pack in a file, read again when it is selected.
  bool AddLanguagePackFile(const std::string& file_name);
  // Offers the allowed known languages (all when none is allowed), the
  // default language first and the rest by name. Nothing while the
  // language-change procedures are suspended.
  void RebuildLanguageList();
  // Refills a control that shows the offered languages, the current one
  // checked; the window layer does it. Nothing while suspended.
  virtual void FillLanguageControl(plat::TComponent* control);
  // The click of a line of such a control: selects the language at its index.
  void LanguageControlClick(plat::TObject* sender);
  // Reads the offered pack and makes it the current language; a pack that
  // does not read is replaced by the first one in memory, and when that
  // fails too the current language stays. The language-change procedures
  // run once. False for an index outside the list or when nothing read.
  bool SelectLanguage(int index);
  // The offered language whose id is LgID, else the first.
  bool SelectSavedLanguage();
  // The offered language of that id; the first when it is not offered.
  bool SelectLanguageId(uint32_t id);
  // Keeps the control (a menu item or a language combo box) among the
  // selectors, so it follows every change of language, and fills it.
  void AddLanguageSelector(plat::TComponent* control);

  // ---- Start-up and shut-down

  virtual void LoadData();
  // InitApp, ChooseDataFolder, then settings and language, and LoadData a
  // moment later on the main loop.
  virtual bool Start();
  virtual bool InitApp();
  virtual bool StartApp();
  // Portable ("card.ini" next to the program), demo ("/demo") or the key
  // store's folder; created and tested for writing.
  virtual bool ChooseDataFolder();
  virtual void SaveData();
  void LoadSettings();
  void SaveSettings();

  // Key-store values under "Software\" + RegKey; nothing without RegKey.
  uint32_t ReadRegLgID();
  void WriteRegLgID(uint32_t lg_id);
  std::string ReadRegDataFolder();
  void WriteRegDataFolder(const std::string& folder);

  // Published.
  std::string RegKey;
  std::string DataExt;
  bool AllowReadOnly = false;
  plat::TComponent* FolderDlg() const { return folder_dlg_; }
  void SetFolderDlg(plat::TComponent* dialog);
  plat::TNotifyEvent OnInitApp, OnStartApp, OnLoadIni, OnSaveIni, OnLoadData, OnSaveData,
      OnLanguageChanged;

  uint32_t AppID = 0;
  uint32_t AppVer = 0;
  uint32_t LgID = 0;
  TXIni* Ini = nullptr;  // not owned
  std::string IniFileName;
  bool CompressIni = true;
  bool ReadOnlyData = false;
  bool NewSettings = false;

  TXLocaleIDStringList& AllowedLgIDs() { return *allowed_; }
  TXLgHeaderList& KnownLanguages() { return *known_; }
  TXLgHeaderList& OfferedLanguages() { return *offered_; }
  TXComponentList<>& LanguageSelectors() { return *selectors_; }

  static void DescribeProperties(plat::TPropTable& t);

 private:
  bool AddHeader(TXLgHeader* header, plat::TStream& stream);
  bool ReadProject(TXLgHeader* header, TXLgProject& project);
  void LoadDataTimer(plat::TObject*, int32_t, XEngine::TXHitType, const std::string&, int32_t,
                     const std::string&) {
    LoadData();
  }

  plat::TComponent* folder_dlg_ = nullptr;
  plat::Owned<TXLocaleIDStringList> allowed_;
  plat::Owned<TXLgHeaderList> known_;
  plat::Owned<TXLgHeaderList> offered_;
  plat::Owned<TXComponentList<>> selectors_;
};

namespace XAppW {

// The last wizard made; none after it went.
TXAppWizard* AppWizard();
bool PortableMode();
bool DemoMode();
// The root below which the data folder is made; the program sets it.
std::string& DefaultDataRoot();

}  // namespace XAppW
