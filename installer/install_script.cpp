/*
 * Implements the install script: items that carry out single installation steps, the containers
 * that hold and sort them, and the factories for their deletion counterparts. Published property
 * tables drive how items are copied and compared. Prepare expands macros and paths inside an
 * item's own fields; Execute then clears the error state, does the work and as a rule ends in
 * Finish, which hands the caller an undo item after a success. TXInstall owns its items in one
 * list and sorts them into five non-owning lists, which SplitItems has to rebuild when the items
 * change. Applicability and text lookup read the shared run state, so language, components and
 * conditions must be set first.
 */
#include "installer/install_script.h"

#include <algorithm>

#include "core/error_registry.h"
#include "core/published_properties.h"
#include "installer/install_actions.h"

namespace A = XInstallV::Actions;
using plat::Owned;

namespace {

// The property table receives these names without values, so a name's position is what ties it to
// its enumerator; a new section has to take the same place here as in the enum.
const std::vector<std::string> kSections = {
    "isNone",  "isText", "isComponent", "isSearch", "isUpgrade", "isFolder", "isFile",
    "isGroup", "isIcon", "isIni",       "isReg",    "isRegFile", "isStart",  "isTemp"};
const std::vector<std::string> kFileOptions = {
    "optfNone",    "optfFailIfExists",   "optfConfirmOverwrite",
    "optfIfNewer", "optfConfirmIfOlder", "optfRename"};
// As with the sections, position links a name to its member of the condition set.
const std::vector<std::string> kConditions = {
    "cdAlways", "cdDemo",     "cdReinstall",   "cdNotReinstall", "cdOld",
    "cdNotOld", "cdCardMode", "cdNotCardMode", "cdAllUsers",     "cdSingleUser"};

// Copies the properties of `cls` (not those of its parent) from source.
void CopyDeclared(const plat::TClass& cls, plat::TObject& target, plat::TObject& source) {
  // The full table lists inherited properties first, so the parent's count is the index of the
  // first property that cls declares itself. With 10 in the parent and 13 in cls, entries 10 to 12
  // are copied; a class without a parent starts at 0.
  const auto& all = cls.Properties().All();
  const size_t inherited = cls.ClassParent() ? cls.ClassParent()->Properties().All().size() : 0;
  for (size_t i = inherited; i < all.size(); ++i) {
    const plat::TPropInfo& p = all[i];
    if (XPulse::VCL::IsStringPropKind(p.Kind)) {
      if (!p.Writable()) continue;
      // Ordinals as they are: a key root such as HKEY_CURRENT_USER does not
      // survive the trip through its signed text.
      if (p.GetOrd && p.SetOrd)
        p.SetOrd(target, p.GetOrd(source));
      else
        plat::SetPropText(target, p, plat::GetPropText(source, p));
    } else if (auto* dst = dynamic_cast<plat::TPersistent*>(p.GetObj(target))) {
      // The target keeps its own sub-object and takes over the contents, so the two owners do not
      // end up sharing one. A property whose target object is null or not persistent is skipped.
      dst->Assign(dynamic_cast<plat::TPersistent*>(p.GetObj(source)));
    }
  }
}

}  // namespace

// Run state

namespace XInstallV::Actions {
// One state for the whole process, built on the first call and returned by reference, so a change
// made through one caller is seen by the others.
TXRunState& RunState() {
  static TXRunState state;
  return state;
}
// Assigning a fresh value keeps the object in place, so references obtained from RunState earlier
// stay valid and show the reset values.
void ResetRunState() { RunState() = TXRunState(); }
}  // namespace XInstallV::Actions

// TXUICustomItem

void TXUICustomItem::DescribeProperties(plat::TPropTable& t) {
  t.Integer("LgID", &TXLocalizedPersistent::LgID, &TXLocalizedPersistent::SetLgID, 0);
  t.Integer("LogIdx", &TXUICustomItem::LogIdx, nullptr, 0);
  t.Enum("ErrorOptions", {"eoIgnore", "eoShow", "eoAbort"}, &TXUICustomItem::ErrorOptions, nullptr,
         eoIgnore);
  t.Enum("Section", kSections, &TXUICustomItem::Section, nullptr, isNone);
  t.Integer("Component", &TXUICustomItem::Component, nullptr, 0);
  t.Boolean("IsUndo", &TXUICustomItem::IsUndo, nullptr, false);
  t.Boolean("SaveUndo", &TXUICustomItem::SaveUndo, nullptr, false);
  t.Set("Condition", kConditions, &TXUICustomItem::Condition, nullptr, CondSet({cdAlways}));
  t.String("UpgFromVer", &TXUICustomItem::UpgFromVer);
  t.String("UpgToVer", &TXUICustomItem::UpgToVer);
}

// Walks from the item's own class up to TXUICustomItem and copies the levels that the source
// shares, so items of different classes can exchange what they have in common. A copy item
// assigned from a rename item takes FileName and the general fields, but not SourceName, which
// each of the two classes declares for itself. A null source, a foreign one or the item itself
// copies nothing here and is left to the base class.
bool TXUICustomItem::AssignFrom(plat::TPersistent* source) {
  if (auto* src = dynamic_cast<TXUICustomItem*>(source); src && src != this) {
    for (const plat::TClass* c = &ClassType(); c; c = c->ClassParent()) {
      if (src->InheritsFrom(*c)) CopyDeclared(*c, *this, *src);
      // The walk ends at this class; anything published further up is the business of the base
      // call at the end.
      if (c == &TXUICustomItem::StaticClass()) break;
    }
    // Each class's unpublished fields, from a source of that class.
    if (src->InheritsFrom(ClassType()) || InheritsFrom(src->ClassType())) CopyOwnFields(src);
    SetLgID(src->LgID());  // the installer copies the language too
  }
  return TXLocalizedPersistent::AssignFrom(source);
}

// The default step has nothing to do: it succeeds and leaves no undo behind.
bool TXUICustomItem::Execute(Owned<TXUICustomItem>& undo) {
  undo.reset();
  XCore::Errors::ClearError();
  return true;
}

// Whatever undo the caller passed in is dropped first, so a failed step returns an empty one.
// Execute passes the action's result as the argument, which means the action has run before
// MakeUndo is called and MakeUndo can rely on fields the action filled, such as made_path_ or
// created_. MakeUndo may return null when there is nothing to take back, and the step still counts
// as a success.
bool TXUICustomItem::Finish(bool ok, Owned<TXUICustomItem>& undo) {
  undo.reset();
  if (ok && SaveUndo) {
    undo = MakeUndo();
    if (undo) MarkUndo(*undo);
  }
  return ok;
}

// The undo keeps the section, language and component of its item but gets cdAlways in place of the
// item's condition, so it is not tied to the circumstances of the installation, such as
// cdReinstall. Its own errors are ignored.
void TXUICustomItem::MarkUndo(TXUICustomItem& undo) const {
  undo.ErrorOptions = eoIgnore;
  undo.SetBasics(Section, LgID(), CondSet({cdAlways}), true, Component);
}

