/*
 * Keeps the texts of a language in packed form, finds and decodes them by id, and tells registered
 * procedures when the current language changes. A word stream enters through TXLg::LoadTexts,
 * which appends its lines to the TXW table and then calls LanguageChanged if this is the current
 * language. The current language, the procedure list and the suspend flag are shared by the whole
 * program and have no lock here. InitializeUnit creates the first two and FinalizeUnit frees them;
 * look-ups outside that span give empty texts.
 */
#include "core/language_table.h"

#include "core/string_utils.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <string_view>

#include "platform/properties.h"
#include "platform/text.h"

namespace {

// Packing and unpacking must use the same radix; another value would make the texts in existing
// packs unreadable.
constexpr int kPackRadix = 36;

TXLg* g_current = nullptr;
TXAnyProcedureList* g_localizers = nullptr;
bool g_suspended = false;

}  // namespace

// Reads blocks of up to 64 KiB and carries an unfinished line over to the next one in `pending`.
// The table is not emptied first, so entries are added behind those already there.
bool TXW::LoadFromStream(plat::TStream& stream) {
  std::string pending;
  // Bytes of `pending` already searched for a line end: each byte is looked
  // at once, however long its line.
  size_t searched = 0;
  auto take_line = [&](std::string_view line) {
    size_t eq = line.find('=');
    if (eq == std::string_view::npos) return;
    uint32_t id = XPulse::Lg::ParseTextId(line.substr(0, eq));
    // The value is stored as it stands, still packed; decoding waits until GetText.
    if (id != 0) Add(id, std::string(line.substr(eq + 1)));
  };
  auto take_complete_lines = [&] {
    size_t start = 0, nl;
    while ((nl = pending.find_first_of("\r\n", std::max(start, searched))) != std::string::npos) {
      // A CR at the very end may be the first half of a CR LF still to come.
      if (pending[nl] == '\r' && nl + 1 == pending.size()) break;
      take_line(std::string_view(pending).substr(start, nl - start));
      // Reading the next character is in range, because a CR in last place has already left the
      // loop. A lone CR or LF ends a line too.
      start = nl + ((pending[nl] == '\r' && pending[nl + 1] == '\n') ? 2 : 1);
    }
    // Positions shift with the erase, so `searched` is set anew for what is left.
    pending.erase(0, start);
    // What is left holds no line end, but a CR that ended it may still
    // begin a CR LF.
    searched = pending.empty() || pending.back() != '\r' ? pending.size() : pending.size() - 1;
  };
  try {
    char buf[65536];
    for (;;) {
      int64_t n = stream.Read(buf, sizeof buf);
      if (n <= 0) break;
      pending.append(buf, size_t(n));
      take_complete_lines();
    }
  } catch (...) {
    return false;
  }
  // At the end of the stream no LF can follow any more, so a CR held back is now a plain line end:
  // "1=AB" and CR gives the line "1=AB".
  if (!pending.empty() && pending.back() == '\r') pending.pop_back();
  if (!pending.empty()) take_line(pending);
  return true;
}

void TXW::AddText(uint32_t id, const std::string& text) {
  Add(id, XCore::Strings::EncodeRadixGroups(text, kPackRadix));
}

void TXW::SaveToStream(plat::TStream& stream) const {
  std::string lines;
  // Values go out in their packed form, so loading the lines again gives the same entries.
  for (int i = 0; i < Count(); ++i)
    lines += fmt::format("{:08X}={}\r\n", Items(i).Key, Items(i).Value);
  stream.WriteBuffer(lines.data(), int64_t(lines.size()));
}

std::string TXW::GetText(uint32_t id) const {
  int i = IndexOfKey(id);
  if (i < 0) return {};
  std::string text = XCore::Strings::DecodeRadixGroups(Items(i).Value, kPackRadix);
  // The marker is replaced only after decoding and only for low ids; from 0x80000000 up a literal
  // "#13#10" stays in the text. In "a#13#10b" the marker at 1 shrinks from six characters to two
  // and the search goes on at 3.
  if (id < 0x80000000u) {
    size_t pos = 0;
    while ((pos = text.find("#13#10", pos)) != std::string::npos) {
      text.replace(pos, 6, "\r\n");
      pos += 2;
    }
  }
  return text;
}

void TXLg::DoCreate() {
  TXPersistent::DoCreate();
  words_.reset(plat::New<TXW>());
  items_.reset(plat::New<TXBCollection>(this));
  notify_ = true;
}

void TXLg::DoClear() {
  TXPersistent::DoClear();
  // The checks allow a clear while DoCreate has not made the parts yet.
  if (words_) words_->Clear();
  if (items_) items_->Clear();
}

