/*
 * Carries out what catalogue actions ask for and keeps entries and groups copied, sorted, filtered
 * and logged. An action runs through Execute: the owning collection may take it first, otherwise a
 * built-in branch expands macros, checks the target and passes it to the current TXHitSystem. That
 * system and the action folder are process-wide and unlocked, so set them before actions run.
 * Entries and groups can be assigned from each other, which is how a group list is filled from a
 * catalogue. Both kinds of collection sort through one date comparer.
 */
#include "online/catalogue.h"

#include <filesystem>

#include "core/application.h"
#include "core/io.h"
#include "core/string_utils.h"
#include "core/version.h"
#include "platform/file_utils.h"
#include "platform/process.h"

// Kinds without a case of their own, from xhtObject to xhtCustom, reach the default: xhtWeb gives
// 5, while xhtBorder gives 0.
int16_t HitCursor(TXHitType hit) {
  switch (hit) {
    case xhtCaption: return 4;
    case xhtSysMenu:
    case xhtMin:
    case xhtMax: return 5;
    case xhtSize:
    case xhtTopLeft:
    case xhtBottomRight: return -8;
    case xhtLeft:
    case xhtRight: return -9;
    case xhtTop:
    case xhtBottom: return -7;
    case xhtTopRight:
    case xhtBottomLeft: return -6;
    case xhtNone:
    case xhtClient:
    case xhtMenu:
    case xhtHScroll:
    case xhtVScroll:
    case xhtBorder: return 0;
    default: return 5;
  }
}

// The system side of actions.

bool TXHitSystem::StartProgram(const std::string& program, const std::vector<std::string>& args) {
  const plat::TProcessID pid = plat::StartProcess(program, args);
  if (pid < 0) return false;
  // Nothing here waits for the program, so its id is given back at once. True means that it
  // started, not that it ended well.
  plat::ReleaseProcess(pid);
  return true;
}

bool TXHitSystem::OpenMailTo(const std::string& address) { return plat::OpenWithDesktop(address); }

bool TXHitSystem::OpenDocument(const std::string& target) { return plat::OpenWithDesktop(target); }

namespace XPulse::Online {

namespace {

// Borrowed, not owned: the object must stay alive until another one or null is set.
TXHitSystem* hit_system = nullptr;
// A static inside a function is built on first use, so the folder can be set or read even while
// other globals are still being initialised.
std::string& action_folder() {
  static std::string folder;
  return folder;
}

// Only the first prefix.size() characters are searched, so a later match cannot count: "x
// mailto:a" is cut to "x mailt" and fails. The size test turns away texts shorter than the prefix.
bool starts_with_ignore_case(const std::string& text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         XCore::Strings::PosFromIgnoreCase(prefix, text.substr(0, prefix.size()), 1) == 1;
}

}  // namespace

void SetHitSystem(TXHitSystem* system) { hit_system = system; }

TXHitSystem& HitSystem() {
  static TXHitSystem real;
  return hit_system ? *hit_system : real;
}

// An empty override means the executable's own folder, so setting an empty string brings the
// default back.
std::string ProgramActionFolder() {
  if (!action_folder().empty()) return action_folder();
  return plat::ExtractFilePath(plat::ExecutableFileName());
}

void SetProgramActionFolder(const std::string& folder) { action_folder() = folder; }

// The program must exist inside the action folder once links are resolved,
// so that "../" or a link cannot lead out of it.
bool program_in_action_folder(const std::string& program) {
  std::error_code ec;
  // canonical resolves links and ".." and fails for a path that does not exist. Its error must be
  // checked before the next call reuses ec.
  const auto folder = std::filesystem::canonical(ProgramActionFolder(), ec);
  if (ec || program.empty()) return false;
  // A relative program path is resolved against the current directory, not against the action
  // folder.
  const auto file = std::filesystem::canonical(program, ec);
  if (ec || !std::filesystem::is_regular_file(file, ec)) return false;
  // Compared by path component, not as text: with folder /a/app, /a/app/tool gives "tool" and
  // passes, while /a/app2/tool gives "../app2/tool" and is refused. An empty result means that no
  // relative path exists, as between different roots.
  const auto rel = file.lexically_relative(folder);
  return !rel.empty() && *rel.begin() != "..";
}

}  // namespace XPulse::Online

