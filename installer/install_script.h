// The install script: the persistent objects a setup package carries and the
// install engine runs item by item, and the undo items of an uninstall log.
// Their published properties are the script's vocabulary; the object-text
// reader makes them by the class name a package stores, so the classes are
// registered at unit start-up. Also the process-wide run state that decides
// which items run.
#pragma once

#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

#include "core/filerable_objects.h"
#include "core/image_containers.h"
#include "core/locale.h"
#include "core/stream_containers.h"
#include "core/string_containers.h"
#include "platform/key_store.h"

// Values count up from 0 (isNone) to 13 (isTemp). An item keeps its value in
// TXUICustomItem::Section, so a new section belongs at the end; one put in the middle would shift
// the number of each section after it.
enum TXUISection : uint8_t {
  isNone,
  isText,
  isComponent,
  isSearch,
  isUpgrade,
  isFolder,
  isFile,
  isGroup,
  isIcon,
  isIni,
  isReg,
  isRegFile,
  isStart,
  isTemp
};
enum TXUIErrorOptions : uint8_t { eoIgnore, eoShow, eoAbort };
enum TXUIFileOptions : uint8_t {
  optfNone,
  optfFailIfExists,
  optfConfirmOverwrite,
  optfIfNewer,
  optfConfirmIfOlder,
  optfRename
};
enum TXUIXIniOptions : uint8_t { optxNone, optxFailIfExists };
enum TXUIRegOptions : uint8_t { optrNone, optrFailIfExists };
// TXUIRegValItem keeps its Value as a string whatever the type, and the type chosen here goes
// along with it. The zero value is optrBoolean, not optrString.
enum TXUIRegValues : uint8_t {
  optrBoolean,
  optrString,
  optrFloat,
  optrInteger,
  optrDate,
  optrTime,
  optrDateTime
};
enum TXUISearchOptions : uint8_t { optfOld, optfReinstall };
enum TXUISearchCheckOptions : uint8_t { optcVersion, optcBuild };
enum TXUIMessageOptions : uint8_t { optmSend, optmSendTimeout, optmPost };
enum TXUISysParametersOptions : uint8_t { optsNone, optsUpdateIniFile, optsSendChange };
enum TXUISysProfileType : uint8_t {
  optProfileSection,
  optProfileString,
  optPrivateProfileSection,
  optPrivateProfileString
};
// The number of a condition is its bit position in TXUIConditions. The last one, cdSingleUser, is
// 9, so the set's 16 bits leave room for numbers up to 15; beyond that the set type has to grow. A
// condition and its "Not" partner have separate bits, so neither implies or excludes the other by
// itself.
enum TXUICondition : uint8_t {
  cdAlways,
  cdDemo,
  cdReinstall,
  cdNotReinstall,
  cdOld,
  cdNotOld,
  cdCardMode,
  cdNotCardMode,
  cdAllUsers,
  cdSingleUser
};
// A set of conditions: bit n stands for condition n.
using TXUIConditions = uint16_t;
// CondSet({cdAlways, cdReinstall}) sets bits 0 and 2 and gives 5. A condition listed twice changes
// nothing, and an empty list gives 0, a set without even cdAlways.
constexpr TXUIConditions CondSet(std::initializer_list<TXUICondition> cds) {
  TXUIConditions s = 0;
  for (auto c : cds) s |= static_cast<TXUIConditions>(1u << c);
  return s;
}
// With the set 5, asking for cdReinstall shifts by 2 and finds 1, so it holds; asking for cdDemo
// shifts by 1 to 2, whose lowest bit is 0, so it does not.
constexpr bool HasCond(TXUIConditions s, TXUICondition c) { return (s >> c) & 1u; }

class TXCustomUI;
class TXUICustomItem;

// Run state: what holds for this run. Reset by the engine's command-line step.
namespace XInstallV::Actions {
struct TXRunState {
  // Starts with no bit set, cdAlways included, whereas an item's Condition starts with cdAlways.
  TXUIConditions RunConditions = 0;
  // One bit for each value that the 8-bit TXUICustomItem::Component can take, so indexing by it
  // stays in range. The initial value 1 sets bit 0: component 0, the default of an item, starts
  // out selected.
  std::bitset<256> SelectedComponents{1};
  int32_t SetupLgID = 9;
  bool DesktopShortcut = false;
  bool IsAdmin = false;
  std::string InstallFolder, GroupName, OldFolder, UIFolder;
  std::string SetupFile;
  int64_t PayloadOffset = 3490304;
};
// Hands out a reference, so what a caller writes is seen by the others; a copy taken from it stops
// following the run.
TXRunState& RunState();
void ResetRunState();
}  // namespace XInstallV::Actions