bool TXLg::AssignFrom(plat::TPersistent* source) {
  // Assigning to itself has to be excluded, since the clear below would empty the source as well.
  if (auto* other = dynamic_cast<TXLg*>(source); other && other != this) {
    words_->Clear();
    for (int i = 0; i < other->words_->Count(); ++i) words_->Add(other->words_->Items(i));
    items_->Clear();
    items_->Append(other->items_.get());
    notify_ = other->notify_;
    // Unlike LoadTexts, this does not ask the notify flag.
    if (this == g_current) XPulse::Lg::LanguageChanged();
  }
  return TXPersistent::AssignFrom(source);
}

uint32_t TXLg::GetLgID() const {
  std::string text = GetText(1);
  // The largest 32-bit number, 4294967295, has ten digits. Ten digits fit the 64-bit sum, so
  // 4294967296 is computed correctly and then turned into 0.
  if (text.empty() || text.size() > 10) return 0;
  uint64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    v = v * 10 + uint64_t(c - '0');
  }
  return v > UINT32_MAX ? 0 : uint32_t(v);
}

// Entries are appended and a look-up takes the first match, so an id that is already present keeps
// its old text. ReloadFromStream clears the table first for that reason.
void TXLg::LoadTexts(plat::TStream& stream, bool rewind) {
  if (rewind) stream.Seek(0, plat::TSeekOrigin::soBeginning);
  words_->LoadFromStream(stream);
  if (notify_ && this == g_current) XPulse::Lg::LanguageChanged();
}

void TXLg::ReloadFromStream(plat::TStream& stream) {
  words_->Clear();
  LoadTexts(stream, true);
}

TXBI* TXLg::AddItem(const std::string& data_class, plat::TStream& stream, const std::string& name) {
  auto* item = static_cast<TXBI*>(items_->Add());
  item->SetName(name);
  bool loaded = false;
  // An exception while loading counts as a failed load, so the item added above is removed in both
  // cases and no half-filled document stays behind.
  try {
    loaded = item->Data()->LoadFromStream(data_class, stream);
  } catch (...) {
  }
  if (!loaded) {
    items_->Delete(item->Index());
    return nullptr;
  }
  return item;
}

plat::TMemoryStream& TXLg::GetItemStream(const std::string& name) {
  for (int i = 0; i < items_->Count(); ++i)
    if (plat::SameText(items_->Item(i)->Name(), name))
      return *items_->Item(i)->Data()->DataStream();
  // Shared by every caller that asked for a missing document: always empty.
  static plat::TMemoryStream* empty = plat::New<plat::TMemoryStream>();
  // Callers get a reference they can write to, so the shared stream is emptied again each time it
  // is handed out.
  empty->SetSize(0);
  empty->SetPosition(0);
  return *empty;
}

void TXLgHeader::DoClear() {
  TXNamedPersistent::DoClear();
  LgID = AppID = AppVer = 0;
  Revision.clear();
  Author.clear();
  Contact.clear();
  Comments.clear();
  Data.clear();
  Stream = nullptr;
}

bool TXLgHeader::AssignFrom(plat::TPersistent* source) {
  if (auto* h = dynamic_cast<TXLgHeader*>(source); h && h != this) {
    LgID = h->LgID;
    AppID = h->AppID;
    AppVer = h->AppVer;
    Revision = h->Revision;
    Author = h->Author;
    Contact = h->Contact;
    Comments = h->Comments;
    Data = h->Data;
    FileName = h->FileName;
    // Copies the pointer, not the data: both headers now refer to one stream, which has to outlive
    // their use of it.
    Stream = h->Stream;
  }
  return TXNamedPersistent::AssignFrom(source);
}

// FileName and Stream are not described, as they tell where the pack is and not what it contains.
void TXLgHeader::DescribeProperties(plat::TPropTable& t) {
  t.String("Name", &TXLgHeader::GetName, &TXLgHeader::SetName);
  t.Int64("LgID", &TXLgHeader::LgID);
  t.Int64("AppID", &TXLgHeader::AppID);
  t.Int64("AppVer", &TXLgHeader::AppVer);
  t.String("Revision", &TXLgHeader::Revision);
  t.String("Author", &TXLgHeader::Author);
  t.String("Contact", &TXLgHeader::Contact);
  t.String("Comments", &TXLgHeader::Comments);
  t.String("Data", &TXLgHeader::Data);
}

void TXLgProject::DoCreate() {
  TXLgHeader::DoCreate();
  words_.reset(plat::New<plat::TMemoryStream>());
  documents_.reset(plat::New<TXBCollection>(this));
}

void TXLgProject::DoClear() {
  TXLgHeader::DoClear();
  if (words_) words_->Clear();
  if (documents_) documents_->Clear();
}

bool TXLgProject::AssignFrom(plat::TPersistent* source) {
  if (auto* p = dynamic_cast<TXLgProject*>(source); p && p != this) {
    documents_->Clear();
    documents_->Append(p->documents_.get());
    words_->Clear();
    // The copy starts at the source's current position, so that is set to 0 first; assigning
    // therefore moves the position of the source's word stream.
    p->words_->SetPosition(0);
    words_->CopyFrom(*p->words_, p->words_->Size());
  }
  return TXLgHeader::AssignFrom(source);
}