// Overwrites Cursor each time, so a cursor of one's own has to be set after the kind.
void TXHitItem::SetHit(TXHitType hit) {
  hit_ = hit;
  Cursor = HitCursor(hit);
}

// True means that the action was dealt with, not that something was opened: a refused target and a
// failed start also return true. False is left for kinds without a branch here, and for an empty
// Command or Args where the branch needs it.
bool TXHitItem::Execute() {
  using namespace XPulse::Online;
  // Null when the item has no collection or its collection is no IXHitHandler; the built-in
  // branches then work alone.
  auto* handler = dynamic_cast<IXHitHandler*>(Collection());
  bool handled = handler && handler->HandleHit(this);
  if (!handled) {
    if (hit_ == xhtExe && !Command.empty()) {
      // Expanded before the check, so that the path checked is the very one started.
      const std::string program = XCore::IO::ExpandMacros(Command);
      if (program_in_action_folder(program))
        HitSystem().StartProgram(program, plat::SplitParameters(XCore::IO::ExpandMacros(Args)));
      handled = true;
    } else if (hit_ == xhtMail && !Args.empty()) {
      const std::string address = XCore::IO::ExpandMacros(Args);
      if (starts_with_ignore_case(address, "mailto:")) HitSystem().OpenMailTo(address);
      handled = true;
    } else if (hit_ == xhtWeb && !Args.empty()) {
      const std::string url = XCore::IO::ExpandMacros(Args);
      if (starts_with_ignore_case(url, "http://") || starts_with_ignore_case(url, "https://"))
        HitSystem().OpenDocument(url);
      handled = true;
    }
  }
  // The collection hears of an action only when neither it nor a branch above took it, as with
  // xhtDownload.
  if (!handled && handler) handler->Hit(this);
  return handled;
}

// The fallback runs after the collection's own Hit, so both may react to the same action. The item
// is passed as sender and as hit.
bool TXHitItem::ExecuteOr(TXHitEvent on_not_handled) {
  const bool handled = Execute();
  if (!handled && on_not_handled) on_not_handled(this, this);
  return handled;
}

bool TXHitItem::AssignFrom(plat::TPersistent* source) {
  if (source && source->Is<TXHitItem>()) {
    auto* s = static_cast<TXHitItem*>(source);
    // The field is copied directly because SetHit would replace a cursor that was set by hand.
    hit_ = s->hit_;
    Cursor = s->Cursor;
    Caption = s->Caption;
    Command = s->Command;
    Args = s->Args;
    Hint = s->Hint;
  }
  // The base gets every source, also one of a foreign type, and its answer is the result.
  return TXCollectionItem::AssignFrom(source);
}

void TXHitItem::DescribeProperties(plat::TPropTable& t) {
  t.String("Name", &TXHitItem::GetDisplayName, &TXHitItem::SetDisplayName);
  t.Enum("Hit", {"xhtNone",   "xhtClient",     "xhtCaption",     "xhtSysMenu",     "xhtSize",
                 "xhtMenu",   "xhtHScroll",    "xhtVScroll",     "xhtMin",         "xhtMax",
                 "xhtLeft",   "xhtRight",      "xhtTop",         "xhtTopLeft",     "xhtTopRight",
                 "xhtBottom", "xhtBottomLeft", "xhtBottomRight", "xhtBorder",      "xhtObject",
                 "xhtClose",  "xhtHelp",       "xhtRoll",        "xhtTray",        "xhtExe",
                 "xhtMail",   "xhtWeb",        "xhtDownload",    "xhtCgiDownload", "xhtKeyDownload",
                 "xhtCustom"},
         &TXHitItem::Hit, &TXHitItem::SetHit, xhtNone);
  // Writing Hit changes Cursor too. With Cursor listed after it, a reader that applies the
  // properties in this order ends with the stored cursor.
  t.Integer("Cursor", &TXHitItem::Cursor);
  t.String("Caption", &TXHitItem::Caption);
  t.String("Command", &TXHitItem::Command);
  t.String("Args", &TXHitItem::Args);
  t.String("Hint", &TXHitItem::Hint);
}

// Catalogue actions

TXTocActionItem::TXTocActionItem()
    : caption_(plat::New<TXStringCollection<>>()),
      argument_(plat::New<TXStringCollection<>>()),
      hint_(plat::New<TXStringCollection<>>()),
      data_(plat::New<TXStringCollection<>>()) {}