// Replaces these five values together and leaves ErrorOptions, LogIdx and SaveUndo as they are.
void TXUICustomItem::SetBasics(TXUISection section, uint32_t lg_id, TXUIConditions condition,
                               bool is_undo, uint8_t component) {
  Section = section;
  SetLgID(lg_id);
  Condition = condition;
  IsUndo = is_undo;
  Component = component;
}

// The tests run from general to specific: an empty condition, the language, the component, a demo
// run, and then the paired conditions. Language and component are checked before cdAlways, so even
// an unconditional item is left out when its component is not selected.
bool TXUICustomItem::IsApplicable() const {
  const A::TXRunState& run = A::RunState();
  if (Condition == 0) return false;
  // Language 0 fits any setup language. While the setup language is unset, that is negative, an
  // item with a language of its own does not apply; this is tested before the cast, which would
  // turn -1 into 4294967295.
  if (LgID() != 0 && (run.SetupLgID < 0 || static_cast<uint32_t>(run.SetupLgID) != LgID()))
    return false;
  if (!run.SelectedComponents.test(Component)) return false;
  // A demo run takes the items marked cdDemo and no others; cdAlways alone is not enough.
  if (HasCond(run.RunConditions, cdDemo)) return HasCond(Condition, cdDemo);
  if (HasCond(Condition, cdAlways)) return true;
  // Without this line an item meant purely for demo runs would meet no objection in the pairs
  // below and would be applied in a normal installation.
  if (Condition == CondSet({cdDemo})) return false;
  // The run state is asked for the first member of a pair, and the second member means its
  // absence. An item with {cdReinstall, cdSingleUser} therefore needs cdReinstall in the run
  // conditions and cdAllUsers missing from them. Conditions of different pairs must hold together.
  // If an item names both members of one pair, the first decides.
  const TXUICondition pairs[][2] = {{cdReinstall, cdNotReinstall},
                                    {cdOld, cdNotOld},
                                    {cdCardMode, cdNotCardMode},
                                    {cdAllUsers, cdSingleUser}};
  for (const auto& p : pairs) {
    if (HasCond(Condition, p[0])) {
      if (!HasCond(run.RunConditions, p[0])) return false;
    } else if (HasCond(Condition, p[1])) {
      if (HasCond(run.RunConditions, p[0])) return false;
    }
  }
  // Reached when no pair objected: {cdDemo, cdNotOld} applies in a normal run as long as cdOld is
  // not set.
  return true;
}

// Two items are the same when they have exactly the same class and their listed properties have
// equal texts. Fields without a published property, such as ResourceIndex of a file item, play no
// part.
bool TXUICustomItem::SameItemAs(TXUICustomItem* other) const {
  try {
    // Equal classes also ensure that a property name found on this item exists on the other one.
    if (!other || &other->ClassType() != &ClassType()) return false;
    // The property functions take a non-const object; here they are used for reading.
    auto& self = const_cast<TXUICustomItem&>(*this);
    std::vector<std::string> names;
    XPulse::VCL::GetStringPropNames(&self, names);
    for (const std::string& name : names)
      if (plat::GetPropText(self, name) != plat::GetPropText(*other, name)) return false;
    return true;
  } catch (...) {
    // A property that cannot be read makes the items count as different instead of passing the
    // exception on.
    return false;
  }
}

// Item classes

void TXUITextItem::DescribeProperties(plat::TPropTable& t) {
  t.String("Text", &TXUITextItem::Text);
  t.String("TextName", &TXUITextItem::TextName);
}

void TXUIComponentItem::DescribeProperties(plat::TPropTable& t) {
  t.String("Title", &TXUIComponentItem::Title);
  t.String("Description", &TXUIComponentItem::Description);
  t.Boolean("Required", &TXUIComponentItem::Required, nullptr, false);
  t.Integer("AppIdx", &TXUIComponentItem::AppIdx, nullptr, 0);
  t.Integer("Idx", &TXUIComponentItem::Idx, nullptr, 0);
}
// Extra is not in the property table, so the property copy misses it. The cast gives null for a
// source of an ancestor class, and the item then keeps its own value.
void TXUIComponentItem::CopyOwnFields(TXUICustomItem* src) {
  if (auto* s = dynamic_cast<TXUIComponentItem*>(src)) Extra = s->Extra;
}

void TXUIFolderItem::DescribeProperties(plat::TPropTable& t) {
  t.String("FolderName", &TXUIFolderItem::FolderName);
}
void TXUIFolderItem::Prepare() { A::PreparePath(FolderName); }
bool TXUIFolderItem::Execute(Owned<TXUICustomItem>& undo) {
  // Clearing first means that an error code found afterwards belongs to this step and not to an
  // earlier item; the other Execute methods do the same.
  XCore::Errors::ClearError();
  return Finish(A::CreateFolder(FolderName), undo);
}
// The null owner matters: given an owner, the factory would put the item into that owner's list,
// and Owned would then free an item that the list also frees. FolderName is taken as it stands
// after Prepare, so the undo does not depend on macros being expanded again.
Owned<TXUICustomItem> TXUIFolderItem::MakeUndo() {
  return Owned<TXUICustomItem>(XInstallV::Classes::NewDelFolderItem(FolderName, eoIgnore, nullptr));
}

void TXUIDelFolderItem::DescribeProperties(plat::TPropTable&) {}
bool TXUIDelFolderItem::Execute(Owned<TXUICustomItem>& undo) {
  XCore::Errors::ClearError();
  return Finish(A::RemoveEmptyFolder(FolderName), undo);
}

void TXUICustomFileItem::DescribeProperties(plat::TPropTable& t) {
  t.String("FileName", &TXUICustomFileItem::FileName);
}
void TXUICustomFileItem::Prepare() { A::PreparePath(FileName); }
Owned<TXUICustomItem> TXUICustomFileItem::DelFileUndo() const {
  return Owned<TXUICustomItem>(XInstallV::Classes::NewDelFileItem(FileName, eoIgnore, nullptr));
}

// The stream object exists from construction on, so Execute can dereference it without a test and
// a property copy has something to assign into.
TXUIFileItem::TXUIFileItem() : data_(plat::New<TXStreamObject>()) {}
TXUIFileItem::~TXUIFileItem() = default;
void TXUIFileItem::DescribeProperties(plat::TPropTable& t) {
  t.Enum("Options", kFileOptions, &TXUIFileItem::Options, nullptr, optfNone);
  t.String("ProtectedRelease", &TXUIFileItem::ProtectedRelease);
  t.Object("Data", &TXUIFileItem::Data);
}
// ResourceIndex is not published, so it needs this copy of its own.
void TXUIFileItem::CopyOwnFields(TXUICustomItem* src) {
  if (auto* s = dynamic_cast<TXUIFileItem*>(src)) ResourceIndex = s->ResourceIndex;
}
bool TXUIFileItem::Execute(Owned<TXUICustomItem>& undo) {
  XCore::Errors::ClearError();
  // FileName may change: a file kept under a new name is undone under it.
  return Finish(A::WriteStreamToFile(Options, ProtectedRelease, FileName, *data_), undo);
}