// Base of the script's items. An item is first prepared, which expands its paths in place, then
// executed; the derived classes override those two steps and, where the action can be reversed,
// MakeUndo. A class that leaves Execute alone runs the one defined here.
class TXUICustomItem : public TXLocalizedPersistent, public virtual IXDataStorable {
  PLAT_CLASS(TXUICustomItem, TXLocalizedPersistent)

 public:
  uint8_t LogIdx = 0;
  TXUIErrorOptions ErrorOptions = eoIgnore;
  TXUISection Section = isNone;
  uint8_t Component = 0;
  bool IsUndo = false;
  bool SaveUndo = false;
  TXUIConditions Condition = CondSet({cdAlways});
  std::string UpgFromVer, UpgToVer;

  // Does nothing, because an item has no stored content of its own at this level. TXUIFileItem
  // overrides it to pass the flag on to its data stream.
  void SetStored(bool) override {}
  // Expands the path macros of the item's path properties, in place.
  virtual void Prepare() {}
  // Performs the item; on success with SaveUndo set, `undo` receives the
  // item that reverses it (the caller owns it).
  virtual bool Execute(plat::Owned<TXUICustomItem>& undo);
  // Empty in the base. The overrides return the item's main name, such as its folder, file or
  // registry key, and read the field as it stands, so the text after Prepare can differ from the
  // text before it.
  virtual std::string Describe() const { return {}; }

  bool IsApplicable() const;
  // Same class and equal stored simple properties.
  bool SameItemAs(TXUICustomItem* other) const;
  // Leaves the error options, the SaveUndo flag and the upgrade versions alone; a caller that
  // needs those sets them separately.
  void SetBasics(TXUISection section, uint32_t lg_id, TXUIConditions condition, bool is_undo,
                 uint8_t component);

  // Copies the published properties that each class between this class and
  // the item base declares, when the source is of that class; then the
  // unpublished fields (CopyOwnFields) and name and language.
  bool AssignFrom(plat::TPersistent* source) override;
  // The table drives more than storage: AssignFrom copies and SameItemAs compares by it. A field
  // that is missing here is not compared, and is copied only if CopyOwnFields takes care of it.
  static void DescribeProperties(plat::TPropTable& t);

 protected:
  // The hook for fields outside the property table. The argument has the base type and may be an
  // item of another class, so an override has to establish the class before it reads its own
  // fields from it.
  virtual void CopyOwnFields(TXUICustomItem*) {}
  // The undo item of a successful Execute; none in the base.
  virtual plat::Owned<TXUICustomItem> MakeUndo() { return nullptr; }
  // Clears the error entry, runs the action and hands out the undo item.
  bool Finish(bool ok, plat::Owned<TXUICustomItem>& undo);
  // An undo item as Execute makes them: ignoring errors, marked as undo.
  void MarkUndo(TXUICustomItem& undo) const;
};

// Ends with the access set to public, so the members that follow it in a class need no label. Each
// use also declares a property table that must be defined. TXUICustomItem and the 35 classes
// declared with this macro make up the 36 that InitializeUnit registers; a new class has to be
// added there too, or the reader cannot make it from its stored name.
#define XUI_ITEM(Name, Parent) \
  PLAT_CLASS(Name, Parent)     \
                               \
 public:                       \
  static void DescribeProperties(plat::TPropTable& t);

// A text kept under a name, one for each language it comes in; TXInstall::FindText looks texts up
// by language and name.
class TXUITextItem : public TXUICustomItem {
  XUI_ITEM(TXUITextItem, TXUICustomItem)
  std::string Text, TextName;
  void DoCreate() override { Section = isText; }
};

class TXUIComponentItem : public TXUICustomItem {
  XUI_ITEM(TXUIComponentItem, TXUICustomItem)
  std::string Title, Description;
  bool Required = false;
  uint8_t AppIdx = 0;
  uint8_t Idx = 0;
  uint32_t Extra = 0;  // unpublished, carried by assignment
  void DoCreate() override { Section = isComponent; }

 protected:
  // Needed for Extra, which is not in the property table and would otherwise be lost on
  // assignment.
  void CopyOwnFields(TXUICustomItem* src) override;
};