TXTocActionItem::~TXTocActionItem() = default;

bool TXTocActionItem::AssignFrom(plat::TPersistent* source) {
  if (source && source->Is<TXTocActionItem>()) {
    auto* s = static_cast<TXTocActionItem*>(source);
    ControlType = s->ControlType;
    Log = s->Log;
    Default = s->Default;
    Checked = s->Checked;
    // The contents are copied into lists this item already owns; the two items never share a list.
    caption_->Assign(s->caption_.get());
    argument_->Assign(s->argument_.get());
    hint_->Assign(s->hint_.get());
    data_->Assign(s->data_.get());
  }
  return TXHitItem::AssignFrom(source);
}

void TXTocActionItem::DescribeProperties(plat::TPropTable& t) {
  t.Integer("ControlType", &TXTocActionItem::ControlType);
  t.Boolean("Log", &TXTocActionItem::Log);
  t.Boolean("Default", &TXTocActionItem::Default);
  t.Collection("Caption", &TXTocActionItem::LocCaption);
  t.Collection("Argument", &TXTocActionItem::Argument);
  t.Collection("Hint", &TXTocActionItem::LocHint);
  t.Collection("ActionData", &TXTocActionItem::ActionData);
}

const plat::TClass& TXTocActionCollection::StaticClass() {
  static const plat::TClass& cls =
      core::generic_class("TXTocActionCollection", TXHitCollection<TXTocActionItem>::StaticClass(),
                          &plat::detail::AllocateInstance<TXTocActionCollection>);
  return cls;
}

// Catalogue entries

TXTocItem::TXTocItem()
    : caption_(plat::New<TXStringCollection<>>()),
      rtf_(plat::New<TXStringCollection<>>()),
      actions_(plat::New<TXTocActionCollection>()) {}

TXTocItem::~TXTocItem() = default;

bool TXTocItem::AssignFrom(plat::TPersistent* source) {
  if (source && source->Is<TXTocItem>()) {
    auto* s = static_cast<TXTocItem*>(source);
    TocDate = s->TocDate;
    GroupName = s->GroupName;
    Action = s->Action;
    ImageAction = s->ImageAction;
    TocData = s->TocData;
    caption_->Assign(s->caption_.get());
    rtf_->Assign(s->rtf_.get());
    actions_->Assign(s->actions_.get());
  } else if (source && source->Is<TXTocGroupItem>()) {
    auto* g = static_cast<TXTocGroupItem*>(source);
    caption_->Assign(g->Caption());
    TocDate = g->GroupDate;
  }
  return TXImageItem::AssignFrom(source);
}

void TXTocItem::SetStored(bool stored) {
  TXImageItem::SetStored(stored);
  // Has to come last, and names the class so that the picture's level is not reached again: the
  // entry's own flag ends true even when stored is false.
  TXCollectionItem::SetStored(true);
}

void TXTocItem::DescribeProperties(plat::TPropTable& t) {
  t.Float("TocDate", &TXTocItem::TocDate);
  t.String("GroupName", &TXTocItem::GroupName);
  t.String("Action", &TXTocItem::Action);
  t.String("ImageAction", &TXTocItem::ImageAction);
  t.String("TocData", &TXTocItem::TocData);
  t.Collection("Caption", &TXTocItem::Caption);
  t.Collection("Rtf", &TXTocItem::Rtf);
  t.Collection("Actions", &TXTocItem::Actions);
}

// Works as a sort order: for 41030 and 41289 it returns 1, so the pair is swapped and the newer
// date moves forward.
int TXTocDateDescComparer(double left, double right) {
  if (left == 0 && right == 0) return 0;
  if (left == 0) return -1;
  if (right == 0) return 1;
  if (right < left) return -1;
  if (left < right) return 1;
  return 0;
}

namespace {

// Stable, so equal dates keep the order the service sent.
template <class C, class D>
void sort_by_date(C& collection, D date) {
  // Insertion sort by neighbour swaps: dates 41030, 0, 41289, 0 end as 0, 0, 41289, 41030. The
  // loops are bounded by indexes alone, so they end even for a date that is not a number. The cost
  // grows with the square of the count.
  for (int i = 1; i < collection.Count(); ++i)
    for (int j = i; j > 0 && TXTocDateDescComparer(date(collection.Items(j - 1)),
                                                   date(collection.Items(j))) > 0;
         --j)
      collection.Exchange(j - 1, j);
}

}  // namespace