void TXUITextFileItem::DescribeProperties(plat::TPropTable& t) {
  t.String("TextName", &TXUITextFileItem::TextName);
  t.Enum("Options", kFileOptions, &TXUITextFileItem::Options, nullptr, optfNone);
}
// Text is the resolved wording that SplitItems looks up from TextName. It is not published, so
// without this copy a cloned item would know the name but not the text.
void TXUITextFileItem::CopyOwnFields(TXUICustomItem* src) {
  if (auto* s = dynamic_cast<TXUITextFileItem*>(src)) Text = s->Text;
}
// Writes Text and not TextName, so SplitItems must have run before; if no text was found, Text is
// empty here.
bool TXUITextFileItem::Execute(Owned<TXUICustomItem>& undo) {
  XCore::Errors::ClearError();
  return Finish(A::WriteTextToFile(Options, FileName, Text), undo);
}

void TXUICopyFileItem::DescribeProperties(plat::TPropTable& t) {
  t.String("SourceName", &TXUICopyFileItem::SourceName);
  t.Enum("Options", kFileOptions, &TXUICopyFileItem::Options, nullptr, optfNone);
}
// The base class expands the destination, which leaves the source to this class. The files, rename
// and registry items chain their Prepare calls in the same way.
void TXUICopyFileItem::Prepare() {
  TXUICustomFileItem::Prepare();
  A::PreparePath(SourceName);
}
bool TXUICopyFileItem::Execute(Owned<TXUICustomItem>& undo) {
  XCore::Errors::ClearError();
  // The destination goes before the source in this call. Both are strings, so a swap would compile
  // and copy in the wrong direction.
  return Finish(A::CopyFileChecked(Options, FileName, SourceName), undo);
}

void TXUIDelFileItem::DescribeProperties(plat::TPropTable&) {}
bool TXUIDelFileItem::Execute(Owned<TXUICustomItem>& undo) {
  XCore::Errors::ClearError();
  return Finish(A::DeleteInstalledFile(FileName), undo);
}

void TXUICustomFilesItem::DescribeProperties(plat::TPropTable& t) {
  t.Boolean("IncludeSubFolders", &TXUICustomFilesItem::IncludeSubFolders, nullptr, false);
  t.String("FolderName", &TXUICustomFilesItem::FolderName);
  t.String("Filter", &TXUICustomFilesItem::Filter);
}
void TXUICustomFilesItem::Prepare() { A::PreparePath(FolderName); }

void TXUICopyFilesItem::DescribeProperties(plat::TPropTable& t) {
  t.String("SourceFolder", &TXUICopyFilesItem::SourceFolder);
  t.Enum("Options", kFileOptions, &TXUICopyFilesItem::Options, nullptr, optfNone);
}
void TXUICopyFilesItem::Prepare() {
  TXUICustomFilesItem::Prepare();
  A::PreparePath(SourceFolder);
}
// Filter holds several patterns in one text, which FilterLines splits into a list before the copy.
bool TXUICopyFilesItem::Execute(Owned<TXUICustomItem>& undo) {
  XCore::Errors::ClearError();
  return Finish(A::CopyFilesByFilter(Options, FolderName, SourceFolder, IncludeSubFolders,
                                     A::FilterLines(Filter)),
                undo);
}
// The undo carries the folder and the filter rather than a list of the copied files, so it covers
// what matches in the destination at the time it runs.
Owned<TXUICustomItem> TXUICopyFilesItem::MakeUndo() {
  return Owned<TXUICustomItem>(XInstallV::Classes::NewDelFilesItem(
      FolderName, Filter, IncludeSubFolders, eoIgnore, nullptr));
}

void TXUIDelFilesItem::DescribeProperties(plat::TPropTable&) {}
bool TXUIDelFilesItem::Execute(Owned<TXUICustomItem>& undo) {
  XCore::Errors::ClearError();
  return Finish(A::DeleteFilesByFilter(FolderName, A::FilterLines(Filter), IncludeSubFolders),
                undo);
}

void TXUIRenameFileItem::DescribeProperties(plat::TPropTable& t) {
  t.String("SourceName", &TXUIRenameFileItem::SourceName);
  t.Enum("Options", kFileOptions, &TXUIRenameFileItem::Options, nullptr, optfNone);
}
void TXUIRenameFileItem::Prepare() {
  TXUICustomFileItem::Prepare();
  A::PreparePath(SourceName);
}
// SourceName is the old name and FileName the new one, so an undo that works on FileName refers to
// the file at its new place.
bool TXUIRenameFileItem::Execute(Owned<TXUICustomItem>& undo) {
  XCore::Errors::ClearError();
  return Finish(A::MoveFileChecked(Options, FileName, SourceName), undo);
}

void TXUIRenameFilesItem::DescribeProperties(plat::TPropTable& t) {
  t.String("SourceFilter", &TXUIRenameFilesItem::SourceFilter);
  t.Enum("Options", kFileOptions, &TXUIRenameFilesItem::Options, nullptr, optfNone);
}
bool TXUIRenameFilesItem::Execute(Owned<TXUICustomItem>& undo) {
  XCore::Errors::ClearError();
  const auto from = A::FilterLines(SourceFilter);
  const auto to = A::FilterLines(Filter);
  // Line n of SourceFilter is paired with line n of Filter, so unequal counts, such as two old
  // patterns against one new, are refused before a file is touched.
  if (from.size() != to.size()) return false;
  // The same folder is passed as source and destination: files are renamed where they are.
  return Finish(
      A::RenameFilesByFilter(Options, FolderName, FolderName, IncludeSubFolders, from, to), undo);
}

void TXUICustomGroupItem::DescribeProperties(plat::TPropTable& t) {
  t.Integer("FolderID", &TXUICustomGroupItem::FolderID);
}

void TXUIGroupItem::DescribeProperties(plat::TPropTable& t) {
  t.String("GroupName", &TXUIGroupItem::GroupName);
}
void TXUIGroupItem::Prepare() { A::PreparePath(GroupName); }
// The group's folder is known once FolderID has been resolved, and the full path is kept in
// made_path_ for the undo. If the shell folder is unknown the path is left empty, because
// GroupName alone would be a relative path and could create a folder wherever the process happens
// to run.
bool TXUIGroupItem::Execute(Owned<TXUICustomItem>& undo) {
  XCore::Errors::ClearError();
  const std::string base = A::ShellFolderPath(FolderID);
  // The parts are joined without a separator, so one of them has to bring it.
  made_path_ = base.empty() ? std::string() : base + GroupName;
  return Finish(A::CreateFolder(made_path_), undo);
}
// Uses made_path_ and not GroupName, since the delete item has no FolderID with which to find the
// base folder again.
Owned<TXUICustomItem> TXUIGroupItem::MakeUndo() {
  return Owned<TXUICustomItem>(XInstallV::Classes::NewDelFolderItem(made_path_, eoIgnore, nullptr));
}