class TXUIFolderItem : public TXUICustomItem {
  XUI_ITEM(TXUIFolderItem, TXUICustomItem)
  std::string FolderName;
  void Prepare() override;
  bool Execute(plat::Owned<TXUICustomItem>& undo) override;
  std::string Describe() const override { return FolderName; }

 protected:
  plat::Owned<TXUICustomItem> MakeUndo() override;
};

// Derives from the creating item to reuse its FolderName, Prepare and Describe. For that reason it
// must override both Execute and MakeUndo, or it would inherit the opposite action and its undo.
class TXUIDelFolderItem : public TXUIFolderItem {
  XUI_ITEM(TXUIDelFolderItem, TXUIFolderItem)
  bool Execute(plat::Owned<TXUICustomItem>& undo) override;

 protected:
  // Cuts off the inherited undo: running a deletion leaves nothing to reverse it with.
  plat::Owned<TXUICustomItem> MakeUndo() override { return nullptr; }
};

// Common part of the items that work on one file. MakeUndo is not overridden here, so a derived
// class has no undo unless it asks for one: the file, text file and copy items return
// DelFileUndo(), while the delete, rename and execute items keep the base's empty result.
class TXUICustomFileItem : public TXUICustomItem {
  XUI_ITEM(TXUICustomFileItem, TXUICustomItem)
  std::string FileName;
  void Prepare() override;
  std::string Describe() const override { return FileName; }

 protected:
  // A TXUIDelFileItem of FileName.
  plat::Owned<TXUICustomItem> DelFileUndo() const;
};

// A file whose content travels in the package. The content sits in an owned stream object next to
// the published properties.
class TXUIFileItem : public TXUICustomFileItem {
  XUI_ITEM(TXUIFileItem, TXUICustomFileItem)
  TXUIFileItem();
  ~TXUIFileItem() override;
  TXUIFileOptions Options = optfNone;
  std::string ProtectedRelease;
  // The item keeps ownership; the pointer must not be deleted or kept beyond the item's life.
  TXStreamObject* Data() const { return data_.get(); }
  uint16_t ResourceIndex = 0;  // set by the filer
  // Uses data_ without a null test, so the stream object has to exist for as long as the item
  // does.
  void SetStored(bool stored) override { data_->SetStored(stored); }
  bool Execute(plat::Owned<TXUICustomItem>& undo) override;

 protected:
  void CopyOwnFields(TXUICustomItem* src) override;
  plat::Owned<TXUICustomItem> MakeUndo() override { return DelFileUndo(); }

 private:
  plat::Owned<TXStreamObject> data_;
};

// A file written from a text instead of a stored stream. TextName says which text; the text itself
// arrives in Text through TXInstall::SplitItems, so that has to run before Execute.
class TXUITextFileItem : public TXUICustomFileItem {
  XUI_ITEM(TXUITextFileItem, TXUICustomFileItem)
  std::string TextName;
  TXUIFileOptions Options = optfNone;
  std::string Text;  // unpublished, filled by TXInstall::SplitItems
  bool Execute(plat::Owned<TXUICustomItem>& undo) override;

 protected:
  void CopyOwnFields(TXUICustomItem* src) override;
  plat::Owned<TXUICustomItem> MakeUndo() override { return DelFileUndo(); }
};

// The inherited Prepare knows FileName alone, so the override has to deal with SourceName as well.
// The undo removes FileName, the copy, and leaves the source where it is.
class TXUICopyFileItem : public TXUICustomFileItem {
  XUI_ITEM(TXUICopyFileItem, TXUICustomFileItem)
  std::string SourceName;
  TXUIFileOptions Options = optfNone;
  void Prepare() override;
  bool Execute(plat::Owned<TXUICustomItem>& undo) override;

 protected:
  plat::Owned<TXUICustomItem> MakeUndo() override { return DelFileUndo(); }
};

class TXUIDelFileItem : public TXUICustomFileItem {
  XUI_ITEM(TXUIDelFileItem, TXUICustomFileItem)
  bool Execute(plat::Owned<TXUICustomItem>& undo) override;
};

class TXUICustomFilesItem : public TXUICustomItem {
  XUI_ITEM(TXUICustomFilesItem, TXUICustomItem)
  bool IncludeSubFolders = false;
  std::string FolderName, Filter;
  void Prepare() override;
  // The parts are joined with no separator added: "C:\App\" and "*.txt" give "C:\App\*.txt".
  std::string Describe() const override { return FolderName + Filter; }
};

