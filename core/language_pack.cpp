/*
 * Connects language objects to a stream container, reads and writes them, and makes a read project
 * the current language. Both read functions go through ReadPack, which binds a TXLgFiler in mode 1
 * or 0 and loads from the start of the stream; writing binds in mode 0 and saves. Binding must
 * come before loading or saving, since it sets the identity and adds the group. LoadLanguagePack
 * reads into a temporary project and passes it to ApplyProject only after success.
 */
#include "core/language_pack.h"

#include "core/error_registry.h"

TXLgFilerGroup::TXLgFilerGroup() {
  ItemKey = 4;
  Name = "Header";
}

void TXLgFilerGroup::BindObjectEntries() {
  auto* project = dynamic_cast<TXLgProject*>(Obj);
  if (!project) return;
  // Emptied before the entry is looked up, so a pack without "Words" leaves no words from an
  // earlier read.
  project->Words().Clear();
  auto* e = static_cast<TXDataIndexItem*>(
      XCore::Collections::FindByDisplayName(DataIndex()->DataIndex(), "Words"));
  if (!e) return;
  e->Bound = true;
  e->Target = &project->Words();
  e->DeclaredSize = XPulse::Lg::kMaxWordStreamSize;
}

// The entry points at the project's own stream, so the project must outlive the filer's use of it.
void TXLgFilerGroup::AddObjectEntries() {
  if (auto* project = dynamic_cast<TXLgProject*>(Obj))
    DataIndex()->DataIndex()->AddEntry("Words", "", 0)->Target = &project->Words();
}

TXLgFiler::TXLgFiler() {
  ContainerClass = &TXQStream::StaticClass();
  InitStreamIdentity(Identity, XPulse::Lg::kLanguagePackFormat, 0, 0, 0, 0,
                     XPulse::Lg::kLanguageGroup);
}

void TXLgFiler::Bind(plat::TObject* obj, int32_t mode, const std::bitset<256>& options) {
  TXRStreamFiler::Bind(obj, mode, options);
  auto* header = dynamic_cast<TXLgHeader*>(obj);
  // An object that is no header gets neither an identity nor a group here.
  if (!header) return;
  InitStreamIdentity(Identity, XPulse::Lg::kLanguagePackFormat, header->AppID, header->AppVer, 0, 0,
                     XPulse::Lg::kLanguageGroup);
  if (mode == 1) {
    // The header's own properties only: neither the words nor the documents.
    TXFilerGroup* g = Groups().AddNamedGroup(this, TXLgFilerGroup::StaticClass(), nullptr, header,
                                             XPulse::Lg::kLanguageGroup);
    g->LoadOptions = FilerOptions({1});
  } else if (auto* project = dynamic_cast<TXLgProject*>(obj)) {
    Groups().AddNamedGroup(this, TXLgFilerGroup::StaticClass(), &project->Documents(), project,
                           XPulse::Lg::kLanguageGroup);
  }
}

bool TXLgFiler::LoadGroups(TXRStream& container, TXProgress* progress) {
  const TXRGroupObject* group = container.Groups().FindByName(XPulse::Lg::kLanguageGroup);
  if (!group || !group->Valid) {
    // Damage already recorded by the container comes first. Without any, a container whose end was
    // seen gives errRead, and one that stops before its end gives errNoEndRecord.
    const int32_t code = container.DamageCode() ? container.DamageCode()
                         : container.EndSeen()  ? errRead
                                                : errNoEndRecord;
    XCore::Errors::ReplaceError(code);
    return false;
  }
  return TXRStreamFiler::LoadGroups(container, progress);
}

namespace XPulse::Lg {

namespace {

// Any exception becomes false, so callers have one kind of failure to handle.
bool ReadPack(plat::TStream& stream, TXLgHeader& into, int32_t mode) {
  try {
    RegisterLanguageClasses();
    plat::Owned<TXLgFiler> filer(plat::New<TXLgFiler>());
    filer->Bind(&into, mode, {});
    // The identity stays what the caller expects, whatever the pack says.
    const uint32_t app_id = into.AppID, app_ver = into.AppVer;
    stream.SetPosition(0);
    const bool ok = filer->Load(stream, nullptr, 0);
    into.AppID = app_id;
    into.AppVer = app_ver;
    return ok;
  } catch (...) {
    return false;
  }
}

}  // namespace

bool ReadLanguageHeader(plat::TStream& stream, TXLgHeader& header) {
  return ReadPack(stream, header, 1);
}

bool ReadLanguagePack(plat::TStream& stream, TXLgProject& project) {
  return ReadPack(stream, project, 0);
}

bool WriteLanguagePack(TXLgProject& project, plat::TStream& stream) {
  try {
    RegisterLanguageClasses();
    plat::Owned<TXLgFiler> filer(plat::New<TXLgFiler>());
    filer->Bind(&project, 0, {});
    return filer->SaveToStream(stream, nullptr, 0);
  } catch (...) {
    return false;
  }
}

void ApplyProject(TXLgProject& project) {
  TXLg* lg = CurrentLg();
  if (!lg) return;
  // Within a caller's suspension the caller runs them, once.
  const bool suspended = LocalizersSuspended();
  SuspendLocalizers();
  try {
    lg->Clear();
    TXBCollection& docs = project.Documents();
    for (int i = 0; i < docs.Count(); ++i) {
      TXStreamObject* data = docs.Item(i)->Data();
      // Rewound so that the item is added from its beginning, wherever earlier use left the
      // position.
      data->DataStream()->SetPosition(0);
      lg->AddItem(data->DataClass(), *data->DataStream(), docs.Item(i)->Name());
      // Applying uses up the project: each document's data is cleared once the language has taken
      // it.
      data->Clear();
    }
    lg->LoadTexts(project.Words(), true);
  } catch (...) {
    // The exception path resumes too, so a failed apply does not leave the localizers suspended.
    if (!suspended) ResumeLocalizers(true);
    throw;
  }
  if (!suspended) ResumeLocalizers(true);
}

bool LoadLanguagePack(std::span<const uint8_t> pack, uint32_t app_id, uint32_t app_ver) {
  plat::Owned<plat::TMemoryStream> stream(plat::New<plat::TMemoryStream>());
  // Writing leaves the position at the end; ReadPack goes back to the start itself.
  stream->WriteBuffer(pack.data(), int64_t(pack.size()));
  plat::Owned<TXLgProject> project(plat::New<TXLgProject>());
  // Set before reading, because Bind builds the expected identity from these two values.
  project->AppID = app_id;
  project->AppVer = app_ver;
  // Cleared and replaced only once the pack has been read.
  if (!ReadLanguagePack(*stream, *project)) return false;
  ApplyProject(*project);
  return true;
}

void RegisterLanguageClasses() {
  plat::RegisterClass(TXLgHeader::StaticClass());
  plat::RegisterClass(TXLgProject::StaticClass());
  plat::RegisterClass(TXBI::StaticClass());
}

}  // namespace XPulse::Lg