void TXUIDelGroupItem::DescribeProperties(plat::TPropTable&) {}
bool TXUIDelGroupItem::Execute(Owned<TXUICustomItem>& undo) {
  XCore::Errors::ClearError();
  const std::string base = A::ShellFolderPath(FolderID);
  // With no base folder the step fails here, before GroupName could be taken as a relative path.
  if (base.empty()) return false;
  const std::string path = base + GroupName;
  // A folder that is already gone counts as success, because PathExists is asked first and the
  // removal is then skipped.
  return Finish(!A::PathExists(path) || A::RemoveEmptyFolder(path), undo);
}

void TXUIIconItem::DescribeProperties(plat::TPropTable& t) {
  t.Integer("IconIndex", &TXUIIconItem::IconIndex, nullptr, 0);
  t.Boolean("IsDesktop", &TXUIIconItem::IsDesktop, nullptr, false);
  t.String("LinkName", &TXUIIconItem::LinkName);
  t.String("Description", &TXUIIconItem::Description);
  t.String("FileName", &TXUIIconItem::FileName);
  t.String("Parameters", &TXUIIconItem::Parameters);
  t.String("WorkingFolder", &TXUIIconItem::WorkingFolder);
}
// The three paths go through PreparePath, while Parameters is a command line in which just the
// macros are expanded.
void TXUIIconItem::Prepare() {
  A::PreparePath(LinkName);
  A::PreparePath(FileName);
  Parameters = A::ExpandInstallMacros(Parameters);
  A::PreparePath(WorkingFolder);
}
bool TXUIIconItem::Execute(Owned<TXUICustomItem>& undo) {
  XCore::Errors::ClearError();
  // An item may be executed again, so the path of an earlier run must not survive into MakeUndo.
  made_path_.clear();
  if (IsDesktop && !A::RunState().DesktopShortcut) return true;  // no shortcut, no undo
  const std::string base = A::ShellFolderPath(FolderID);
  if (!base.empty()) made_path_ = A::ShortcutPath(base + LinkName);
  // The fields are filled by position and five of the six are strings, so the compiler would not
  // notice two of them being swapped.
  A::TXShortcut link{LinkName, Description, FileName, Parameters, WorkingFolder, IconIndex};
  const bool ok = !made_path_.empty() && A::CreateShortcut(made_path_, link);
  // The error names the full shortcut path when it is known, and the bare LinkName when the shell
  // folder could not be resolved.
  if (!ok) XCore::Errors::SetError(false, 30, 0, made_path_.empty() ? LinkName : made_path_);
  return Finish(ok, undo);
}
Owned<TXUICustomItem> TXUIIconItem::MakeUndo() {
  // Through Finish the path is already set, since success requires it; this test covers a direct
  // call before Execute.
  if (made_path_.empty()) return nullptr;
  return Owned<TXUICustomItem>(XInstallV::Classes::NewDelFileItem(made_path_, eoIgnore, nullptr));
}

void TXUIDelIconItem::DescribeProperties(plat::TPropTable& t) {
  t.String("LinkName", &TXUIDelIconItem::LinkName);
}
void TXUIDelIconItem::Prepare() { A::PreparePath(LinkName); }
bool TXUIDelIconItem::Execute(Owned<TXUICustomItem>& undo) {
  XCore::Errors::ClearError();
  const std::string base = A::ShellFolderPath(FolderID);
  if (base.empty()) return false;
  // The path is put together exactly as when the shortcut was created, including ShortcutPath, so
  // that both steps arrive at the same file name.
  return Finish(A::DeleteInstalledFile(A::ShortcutPath(base + LinkName)), undo);
}

void TXUICustomXIniItem::DescribeProperties(plat::TPropTable& t) {
  t.String("FileName", &TXUICustomXIniItem::FileName);
  t.String("ObjectName", &TXUICustomXIniItem::ObjectName);
  t.String("ObjectClass", &TXUICustomXIniItem::ObjectClass);
  t.String("ValueName", &TXUICustomXIniItem::ValueName);
}
// ObjectName and ObjectClass stay as written in the script; macros are expanded in the value name,
// and the file name is treated as a path.
void TXUICustomXIniItem::Prepare() {
  A::PreparePath(FileName);
  ValueName = A::ExpandInstallMacros(ValueName);
}

void TXUIXIniItem::DescribeProperties(plat::TPropTable& t) {
  t.String("Value", &TXUIXIniItem::Value);
  t.Enum("Options", {"optxNone", "optxFailIfExists"}, &TXUIXIniItem::Options, nullptr, optxNone);
}
void TXUIXIniItem::Prepare() {
  TXUICustomXIniItem::Prepare();
  Value = A::ExpandInstallMacros(Value);
}
bool TXUIXIniItem::Execute(Owned<TXUICustomItem>& undo) {
  XCore::Errors::ClearError();
  undo.reset();
  return false;
}

void TXUIDelXIniItem::DescribeProperties(plat::TPropTable&) {}

void TXUICustomRegItem::DescribeProperties(plat::TPropTable& t) {
  t.Integer("RootID", &TXUICustomRegItem::RootID);
  t.Enum("Options", {"optrNone", "optrFailIfExists"}, &TXUICustomRegItem::Options, nullptr,
         optrNone);
  t.String("KeyName", &TXUICustomRegItem::KeyName);
}
// A registry key is no file path, so it gets macro expansion without path handling.
void TXUICustomRegItem::Prepare() { KeyName = A::ExpandInstallMacros(KeyName); }

void TXUIRegKeyItem::DescribeProperties(plat::TPropTable&) {}
// CreateRegKey reports through its two output arguments whether the key is new and what it made
// above it. Both are filled before Finish asks for the undo.
bool TXUIRegKeyItem::Execute(Owned<TXUICustomItem>& undo) {
  XCore::Errors::ClearError();
  // Reset so that a repeated run which fails early cannot inherit a true from the previous one.
  created_ = false;
  return Finish(A::CreateRegKey(RootID, KeyName, &created_, &made_parents_), undo);
}
Owned<TXUICustomItem> TXUIRegKeyItem::MakeUndo() {
  // A key that was there before (a vendor key shared by products) stays.
  if (!created_) return nullptr;
  Owned<TXUICustomItem> del(
      XInstallV::Classes::NewDelRegKeyItem(RootID, KeyName, Options, eoIgnore, nullptr));
  // The static_cast is valid because the factory builds exactly this class. The parents made along
  // with the key are passed on, so that the undo can clear them too once they are empty.
  static_cast<TXUIDelRegKeyItem*>(del.get())->EmptyParents = made_parents_;
  return del;
}

void TXUIDelRegKeyItem::DescribeProperties(plat::TPropTable& t) {
  t.Integer("EmptyParents", &TXUIDelRegKeyItem::EmptyParents, nullptr, 0);
}
bool TXUIDelRegKeyItem::Execute(Owned<TXUICustomItem>& undo) {
  XCore::Errors::ClearError();
  const bool ok = A::DeleteRegKey(RootID, KeyName);
  // Parents can go once the key below them is gone, hence the order. The result of this clean-up
  // is not part of the step's result, so a parent that stays does not turn a successful deletion
  // into a failure.
  if (ok) A::RemoveEmptyParentKeys(RootID, KeyName, EmptyParents);
  return Finish(ok, undo);
}