// Has an undo of its own because a whole set of files is copied: DelFileUndo names a single file,
// and this needs a folder, a filter and the subfolder flag, the values NewDelFilesItem takes.
class TXUICopyFilesItem : public TXUICustomFilesItem {
  XUI_ITEM(TXUICopyFilesItem, TXUICustomFilesItem)
  std::string SourceFolder;
  TXUIFileOptions Options = optfNone;
  void Prepare() override;
  bool Execute(plat::Owned<TXUICustomItem>& undo) override;

 protected:
  plat::Owned<TXUICustomItem> MakeUndo() override;
};

class TXUIDelFilesItem : public TXUICustomFilesItem {
  XUI_ITEM(TXUIDelFilesItem, TXUICustomFilesItem)
  bool Execute(plat::Owned<TXUICustomItem>& undo) override;
};

// Keeps the base's MakeUndo, so unlike a copied file a renamed one gets no undo item from it.
class TXUIRenameFileItem : public TXUICustomFileItem {
  XUI_ITEM(TXUIRenameFileItem, TXUICustomFileItem)
  std::string SourceName;
  TXUIFileOptions Options = optfNone;
  void Prepare() override;
  bool Execute(plat::Owned<TXUICustomItem>& undo) override;
};

// Does not override Prepare, and the inherited one cannot see SourceFilter, so that property is
// still as stored when Execute starts.
class TXUIRenameFilesItem : public TXUICustomFilesItem {
  XUI_ITEM(TXUIRenameFilesItem, TXUICustomFilesItem)
  std::string SourceFilter;
  TXUIFileOptions Options = optfNone;
  bool Execute(plat::Owned<TXUICustomItem>& undo) override;
};

// FolderID is 0 at this level; the group and icon classes below set it to 2 in DoCreate, as a new
// class derived from here must if it wants the same start value.
class TXUICustomGroupItem : public TXUICustomItem {
  XUI_ITEM(TXUICustomGroupItem, TXUICustomItem)
  int32_t FolderID = 0;
};

class TXUIGroupItem : public TXUICustomGroupItem {
  XUI_ITEM(TXUIGroupItem, TXUICustomGroupItem)
  std::string GroupName;
  void DoCreate() override { FolderID = 2; }
  void Prepare() override;
  bool Execute(plat::Owned<TXUICustomItem>& undo) override;
  std::string Describe() const override { return GroupName; }

 protected:
  plat::Owned<TXUICustomItem> MakeUndo() override;
  // MakeUndo takes no arguments, so a path that is found while the item runs can reach it only
  // through a member such as this.
  std::string made_path_;
};

// Takes FolderID, Prepare and Describe from the creating item, so Execute and MakeUndo have to be
// overridden together, as in TXUIDelFolderItem.
class TXUIDelGroupItem : public TXUIGroupItem {
  XUI_ITEM(TXUIDelGroupItem, TXUIGroupItem)
  bool Execute(plat::Owned<TXUICustomItem>& undo) override;

 protected:
  plat::Owned<TXUICustomItem> MakeUndo() override { return nullptr; }
};

class TXUIIconItem : public TXUICustomGroupItem {
  XUI_ITEM(TXUIIconItem, TXUICustomGroupItem)
  int32_t IconIndex = 0;
  bool IsDesktop = false;
  std::string LinkName, Description, FileName, Parameters, WorkingFolder;
  void DoCreate() override { FolderID = 2; }
  void Prepare() override;
  bool Execute(plat::Owned<TXUICustomItem>& undo) override;
  std::string Describe() const override { return LinkName; }

 protected:
  plat::Owned<TXUICustomItem> MakeUndo() override;
  std::string made_path_;
};

// Unlike the folder and group deletions, this one does not derive from its creating item. It
// therefore declares its own LinkName, DoCreate and Prepare, and has no inherited undo to switch
// off.
class TXUIDelIconItem : public TXUICustomGroupItem {
  XUI_ITEM(TXUIDelIconItem, TXUICustomGroupItem)
  std::string LinkName;
  void DoCreate() override { FolderID = 2; }
  void Prepare() override;
  bool Execute(plat::Owned<TXUICustomItem>& undo) override;
  std::string Describe() const override { return LinkName; }
};