int TXLgHeaderList::IndexOfLgID(uint32_t lg_id) const {
  for (int i = 0; i < Count(); ++i)
    if (Items(i)->LgID == lg_id) return i;
  return -1;
}

int TXLgHeaderList::IndexOfEmbedded() const {
  for (int i = 0; i < Count(); ++i)
    if (Items(i)->Stream) return i;
  return -1;
}

// Sorts a copy of the pointers and refills the list. Ownership is switched off meanwhile, or Clear
// would free the headers that are about to be added again, and then gets its former value back.
void TXLgHeaderList::Sort() {
  if (Count() < 2) return;
  std::vector<TXLgHeader*> headers(begin(), end());
  const uint32_t def = XPulse::Lg::DefaultLgID();
  std::stable_sort(headers.begin(), headers.end(), [def](TXLgHeader* a, TXLgHeader* b) {
    // With 9 as the default, "English" comes before "Deutsch"; if both or neither have the default
    // id, the names decide.
    if ((a->LgID == def) != (b->LgID == def)) return a->LgID == def;
    return plat::CompareText(a->Name(), b->Name()) < 0;
  });
  const bool owns = OwnsObjects();
  SetOwnsObjects(false);
  Clear();
  for (TXLgHeader* h : headers) Add(h);
  SetOwnsObjects(owns);
}

namespace XPulse::Lg {

uint32_t ParseTextId(std::string_view name) {
  // Eight digits are the most that fit 32 bits, so the sum below cannot overflow: "1f" gives 1 *
  // 16 + 15 = 31.
  if (name.empty() || name.size() > 8) return 0;
  uint32_t v = 0;
  for (char c : name) {
    int d;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else
      return 0;
    v = v * 16 + uint32_t(d);
  }
  return v;
}

uint32_t DefaultLgID() { return kEnglishLgID; }

TXLg* CurrentLg() { return g_current; }

std::string GetText(uint32_t id) { return g_current ? g_current->GetText(id) : std::string(); }

uint32_t CurrentLgID() { return g_current ? g_current->GetLgID() : 0; }

std::string CurrentLgIDHex() {
  static const char hex[] = "0123456789abcdef";
  uint32_t id = CurrentLgID();
  std::string s(4, '0');
  // Fills the digits from the right, four bits at a time: 1031 is 0x407 and gives "0407". Bits
  // above the lowest 16 are dropped.
  for (int i = 3; i >= 0; --i, id >>= 4) s[size_t(i)] = hex[id & 15];
  return s;
}

// The procedure is called even if it was listed before. While suspended it is just listed, and
// ResumeLocalizers(true) calls it later. An exception from this call reaches the caller, unlike
// one in LanguageChanged.
void RegisterLocalizer(const TXAnyProcedure& procedure) {
  if (!g_localizers) g_localizers = plat::New<TXAnyProcedureList>();
  g_localizers->AddUnique(procedure);
  if (!g_suspended) procedure.Invoke();
}

void UnregisterLocalizer(const TXAnyProcedure& procedure) {
  if (g_localizers) g_localizers->Remove(procedure);
}

void LanguageChanged() {
  if (g_suspended || !g_localizers) return;
  // A procedure may unregister itself or others while the round runs: each
  // is looked up again before it is called, and one that went is skipped.
  const std::vector<TXAnyProcedure> round(g_localizers->begin(), g_localizers->end());
  for (const TXAnyProcedure& p : round) {
    if (!g_localizers || g_localizers->IndexOf(p) < 0) continue;
    try {
      p.Invoke();
    } catch (const std::exception& e) {
      // One window that fails must not keep the others in the old language.
      fmt::print(stderr, "A window could not change its language: {}\n", e.what());
    } catch (...) {
      fmt::print(stderr, "A window could not change its language\n");
    }
  }
}

// A flag and not a counter: after two suspends, one resume is enough to let the procedures run
// again.
void SuspendLocalizers() { g_suspended = true; }

bool LocalizersSuspended() { return g_suspended; }

void ResumeLocalizers(bool run) {
  // Cleared before the round, because LanguageChanged returns at once while the flag is set.
  g_suspended = false;
  if (run) LanguageChanged();
}

// May be called again: a list or language that already exists is kept with its contents.
void InitializeUnit() {
  if (!g_localizers) g_localizers = plat::New<TXAnyProcedureList>();
  if (!g_current) g_current = plat::New<TXLg>();
}

void FinalizeUnit() {
  // The list goes first, so LanguageChanged finds nothing to call while the current language is
  // being freed.
  plat::FreeAndNil(g_localizers);
  g_suspended = false;
  plat::FreeAndNil(g_current);
}

}  // namespace XPulse::Lg