void TXUICustomRegValItem::DescribeProperties(plat::TPropTable& t) {
  t.String("ValueName", &TXUICustomRegValItem::ValueName);
}
void TXUICustomRegValItem::Prepare() {
  TXUICustomRegItem::Prepare();
  ValueName = A::ExpandInstallMacros(ValueName);
}

// The type names are tied to their enumerators by position, like the section names above.
void TXUIRegValItem::DescribeProperties(plat::TPropTable& t) {
  t.String("Value", &TXUIRegValItem::Value);
  t.Enum("ValueType",
         {"optrBoolean", "optrString", "optrFloat", "optrInteger", "optrDate", "optrTime",
          "optrDateTime"},
         &TXUIRegValItem::ValueType, nullptr, optrBoolean);
}
// Three levels work together here: the root class expands KeyName, the next one ValueName, and
// this one the content.
void TXUIRegValItem::Prepare() {
  TXUICustomRegValItem::Prepare();
  Value = A::ExpandInstallMacros(Value);
}
bool TXUIRegValItem::Execute(Owned<TXUICustomItem>& undo) {
  XCore::Errors::ClearError();
  // Value comes before ValueName in this call, the reverse of the factories' order; both are
  // strings, so a swap would go unnoticed.
  return Finish(A::WriteRegValue(Options, RootID, KeyName, ValueType, Value, ValueName), undo);
}
// The undo removes the value by name; content that it may have replaced is not recorded.
Owned<TXUICustomItem> TXUIRegValItem::MakeUndo() {
  return Owned<TXUICustomItem>(
      XInstallV::Classes::NewDelRegValItem(RootID, KeyName, ValueName, eoIgnore, nullptr));
}

void TXUIDelRegValItem::DescribeProperties(plat::TPropTable&) {}
bool TXUIDelRegValItem::Execute(Owned<TXUICustomItem>& undo) {
  XCore::Errors::ClearError();
  return Finish(A::DeleteRegValue(RootID, KeyName, ValueName), undo);
}

void TXUIExecuteItem::DescribeProperties(plat::TPropTable& t) {
  t.String("Parameters", &TXUIExecuteItem::Parameters);
  t.String("WorkingFolder", &TXUIExecuteItem::WorkingFolder);
  t.Boolean("RunMinimized", &TXUIExecuteItem::RunMinimized, nullptr, false);
}
// The program and its working folder are paths, while Parameters is a command line and gets macro
// expansion alone.
void TXUIExecuteItem::Prepare() {
  TXUICustomFileItem::Prepare();
  Parameters = A::ExpandInstallMacros(Parameters);
  A::PreparePath(WorkingFolder);
}
bool TXUIExecuteItem::Execute(Owned<TXUICustomItem>& undo) {
  XCore::Errors::ClearError();
  return Finish(A::RunProcess(FileName, Parameters, WorkingFolder), undo);
}

void TXUISysParametersItem::DescribeProperties(plat::TPropTable& t) {
  t.Enum("Options", {"optsNone", "optsUpdateIniFile", "optsSendChange"},
         &TXUISysParametersItem::Options, nullptr, optsNone);
  t.Integer("Action", &TXUISysParametersItem::Action, nullptr, 0);
  t.Integer("uiParam", &TXUISysParametersItem::uiParam, nullptr, 0);
}
bool TXUISysParametersItem::Execute(Owned<TXUICustomItem>& undo) {
  XCore::Errors::ClearError();
  return Finish(true, undo);  // no system parameters here
}

void TXUISysProfilesItem::DescribeProperties(plat::TPropTable& t) {
  t.Enum("ProfileType",
         {"optProfileSection", "optProfileString", "optPrivateProfileSection",
          "optPrivateProfileString"},
         &TXUISysProfilesItem::ProfileType, nullptr, optProfileString);
  t.String("SectionName", &TXUISysProfilesItem::SectionName);
  t.String("KeyName", &TXUISysProfilesItem::KeyName);
  t.String("Value", &TXUISysProfilesItem::Value);
  t.String("FileName", &TXUISysProfilesItem::FileName);
}
// Of the four texts FileName alone is a path; section, key and value may contain slashes of their
// own and get macro expansion without path handling.
void TXUISysProfilesItem::Prepare() {
  SectionName = A::ExpandInstallMacros(SectionName);
  KeyName = A::ExpandInstallMacros(KeyName);
  Value = A::ExpandInstallMacros(Value);
  A::PreparePath(FileName);
}
bool TXUISysProfilesItem::Execute(Owned<TXUICustomItem>& undo) {
  XCore::Errors::ClearError();
  return Finish(A::WriteProfileEntry(ProfileType, SectionName, KeyName, FileName, Value), undo);
}

void TXUIMessageItem::DescribeProperties(plat::TPropTable& t) {
  t.String("WndClass", &TXUIMessageItem::WndClass);
  t.String("WndTitle", &TXUIMessageItem::WndTitle);
  t.String("MsgName", &TXUIMessageItem::MsgName);
  t.Integer("WndMsg", &TXUIMessageItem::WndMsg, nullptr, 0);
  t.Integer("Timeout", &TXUIMessageItem::Timeout, nullptr, 0);
  t.Integer("wParam", &TXUIMessageItem::wParam, nullptr, 0);
  t.Integer("lParam", &TXUIMessageItem::lParam, nullptr, 0);
  t.Enum("Options", {"optmSend", "optmSendTimeout", "optmPost"}, &TXUIMessageItem::Options, nullptr,
         optmPost);
  t.Boolean("Broadcast", &TXUIMessageItem::Broadcast, nullptr, false);
}
bool TXUIMessageItem::Execute(Owned<TXUICustomItem>& undo) {
  XCore::Errors::ClearError();
  // A negative timeout becomes 0 before the cast; -1 would otherwise turn into 4294967295. In the
  // argument list lParam stands before wParam.
  return Finish(
      A::SendInstallMessage(WndClass, WndTitle, MsgName, Broadcast, Options,
                            static_cast<uint32_t>(std::max(Timeout, 0)), lParam, wParam, WndMsg),
      undo);
}

void TXUICustomSearchVersionItem::DescribeProperties(plat::TPropTable& t) {
  t.String("FileName", &TXUICustomSearchVersionItem::FileName);
  t.String("FromVersion", &TXUICustomSearchVersionItem::FromVersion);
  t.String("ToVersion", &TXUICustomSearchVersionItem::ToVersion);
  t.Enum("Find", {"optfOld", "optfReinstall"}, &TXUICustomSearchVersionItem::Find, nullptr,
         optfOld);
  t.Enum("Options", {"optcVersion", "optcBuild"}, &TXUICustomSearchVersionItem::Options, nullptr,
         optcVersion);
}
void TXUICustomSearchVersionItem::Prepare() { A::PreparePath(FileName); }

void TXUIFolderSearchVersionItem::DescribeProperties(plat::TPropTable&) {}