class TXUICustomXIniItem : public TXUICustomItem {
  XUI_ITEM(TXUICustomXIniItem, TXUICustomItem)
  std::string FileName, ObjectName, ObjectClass, ValueName;
  void Prepare() override;
  std::string Describe() const override { return FileName; }
};

class TXUIXIniItem : public TXUICustomXIniItem {
  XUI_ITEM(TXUIXIniItem, TXUICustomXIniItem)
  std::string Value;
  TXUIXIniOptions Options = optxNone;
  void Prepare() override;
  // Settings-object files are not written by this installer.
  bool Execute(plat::Owned<TXUICustomItem>& undo) override;
};

// Adds no Execute, so running it falls through to the one in TXUICustomItem.
class TXUIDelXIniItem : public TXUICustomXIniItem {
  XUI_ITEM(TXUIDelXIniItem, TXUICustomXIniItem)
};

// RootID is 0 here, which names no root; the key and value items that derive from it set
// HKEY_CURRENT_USER in DoCreate, and a stored or assigned value then replaces it.
class TXUICustomRegItem : public TXUICustomItem {
  XUI_ITEM(TXUICustomRegItem, TXUICustomItem)
  uint32_t RootID = 0;
  TXUIRegOptions Options = optrNone;
  std::string KeyName;
  void Prepare() override;
  std::string Describe() const override { return KeyName; }
};

class TXUIRegKeyItem : public TXUICustomRegItem {
  XUI_ITEM(TXUIRegKeyItem, TXUICustomRegItem)
  void DoCreate() override { RootID = plat::HKEY_CURRENT_USER; }
  bool Execute(plat::Owned<TXUICustomItem>& undo) override;

 protected:
  plat::Owned<TXUICustomItem> MakeUndo() override;
  bool created_ = false;
  // Counterpart of TXUIDelRegKeyItem::EmptyParents. If Software\A\B is made where only Software
  // exists, A is the one parent made with B, so the count is 1, and Software, which was there
  // before, is left out of it.
  int32_t made_parents_ = 0;
};

// Removes a key and, up to EmptyParents levels, the parents above it. With the default of 0 no
// parent is touched.
class TXUIDelRegKeyItem : public TXUICustomRegItem {
  XUI_ITEM(TXUIDelRegKeyItem, TXUICustomRegItem)
  // How many of the key's parents the installation made with it: they go
  // with it as far as they are left empty.
  int32_t EmptyParents = 0;
  void DoCreate() override { RootID = plat::HKEY_CURRENT_USER; }
  bool Execute(plat::Owned<TXUICustomItem>& undo) override;
};

class TXUICustomRegValItem : public TXUICustomRegItem {
  XUI_ITEM(TXUICustomRegValItem, TXUICustomRegItem)
  std::string ValueName;
  void Prepare() override;
};

class TXUIRegValItem : public TXUICustomRegValItem {
  XUI_ITEM(TXUIRegValItem, TXUICustomRegValItem)
  std::string Value;
  // The default is optrBoolean, the zero value, so an item meant to write text has to set
  // optrString explicitly.
  TXUIRegValues ValueType = optrBoolean;
  void DoCreate() override { RootID = plat::HKEY_CURRENT_USER; }
  void Prepare() override;
  bool Execute(plat::Owned<TXUICustomItem>& undo) override;

 protected:
  plat::Owned<TXUICustomItem> MakeUndo() override;
};

class TXUIDelRegValItem : public TXUICustomRegValItem {
  XUI_ITEM(TXUIDelRegValItem, TXUICustomRegValItem)
  void DoCreate() override { RootID = plat::HKEY_CURRENT_USER; }
  bool Execute(plat::Owned<TXUICustomItem>& undo) override;
};

// Uses the inherited FileName for the program to run. It has no undo: the effects of a started
// program are not known to the item.
class TXUIExecuteItem : public TXUICustomFileItem {
  XUI_ITEM(TXUIExecuteItem, TXUICustomFileItem)
  std::string Parameters, WorkingFolder;
  bool RunMinimized = false;
  void Prepare() override;
  bool Execute(plat::Owned<TXUICustomItem>& undo) override;
};

// Has no path property, hence no Prepare override.
class TXUISysParametersItem : public TXUICustomItem {
  XUI_ITEM(TXUISysParametersItem, TXUICustomItem)
  TXUISysParametersOptions Options = optsNone;
  int32_t Action = 0;
  int32_t uiParam = 0;
  bool Execute(plat::Owned<TXUICustomItem>& undo) override;
};