TXTocCollection::TXTocCollection() {
  hidden_.SetSorted(true);
  hidden_.SetDuplicates(plat::TDuplicates::dupIgnore);
}

TXTocCollection::~TXTocCollection() = default;

void TXTocCollection::SortByDate() {
  sort_by_date(*this, [](TXTocItem* e) { return e->TocDate; });
}

void TXTocCollection::RemoveGroup(const std::string& name) {
  // Runs backwards because a deletion shifts the later items down. Names must match exactly:
  // removing "news" leaves "News".
  for (int i = Count() - 1; i >= 0; --i)
    if (Items(i)->GroupName == name) Delete(i);
}

// Needs both the collection's switch and the action's own flag. Entry "b" with action "buy" adds
// "b=buy" to just one of the two lists. Neither pointer may be null.
void TXTocCollection::LogAction(TXTocItem* entry, TXTocActionItem* action) {
  if (!LogActions || !action->Log) return;
  const std::string line = entry->GetDisplayName() + "=" + action->GetDisplayName();
  (action->Default ? default_log_ : log_).Add(line);
}

// Groups

TXTocGroupItem::TXTocGroupItem() : caption_(plat::New<TXStringCollection<>>()) {}
TXTocGroupItem::~TXTocGroupItem() = default;

bool TXTocGroupItem::AssignFrom(plat::TPersistent* source) {
  if (source && source->Is<TXTocGroupItem>()) {
    auto* g = static_cast<TXTocGroupItem*>(source);
    GroupDate = g->GroupDate;
    caption_->Assign(g->caption_.get());
  } else if (source && source->Is<TXTocItem>()) {
    auto* e = static_cast<TXTocItem*>(source);
    GroupDate = e->TocDate;
    caption_->Assign(e->Caption());
  }
  return TXFilerableItem::AssignFrom(source);
}

void TXTocGroupItem::DescribeProperties(plat::TPropTable& t) {
  t.String("Name", &TXTocGroupItem::GetDisplayName, &TXTocGroupItem::SetDisplayName);
  t.Float("GroupDate", &TXTocGroupItem::GroupDate);
  t.Collection("Caption", &TXTocGroupItem::Caption);
}

void TXTocGroupCollection::SortByDate() {
  sort_by_date(*this, [](TXTocGroupItem* g) { return g->GroupDate; });
}

// Makes one group item for each matching entry, through the entry branch of AssignFrom. Old items
// go first, and the catalogue's order is kept until SortByDate is called.
void TXTocGroupCollection::FillFrom(const TXTocCollection& catalogue,
                                    const std::string& group_name) {
  Clear();
  for (int i = 0; i < catalogue.Count(); ++i)
    if (catalogue.Items(i)->GroupName == group_name) Add()->Assign(catalogue.Items(i));
}

namespace XPulse::Online {

bool TocItemObsolete(const TXTocItem& entry, const std::string& app_version_text) {
  if (entry.GetDisplayName() != "update") return false;
  const TXVersion app = TXVersion::Parse(app_version_text);
  // Reads one version tag from TocData and reports whether it was there; v is untouched if not.
  // Taking over the program's Release makes that part equal on both sides, so it cannot decide a
  // comparison.
  auto given = [&](const char* name, TXVersion& v) {
    const std::string text = XCore::Strings::TagText(name, entry.TocData, 1);
    if (text.empty()) return false;
    v = TXVersion::Parse(text);
    v.Release = app.Release;
    return true;
  };
  TXVersion version, from, to;
  const bool has_version = given("version", version);
  const bool has_from = given("fversion", from);
  const bool has_to = given("tversion", to);
  if (has_from || has_to) {
    TXVersionRange range;
    if (has_from) range.Low = from;
    if (has_to) range.High = to;
    return !range.Includes(app);
  }
  if (has_version) return TXVersion::GreaterOrEqual(app, version);
  return false;
}

void RemoveObsoleteTocItems(TXTocCollection& catalogue) {
  const std::string version = XPulse::App::GetAppVersionText();
  for (int i = catalogue.Count() - 1; i >= 0; --i)
    if (TocItemObsolete(*catalogue.Items(i), version)) catalogue.Delete(i);
}

}  // namespace XPulse::Online