void TXUIRegSearchVersionItem::DescribeProperties(plat::TPropTable& t) {
  t.Integer("RootID", &TXUIRegSearchVersionItem::RootID);
  t.String("KeyName", &TXUIRegSearchVersionItem::KeyName);
  t.String("ValueName", &TXUIRegSearchVersionItem::ValueName);
}
// The base class prepares FileName, and this class adds the registry names, which are not paths.
void TXUIRegSearchVersionItem::Prepare() {
  TXUICustomSearchVersionItem::Prepare();
  KeyName = A::ExpandInstallMacros(KeyName);
  ValueName = A::ExpandInstallMacros(ValueName);
}

// Lists

TXUICustomItem* TXUIObjectList::GetItem(int index) const {
  return plat::As<TXUICustomItem>(Items(index));
}

// Turns [a, b, c] into [c, b, a] without copying items. Ownership is switched off during the move,
// because Clear on an owning list would free the very items that are about to be added again; the
// previous setting is restored at the end.
void TXUIObjectList::Reverse() {
  std::vector<plat::TObject*> all(begin(), end());
  const bool owns = OwnsObjects();
  SetOwnsObjects(false);
  Clear();
  for (auto it = all.rbegin(); it != all.rend(); ++it) Add(*it);
  SetOwnsObjects(owns);
}

// Design, apps and roots

TXUIDesignObject::TXUIDesignObject() : top_image_(plat::New<TXImageObject>()) {}
TXUIDesignObject::~TXUIDesignObject() = default;
void TXUIDesignObject::DescribeProperties(plat::TPropTable& t) {
  t.Integer("TopColor1", &TXUIDesignObject::TopColor1, nullptr, 0);
  t.Integer("TopColor2", &TXUIDesignObject::TopColor2, nullptr, 0);
  t.Integer("FontColor", &TXUIDesignObject::FontColor, nullptr, 0);
  t.Integer("ShadowColor", &TXUIDesignObject::ShadowColor, nullptr, 0);
  t.Object("TopImage", &TXUIDesignObject::TopImage);
}
// The image is emptied and not replaced, so a pointer obtained from TopImage stays valid.
void TXUIDesignObject::DoClear() {
  TopColor1 = TopColor2 = FontColor = ShadowColor = 0;
  top_image_->Clear();
}
bool TXUIDesignObject::AssignFrom(plat::TPersistent* source) {
  if (auto* s = dynamic_cast<TXUIDesignObject*>(source); s && s != this) {
    TopColor1 = s->TopColor1;
    TopColor2 = s->TopColor2;
    FontColor = s->FontColor;
    ShadowColor = s->ShadowColor;
    top_image_->Assign(s->top_image_.get());
  }
  return TXPersistent::AssignFrom(source);
}

// The list and the collections are created here, so Prepare can loop over the folders and a
// property copy finds objects to assign into.
TXUIAppItem::TXUIAppItem()
    : clean_folders_(plat::New<plat::TStringList>()),
      ui_info_(plat::New<TXStringCollection<>>()),
      title_extension_(plat::New<TXStringCollection<>>()) {}
TXUIAppItem::~TXUIAppItem() = default;

void TXUIAppItem::DescribeProperties(plat::TPropTable& t) {
  t.Boolean("optSaveLog", &TXUIAppItem::optSaveLog, nullptr, false);
  t.Boolean("optCleanFolders", &TXUIAppItem::optCleanFolders, nullptr, false);
  t.Boolean("optRequired", &TXUIAppItem::optRequired, nullptr, false);
  t.Boolean("optShowComponentsTitle", &TXUIAppItem::optShowComponentsTitle, nullptr, false);
  t.Integer("AppIdx", &TXUIAppItem::AppIdx, nullptr, 0);
  t.Integer("LogIdx", &TXUIAppItem::LogIdx, nullptr, 0);
  t.String("Title", &TXUIAppItem::Title);
  t.String("LogTitle", &TXUIAppItem::LogTitle);
  t.String("Icon", &TXUIAppItem::Icon);
  t.String("Version", &TXUIAppItem::Version);
  t.String("Mutex", &TXUIAppItem::Mutex);
  t.String("MutexTitle", &TXUIAppItem::MutexTitle);
  t.String("WndTitle", &TXUIAppItem::WndTitle);
  t.String("Folder", &TXUIAppItem::Folder);
  t.String("LaunchOperation", &TXUIAppItem::LaunchOperation, nullptr, "open");
  t.String("Launch", &TXUIAppItem::Launch);
  t.String("LaunchParams", &TXUIAppItem::LaunchParams);
  t.String("UIExe", &TXUIAppItem::UIExe);
  t.String("UILog", &TXUIAppItem::UILog);
  t.Strings("CleanFolders", &TXUIAppItem::CleanFolders);
  t.Collection("UIInfo", &TXUIAppItem::UIInfo);
  t.Collection("TitleExtension", &TXUIAppItem::TitleExtension);
}

void TXUIAppItem::Prepare() {
  // "Local\" of a mutex name is no path: only macros there.
  Mutex = A::ExpandInstallMacros(Mutex);
  A::PreparePath(Folder);
  A::PreparePath(Launch);
  LaunchParams = A::ExpandInstallMacros(LaunchParams);
  A::PreparePath(UIExe);
  A::PreparePath(UILog);
  // The line is changed in a local copy, so it has to be put back at its index to take effect.
  for (int i = 0; i < clean_folders_->Count(); ++i) {
    std::string line = clean_folders_->Strings(i);
    A::PreparePath(line);
    clean_folders_->Put(i, line);
  }
}

bool TXUIAppItem::AssignFrom(plat::TPersistent* source) {
  if (auto* s = dynamic_cast<TXUIAppItem*>(source); s && s != this) {
    // Copies what this class declares, including the clean folders and both collections, which go
    // through the object branch. Inherited parts follow in the base call.
    CopyDeclared(StaticClass(), *this, *s);
  }
  return TXLocalizedCollectionItem::AssignFrom(source);
}

// The true makes items_ the owner of its items, so clearing or destroying it frees them. Other
// lists that point to the same items must not own them.
TXCustomUI::TXCustomUI()
    : design_(plat::New<TXUIDesignObject>()),
      app_items_(plat::New<TXUIAppCollection>()),
      items_(plat::New<TXUIObjectList>(true)) {}
TXCustomUI::~TXCustomUI() = default;

void TXCustomUI::DescribeProperties(plat::TPropTable& t) {
  t.Object("Design", &TXCustomUI::Design);
  t.Collection("AppItems", &TXCustomUI::AppItems);
  t.Boolean("optAdminRequired", &TXCustomUI::optAdminRequired, nullptr, false);
  t.Boolean("optSilent", &TXCustomUI::optSilent, nullptr, false);
  t.Boolean("optRestart", &TXCustomUI::optRestart, nullptr, false);
}

// Clearing items_ frees the items, so a derived class with lists pointing to them has to empty
// those lists first, as TXInstall does.
void TXCustomUI::DoClear() {
  optAdminRequired = optSilent = optRestart = false;
  design_->Clear();
  app_items_->Clear();
  items_->Clear();
}