// ProfileType starts as optProfileString, which is 1 and not the enumeration's zero value.
class TXUISysProfilesItem : public TXUICustomItem {
  XUI_ITEM(TXUISysProfilesItem, TXUICustomItem)
  TXUISysProfileType ProfileType = optProfileString;
  std::string SectionName, KeyName, Value, FileName;
  void Prepare() override;
  bool Execute(plat::Owned<TXUICustomItem>& undo) override;
};

class TXUIMessageItem : public TXUICustomItem {
  XUI_ITEM(TXUIMessageItem, TXUICustomItem)
  std::string WndClass, WndTitle, MsgName;
  int32_t WndMsg = 0;
  int32_t Timeout = 0;
  int32_t wParam = 0;
  int32_t lParam = 0;
  // Posting is the default and, as Windows defines it, does not wait for the receiver, whereas a
  // send does. Timeout matters for optmSendTimeout. The zero value of the enumeration is optmSend,
  // not this default.
  TXUIMessageOptions Options = optmPost;
  bool Broadcast = false;
  bool Execute(plat::Owned<TXUICustomItem>& undo) override;
};

// Mind the two similar fields: Find holds the kind of search, Options what is compared, version or
// build.
class TXUICustomSearchVersionItem : public TXUICustomItem {
  XUI_ITEM(TXUICustomSearchVersionItem, TXUICustomItem)
  std::string FileName, FromVersion, ToVersion;
  TXUISearchOptions Find = optfOld;
  TXUISearchCheckOptions Options = optcVersion;
  void Prepare() override;
};

class TXUIFolderSearchVersionItem : public TXUICustomSearchVersionItem {
  XUI_ITEM(TXUIFolderSearchVersionItem, TXUICustomSearchVersionItem)
  void DoCreate() override { Section = isSearch; }
};

// Inherits FileName and the version range and adds the registry place to look in, so DoCreate has
// to set the root as well as the section.
class TXUIRegSearchVersionItem : public TXUICustomSearchVersionItem {
  XUI_ITEM(TXUIRegSearchVersionItem, TXUICustomSearchVersionItem)
  uint32_t RootID = 0;
  std::string KeyName, ValueName;
  void DoCreate() override {
    Section = isSearch;
    RootID = plat::HKEY_CURRENT_USER;
  }
  void Prepare() override;
};

// An owning list of items.
class TXUIObjectList : public XClasses::TXObjectList {
  PLAT_CLASS(TXUIObjectList, XClasses::TXObjectList)

 public:
  // Pass false for a list that merely points at items another list owns, as the derived lists of
  // TXInstall do. Two owning lists over the same items would delete them twice.
  explicit TXUIObjectList(bool owns = true) : XClasses::TXObjectList(owns) {}
  TXUICustomItem* GetItem(int index) const;
  // Works in place. Undoing has to go backwards: if a folder was recorded before the file in it,
  // the file must go first so that the folder is empty when its turn comes.
  void Reverse();
  // Records naming any other class are refused when read.
  const plat::TClass* ElementClass() const override { return &TXUICustomItem::StaticClass(); }
};

// The wizard's look.
class TXUIDesignObject : public TXPersistent {
  PLAT_CLASS(TXUIDesignObject, TXPersistent)

 public:
  TXUIDesignObject();
  ~TXUIDesignObject() override;
  int32_t TopColor1 = 0, TopColor2 = 0, FontColor = 0, ShadowColor = 0;
  TXImageObject* TopImage() const { return top_image_.get(); }
  void DoClear() override;
  bool AssignFrom(plat::TPersistent* source) override;
  static void DescribeProperties(plat::TPropTable& t);

 private:
  plat::Owned<TXImageObject> top_image_;
};

// One program that the package installs.
class TXUIAppItem : public TXLocalizedCollectionItem {
  PLAT_CLASS(TXUIAppItem, TXLocalizedCollectionItem)

 public:
  TXUIAppItem();
  ~TXUIAppItem() override;
  bool optSaveLog = false, optCleanFolders = false, optRequired = false,
       optShowComponentsTitle = false;
  uint8_t AppIdx = 0, LogIdx = 0;
  std::string Title, LogTitle, Icon, Version, Mutex, MutexTitle, WndTitle, Folder;
  std::string LaunchOperation = "open";
  std::string Launch, LaunchParams, UIExe, UILog;
  plat::TStringList* CleanFolders() const { return clean_folders_.get(); }
  TXStringCollection<>* UIInfo() const { return ui_info_.get(); }
  TXStringCollection<>* TitleExtension() const { return title_extension_.get(); }