bool TXCustomUI::AssignFrom(plat::TPersistent* source) {
  if (auto* s = dynamic_cast<TXCustomUI*>(source); s && s != this) {
    SetLgID(s->LgID());  // the installer copies the language too
    optAdminRequired = s->optAdminRequired;
    optSilent = s->optSilent;
    optRestart = s->optRestart;
    design_->Assign(s->design_.get());
    app_items_->Assign(s->app_items_.get());
    items_->Clear();
    // Makes a deep copy: the items are cloned one by one in their order, and release passes each
    // clone to the owning list. An object for which no clone is made is left out, so the copy can
    // be shorter than its source.
    for (plat::TObject* o : *s->items_)
      if (plat::Owned<TXPersistent> copy = XClasses::ClonePersistent(o))
        items_->Add(copy.release());
  }
  return TXLocalizedPersistent::AssignFrom(source);
}

// The false means that these five lists do not own their items; the base class's list does, and a
// second owner would free them twice.
TXInstall::TXInstall()
    : lg_ids_(plat::New<TXLocaleIDStringList>()),
      searches_(plat::New<TXUIObjectList>(false)),
      upgrades_(plat::New<TXUIObjectList>(false)),
      texts_(plat::New<TXUIObjectList>(false)),
      components_(plat::New<TXUIObjectList>(false)),
      actions_(plat::New<TXUIObjectList>(false)) {}
TXInstall::~TXInstall() = default;

void TXInstall::DescribeProperties(plat::TPropTable& t) {
  t.Strings("LgIDs", &TXInstall::LgIDs);
  t.String("Title", &TXInstall::Title);
  t.String("UpdateTitle", &TXInstall::UpdateTitle);
  t.String("DefaultFolderName", &TXInstall::DefaultFolderName);
  t.String("DefaultGroupName", &TXInstall::DefaultGroupName);
  t.String("DefaultFolderExt", &TXInstall::DefaultFolderExt);
  t.String("UIExt", &TXInstall::UIExt);
  t.Boolean("optShowApps", &TXInstall::optShowApps, nullptr, false);
  t.Boolean("optAppDemo", &TXInstall::optAppDemo, nullptr, false);
  t.Boolean("optAppUpdate", &TXInstall::optAppUpdate, nullptr, false);
  t.Boolean("optAppAddOn", &TXInstall::optAppAddOn, nullptr, false);
  t.Boolean("optShowCreateDesktopShortcut", &TXInstall::optShowCreateDesktopShortcut, nullptr,
            true);
}

// The five lists are emptied before the base class frees the items they point to.
void TXInstall::DoClear() {
  for (auto* l :
       {searches_.get(), upgrades_.get(), texts_.get(), components_.get(), actions_.get()})
    l->Clear();
  TXCustomUI::DoClear();
  lg_ids_->Clear();
  Title.clear();
  UpdateTitle.clear();
  DefaultFolderName.clear();
  DefaultGroupName.clear();
  DefaultFolderExt.clear();
  UIExt.clear();
  optShowApps = optAppDemo = optAppUpdate = optAppAddOn = false;
  // The one flag that is on by default, in line with its entry in the property table.
  optShowCreateDesktopShortcut = true;
}

bool TXInstall::AssignFrom(plat::TPersistent* source) {
  if (auto* s = dynamic_cast<TXInstall*>(source); s && s != this) {
    for (auto* l :
         {searches_.get(), upgrades_.get(), texts_.get(), components_.get(), actions_.get()})
      l->Clear();  // they point into the list about to be replaced
    // Copies the properties that TXInstall declares; design, apps, items and the general options
    // follow in the base call.
    CopyDeclared(StaticClass(), *this, *s);
  }
  const bool ok = TXCustomUI::AssignFrom(source);
  // Runs after the base call, when the cloned items are in place, so the lists point to this
  // object's own items and not to those of the source.
  SplitItems();
  return ok;
}

// Starts from empty lists, so it can be called repeatedly. Within a list the items keep the order
// of the script, and objects that are not script items are passed over.
void TXInstall::SplitItems() {
  for (auto* l :
       {searches_.get(), upgrades_.get(), texts_.get(), components_.get(), actions_.get()})
    l->Clear();
  for (plat::TObject* o : *Items()) {
    auto* item = dynamic_cast<TXUICustomItem*>(o);
    if (!item) continue;
    switch (item->Section) {
      case isText: texts_->Add(item); break;
      case isComponent: components_->Add(item); break;
      case isSearch: searches_->Add(item); break;
      case isUpgrade: upgrades_->Add(item); break;
      // Sections without a list of their own, isNone among them, count as actions.
      default: actions_->Add(item); break;
    }
  }
  // A second pass is needed because a text may stand behind the file that uses it in the script.
  // Files without a language of their own get the text for the setup language of this moment, so a
  // later change of language calls for another SplitItems.
  for (plat::TObject* o : *actions_)
    if (auto* tf = dynamic_cast<TXUITextFileItem*>(o))
      tf->Text = FindText(tf->LgID(), tf->TextName);
}

// The first text in script order with this name and a fitting language wins. A text fits if it has
// the requested language or language 0, or, for a request of 0, the setup language. With a neutral
// text before one for 1031, a request for 1031 gets the neutral one, so specific texts have to
// come first. A negative request finds neutral texts only. The result is empty both when nothing
// fits and when the text found is empty.
std::string TXInstall::FindText(int64_t lg_id, const std::string& name) const {
  const int32_t setup = A::RunState().SetupLgID;
  for (plat::TObject* o : *texts_) {
    auto* t = dynamic_cast<TXUITextItem*>(o);
    if (!t || t->TextName != name) continue;
    const int64_t lg = t->LgID();
    if ((lg_id >= 0 && lg == lg_id) || lg == 0 || (lg_id == 0 && setup >= 0 && lg == setup))
      return t->Text;
  }
  return {};
}

// Looks for a text made for exactly this selection of apps and falls back to the plain name. With
// apps 1, 2 and 3 in this order, selecting 1 and 3 gives the suffix "1_3", so base "Title" is
// looked up as "Title1_3".
std::string TXInstall::SuffixedText(const std::string& base) const {
  std::string suffix;
  const auto& selected = A::RunState().SelectedComponents;
  for (int i = 0; i < AppItems()->Count(); ++i) {
    const TXUIAppItem* app = AppItems()->Items(i);
    if (!selected.test(app->AppIdx)) continue;
    // The underscore depends on the app's position in the list: selecting 2 and 3 of those apps
    // gives "_2_3", and text names in the script have to be written that way.
    if (i > 0) suffix += "_";
    suffix += std::to_string(app->AppIdx);
  }
  std::string text = FindText(A::RunState().SetupLgID, base + suffix);
  // An empty special text is treated like an absent one. With no app selected the suffix is empty
  // and both lookups use the same name.
  return text.empty() ? FindText(A::RunState().SetupLgID, base) : text;
}