  // Marks each new entry as stored from the start; the items of the script, by contrast, ignore
  // SetStored unless they carry data.
  void DoCreate() override { SetStored(true); }
  // Not the virtual TXUICustomItem::Prepare. A program entry lives in AppItems(), not Items(), so
  // preparing the items does not reach it and it needs its own call.
  void Prepare();
  bool AssignFrom(plat::TPersistent* source) override;
  static void DescribeProperties(plat::TPropTable& t);

 private:
  plat::Owned<plat::TStringList> clean_folders_;
  plat::Owned<TXStringCollection<>> ui_info_;
  plat::Owned<TXStringCollection<>> title_extension_;
};

class TXUIAppCollection : public XClasses::TXCollection {
  PLAT_CLASS(TXUIAppCollection, XClasses::TXCollection)

 public:
  explicit TXUIAppCollection(plat::TPersistent* owner = nullptr)
      : XClasses::TXCollection(TXUIAppItem::StaticClass(), owner) {}
  // The unchecked cast rests on the constructor, which fixes the element class to TXUIAppItem.
  // Changing the class passed there would make this and the casts in Add and First invalid.
  TXUIAppItem* Items(int index) const {
    return static_cast<TXUIAppItem*>(XClasses::TXCollection::Items(index));
  }
  TXUIAppItem* GetItem(int index) const { return Items(index); }
  TXUIAppItem* Add() { return static_cast<TXUIAppItem*>(XClasses::TXCollection::Add()); }
  // The first item, added when the collection is empty.
  TXUIAppItem* First() { return static_cast<TXUIAppItem*>(XClasses::TXCollection::First()); }
};

// The root of a package or a log; owns its items, which the filer stores as
// records of their own.
class TXCustomUI : public TXLocalizedPersistent {
  PLAT_CLASS(TXCustomUI, TXLocalizedPersistent)

 public:
  TXCustomUI();
  ~TXCustomUI() override;
  TXUIDesignObject* Design() const { return design_.get(); }
  TXUIAppCollection* AppItems() const { return app_items_.get(); }
  // The list belongs to this object. Undo-item factories called with an owner append to it, and
  // TXInstall keeps further lists that point at the same items.
  TXUIObjectList* Items() const { return items_.get(); }
  bool optAdminRequired = false, optSilent = false, optRestart = false;

  void DoClear() override;
  bool AssignFrom(plat::TPersistent* source) override;
  static void DescribeProperties(plat::TPropTable& t);

 private:
  plat::Owned<TXUIDesignObject> design_;
  plat::Owned<TXUIAppCollection> app_items_;
  plat::Owned<TXUIObjectList> items_;
};

// Adds no members; the separate class gives an uninstall log its own stored name, so that a reader
// can tell it from a package.
class TXUndo : public TXCustomUI {
  PLAT_CLASS(TXUndo, TXCustomUI)
};

class TXUndoList : public XClasses::TXObjectList {
  PLAT_CLASS(TXUndoList, XClasses::TXObjectList)

 public:
  TXUndoList() : XClasses::TXObjectList(true) {}
  // Goes through plat::As rather than a static cast because nothing in this list fixes the class
  // of its elements, as the constructor of TXUIAppCollection does.
  TXUndo* GetItem(int index) const { return plat::As<TXUndo>(Items(index)); }
};

class TXInstall : public TXCustomUI {
  PLAT_CLASS(TXInstall, TXCustomUI)

 public:
  TXInstall();
  ~TXInstall() override;
  TXLocaleIDStringList* LgIDs() const { return lg_ids_.get(); }
  std::string Title, UpdateTitle, DefaultFolderName, DefaultGroupName, DefaultFolderExt, UIExt;
  bool optShowApps = false, optAppDemo = false, optAppUpdate = false, optAppAddOn = false,
       optShowCreateDesktopShortcut = true;

  // The derived lists, filled by SplitItems; they point into Items().
  TXUIObjectList* Searches() const { return searches_.get(); }
  TXUIObjectList* Upgrades() const { return upgrades_.get(); }
  TXUIObjectList* Texts() const { return texts_.get(); }
  TXUIObjectList* Components() const { return components_.get(); }
  TXUIObjectList* Actions() const { return actions_.get(); }

  // Has to run once the items are loaded: until then the derived lists are empty and the text file
  // items have no Text. Items added or replaced afterwards are not in the lists until it runs
  // again.
  void SplitItems();
  // Takes a 64-bit language while SetBasics takes 32 bits, so an item's language passes without
  // loss. The result is a copy and stays valid when the items are cleared.
  std::string FindText(int64_t lg_id, const std::string& name) const;
  std::string GetReadme() const { return SuffixedText("readme"); }
  std::string GetLicense() const { return SuffixedText("license"); }

  // The derived lists must be emptied along with Items(), since their pointers dangle as soon as
  // the items are deleted.
  void DoClear() override;
  bool AssignFrom(plat::TPersistent* source) override;
  static void DescribeProperties(plat::TPropTable& t);

 private:
  std::string SuffixedText(const std::string& base) const;
  plat::Owned<TXLocaleIDStringList> lg_ids_;
  // Must not own what they hold. As members of the derived class they are destroyed before the
  // base's items_, so at destruction the pointers go before the items they point at.
  plat::Owned<TXUIObjectList> searches_, upgrades_, texts_, components_, actions_;
};

// The content of a setup package: the script and its language packs.
class TXInstallData : public TXPersistent {
  PLAT_CLASS(TXInstallData, TXPersistent)

 public:
  TXInstallData();
  ~TXInstallData() override;
  // Owned by this object, like the language packs; both pointers end with it.
  TXInstall* Install() const { return install_.get(); }
  TXStreamCollection<TXStreamItem>* Languages() const { return languages_.get(); }

 private:
  plat::Owned<TXInstall> install_;
  plat::Owned<TXStreamCollection<TXStreamItem>> languages_;
};

namespace XInstallV::Classes {

// Undo-item factories. The item gets the error options and its section;
// with an owner it joins the owner's items. The second forms also set the
// basics (section, language, condition, undo flag, component).
TXUICustomItem* NewDelFolderItem(const std::string& folder, TXUIErrorOptions eo, TXCustomUI* owner);
// As with the other factories, a raw pointer comes back. With an owner, the owner's list deletes
// the item and the caller must not; with a null owner the caller has to take it over.
TXUICustomItem* NewDelFileItem(const std::string& file, TXUIErrorOptions eo, TXCustomUI* owner);
TXUICustomItem* NewDelFilesItem(const std::string& folder, const std::string& filter,
                                bool sub_folders, TXUIErrorOptions eo, TXCustomUI* owner);
TXUICustomItem* NewDelXIniItem(const std::string& file, const std::string& object_name,
                               const std::string& object_class, const std::string& value_name,
                               TXUIErrorOptions eo, TXCustomUI* owner);
TXUICustomItem* NewRegKeyItem(uint32_t root, const std::string& key, TXUIRegOptions options,
                              TXUIErrorOptions eo, TXCustomUI* owner);
// Has no parameter for EmptyParents, so the item comes back with 0. A caller that knows how many
// parents were made with the key has to cast the result to TXUIDelRegKeyItem and set the count
// itself.
TXUICustomItem* NewDelRegKeyItem(uint32_t root, const std::string& key, TXUIRegOptions options,
                                 TXUIErrorOptions eo, TXCustomUI* owner);
// The value is passed as text and value_type says what it stands for, so the two have to agree;
// the type has no default here.
TXUICustomItem* NewRegValItem(uint32_t root, const std::string& key, const std::string& value_name,
                              const std::string& value, TXUIRegValues value_type,
                              TXUIRegOptions options, TXUIErrorOptions eo, TXCustomUI* owner);
TXUICustomItem* NewDelRegValItem(uint32_t root, const std::string& key,
                                 const std::string& value_name, TXUIErrorOptions eo,
                                 TXCustomUI* owner);

// The second form: a factory's item with its basics set.
TXUICustomItem* WithBasics(TXUICustomItem* item, TXUISection section, uint32_t lg_id,
                           TXUIConditions condition, bool is_undo, uint8_t component);

// Registers TXInstall, TXUndo and the 36 item classes, in that order.
void InitializeUnit();
void FinalizeUnit();
// The 36 item classes in registration order.
const std::vector<const plat::TClass*>& ItemClasses();

}  // namespace XInstallV::Classes