TXInstallData::TXInstallData()
    : install_(plat::New<TXInstall>()), languages_(plat::New<TXStreamCollection<TXStreamItem>>()) {}
TXInstallData::~TXInstallData() = default;

// Factories and registration

namespace XInstallV::Classes {

namespace {
// Common part of the factories. With an owner the item goes into the owner's list, which frees it,
// and the returned pointer is just for filling in fields; without one the caller has to take
// ownership. Language, condition and component keep their defaults and can be set through
// WithBasics.
template <class T>
T* Made(TXUIErrorOptions eo, TXUISection section, TXCustomUI* owner) {
  T* item = plat::New<T>();
  item->ErrorOptions = eo;
  item->Section = section;
  if (owner) owner->Items()->Add(item);
  return item;
}
}  // namespace

TXUICustomItem* NewDelFolderItem(const std::string& folder, TXUIErrorOptions eo,
                                 TXCustomUI* owner) {
  auto* i = Made<TXUIDelFolderItem>(eo, isFolder, owner);
  i->FolderName = folder;
  return i;
}
TXUICustomItem* NewDelFileItem(const std::string& file, TXUIErrorOptions eo, TXCustomUI* owner) {
  auto* i = Made<TXUIDelFileItem>(eo, isFile, owner);
  i->FileName = file;
  return i;
}
// Files selected by a filter belong to the same section as single files.
TXUICustomItem* NewDelFilesItem(const std::string& folder, const std::string& filter,
                                bool sub_folders, TXUIErrorOptions eo, TXCustomUI* owner) {
  auto* i = Made<TXUIDelFilesItem>(eo, isFile, owner);
  i->FolderName = folder;
  i->Filter = filter;
  i->IncludeSubFolders = sub_folders;
  return i;
}
TXUICustomItem* NewDelXIniItem(const std::string& file, const std::string& object_name,
                               const std::string& object_class, const std::string& value_name,
                               TXUIErrorOptions eo, TXCustomUI* owner) {
  auto* i = Made<TXUIDelXIniItem>(eo, isIni, owner);
  i->FileName = file;
  i->ObjectName = object_name;
  i->ObjectClass = object_class;
  i->ValueName = value_name;
  return i;
}
TXUICustomItem* NewRegKeyItem(uint32_t root, const std::string& key, TXUIRegOptions options,
                              TXUIErrorOptions eo, TXCustomUI* owner) {
  auto* i = Made<TXUIRegKeyItem>(eo, isReg, owner);
  i->RootID = root;
  i->KeyName = key;
  i->Options = options;
  return i;
}
TXUICustomItem* NewDelRegKeyItem(uint32_t root, const std::string& key, TXUIRegOptions options,
                                 TXUIErrorOptions eo, TXCustomUI* owner) {
  auto* i = Made<TXUIDelRegKeyItem>(eo, isReg, owner);
  i->RootID = root;
  i->KeyName = key;
  i->Options = options;
  return i;
}
TXUICustomItem* NewRegValItem(uint32_t root, const std::string& key, const std::string& value_name,
                              const std::string& value, TXUIRegValues value_type,
                              TXUIRegOptions options, TXUIErrorOptions eo, TXCustomUI* owner) {
  auto* i = Made<TXUIRegValItem>(eo, isReg, owner);
  i->RootID = root;
  i->KeyName = key;
  i->ValueName = value_name;
  i->Value = value;
  i->ValueType = value_type;
  i->Options = options;
  return i;
}
TXUICustomItem* NewDelRegValItem(uint32_t root, const std::string& key,
                                 const std::string& value_name, TXUIErrorOptions eo,
                                 TXCustomUI* owner) {
  auto* i = Made<TXUIDelRegValItem>(eo, isReg, owner);
  i->RootID = root;
  i->KeyName = key;
  i->ValueName = value_name;
  return i;
}

// Returns the item it was given, so it can be wrapped around a factory call. The section passed
// here replaces the one the factory chose, and ownership does not change.
TXUICustomItem* WithBasics(TXUICustomItem* item, TXUISection section, uint32_t lg_id,
                           TXUIConditions condition, bool is_undo, uint8_t component) {
  item->SetBasics(section, lg_id, condition, is_undo, component);
  return item;
}

// The single list behind both registration and unregistration, so the two cannot drift apart. A
// new item class has to be added here to be registered.
const std::vector<const plat::TClass*>& ItemClasses() {
  static const std::vector<const plat::TClass*> classes = {
      &TXUICustomItem::StaticClass(),
      &TXUITextItem::StaticClass(),
      &TXUIComponentItem::StaticClass(),
      &TXUIFolderItem::StaticClass(),
      &TXUIDelFolderItem::StaticClass(),
      &TXUICustomFileItem::StaticClass(),
      &TXUIFileItem::StaticClass(),
      &TXUITextFileItem::StaticClass(),
      &TXUICopyFileItem::StaticClass(),
      &TXUIDelFileItem::StaticClass(),
      &TXUICustomFilesItem::StaticClass(),
      &TXUICopyFilesItem::StaticClass(),
      &TXUIDelFilesItem::StaticClass(),
      &TXUIRenameFileItem::StaticClass(),
      &TXUIRenameFilesItem::StaticClass(),
      &TXUICustomGroupItem::StaticClass(),
      &TXUIGroupItem::StaticClass(),
      &TXUIDelGroupItem::StaticClass(),
      &TXUIIconItem::StaticClass(),
      &TXUIDelIconItem::StaticClass(),
      &TXUICustomXIniItem::StaticClass(),
      &TXUIXIniItem::StaticClass(),
      &TXUIDelXIniItem::StaticClass(),
      &TXUICustomRegItem::StaticClass(),
      &TXUIRegKeyItem::StaticClass(),
      &TXUIDelRegKeyItem::StaticClass(),
      &TXUICustomRegValItem::StaticClass(),
      &TXUIRegValItem::StaticClass(),
      &TXUIDelRegValItem::StaticClass(),
      &TXUIExecuteItem::StaticClass(),
      &TXUISysParametersItem::StaticClass(),
      &TXUISysProfilesItem::StaticClass(),
      &TXUIMessageItem::StaticClass(),
      &TXUICustomSearchVersionItem::StaticClass(),
      &TXUIFolderSearchVersionItem::StaticClass(),
      &TXUIRegSearchVersionItem::StaticClass(),
  };
  return classes;
}

// Registers the two root classes and then the items. It belongs before packages or logs are
// handled, and it is paired with FinalizeUnit.
void InitializeUnit() {
  plat::RegisterClass(TXInstall::StaticClass());
  plat::RegisterClass(TXUndo::StaticClass());
  for (const plat::TClass* c : ItemClasses()) plat::RegisterClass(*c);
}

// Undoes InitializeUnit with the items first and the roots last.
void FinalizeUnit() {
  for (const plat::TClass* c : ItemClasses()) plat::UnregisterClass(*c);
  plat::UnregisterClass(TXUndo::StaticClass());
  plat::UnregisterClass(TXInstall::StaticClass());
}

}  // namespace XInstallV::Classes
