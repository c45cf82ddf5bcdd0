// Language tables: every user-visible text is looked up, when it is shown,
// in the current language by a 32-bit text id. The table keeps each text in
// the packed form the language packs store (radix-36 digit groups of its
// UTF-8 bytes) and decodes it at each look-up, so loading a pack only swaps
// the table: no caller changes. Until a pack is loaded the current language
// is empty.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/collections.h"
#include "core/object_model.h"
#include "core/stream_containers.h"
#include "platform/stream.h"

// The text table of one language: (text id, packed text) in line order; a
// look-up takes the first entry with the id.
class TXW : public TXPairs<uint32_t, std::string> {
 public:
  // Appends an entry for every accepted "hexid=packed" line (lines end with
  // CR LF; a name that is not a hexadecimal number, or is 0, is skipped).
  // False when reading raised; the entries read before stay.
  bool LoadFromStream(plat::TStream& stream);
  // Appends a text in its packed form.
  void AddText(uint32_t id, const std::string& text);
  // Writes every entry as a line of the word stream: eight hexadecimal
  // digits, "=", the packed text, CR LF.
  void SaveToStream(plat::TStream& stream) const;
  // The decoded text; empty when the id has no entry. Below 0x80000000 the
  // stored "#13#10" stands for a line break.
  std::string GetText(uint32_t id) const;
};

// A named document of a language (help, licence agreement): its stream
// object carries the data, its type text (".rtf") and size.
class TXBI : public TXStreamItem {
  PLAT_CLASS(TXBI, TXStreamItem)
};

class TXBCollection : public TXStreamCollection<TXBI> {
 public:
  explicit TXBCollection(plat::TPersistent* owner = nullptr)
      : TXStreamCollection<TXBI>(owner, &TXBI::StaticClass()) {}
  TXBI* Item(int index) const { return static_cast<TXBI*>(Items(index)); }
};

// One language: its text table, its documents and a notify flag (true when
// created).
class TXLg : public TXPersistent {
  PLAT_CLASS(TXLg, TXPersistent)

 public:
  void DoCreate() override;
  void DoClear() override;
  // From another language: its entries and notify flag; the language-change
  // procedures run when this is the current language.
  bool AssignFrom(plat::TPersistent* source) override;

  TXW& Words() { return *words_; }
  const TXW& Words() const { return *words_; }
  TXBCollection& Items() { return *items_; }
  bool Notify() const { return notify_; }
  void SetNotify(bool notify) { notify_ = notify; }

  std::string GetText(uint32_t id) const { return words_->GetText(id); }
  // Text id 1 as a decimal number; 0 when missing or not a number.
  uint32_t GetLgID() const;
  // Adds the stream's lines (from its start with `rewind`); then, when the
  // notify flag is set and this is the current language, the
  // language-change procedures run.
  void LoadTexts(plat::TStream& stream, bool rewind);
  // The table emptied first, then LoadTexts from the stream's start.
  void ReloadFromStream(plat::TStream& stream);
  // Appends a document named `name` from the stream, with the type text;
  // none (and nothing added) when the stream does not load.
  TXBI* AddItem(const std::string& data_class, plat::TStream& stream, const std::string& name);
  // The data of the document of that name (case ignored, first match); a
  // shared empty stream when there is none.
  plat::TMemoryStream& GetItemStream(const std::string& name);

 private:
  plat::Owned<TXW> words_;
  plat::Owned<TXBCollection> items_;
  bool notify_ = true;
};

// What is known of a language pack without reading its texts: the
// published identity and description, and where the pack is (a file, or a
// stream in memory that the header does not own).
class TXLgHeader : public TXNamedPersistent {
  PLAT_CLASS(TXLgHeader, TXNamedPersistent)

 public:
  void DoClear() override;
  bool AssignFrom(plat::TPersistent* source) override;

  uint32_t LgID = 0;
  uint32_t AppID = 0;
  uint32_t AppVer = 0;
  std::string Revision;
  std::string Author;
  std::string Contact;
  std::string Comments;
  std::string Data;
  std::string FileName;
  plat::TStream* Stream = nullptr;

  static void DescribeProperties(plat::TPropTable& t);
};

// A whole pack: the header with its word stream and documents.
class TXLgProject : public TXLgHeader {
  PLAT_CLASS(TXLgProject, TXLgHeader)

 public:
  void DoCreate() override;
  void DoClear() override;
  bool AssignFrom(plat::TPersistent* source) override;

  plat::TMemoryStream& Words() { return *words_; }
  TXBCollection& Documents() { return *documents_; }

 private:
  plat::Owned<plat::TMemoryStream> words_;
  plat::Owned<TXBCollection> documents_;
};

class TXLgHeaderList : public TXObjectList<TXLgHeader> {
 public:
  using TXObjectList<TXLgHeader>::TXObjectList;
  // The first header of the language; -1 when none.
  int IndexOfLgID(uint32_t lg_id) const;
  // The first header whose pack is in memory; -1 when none.
  int IndexOfEmbedded() const;
  // The default language first, the rest by name (case ignored).
  void Sort();
};

namespace XPulse::Lg {

inline constexpr uint32_t kEnglishLgID = 9;

// A text id written in 1 to 8 hexadecimal digits; 0 for anything else (0 is
// never stored).
uint32_t ParseTextId(std::string_view name);

// The default language id (9).
uint32_t DefaultLgID();

// The current language; none before start-up and after shut-down.
TXLg* CurrentLg();
// The text of the current language; empty without one.
std::string GetText(uint32_t id);
uint32_t CurrentLgID();
// The current language id as four lower-case hexadecimal digits ("0009").
std::string CurrentLgIDHex();

// Language-change procedures: each form and dialog registers its Localize.
// Registering appends it unless listed, then (unless suspended) calls it.
void RegisterLocalizer(const TXAnyProcedure& procedure);
void UnregisterLocalizer(const TXAnyProcedure& procedure);
// Calls every listed procedure in order unless suspended. A procedure that
// raises is reported and the others still run; one removed during the round
// is skipped.
void LanguageChanged();
void SuspendLocalizers();
void ResumeLocalizers(bool run);
bool LocalizersSuspended();

// Unit start-up: an empty current language and procedure list (programs
// load their pack into it); shut-down frees them.
void InitializeUnit();
void FinalizeUnit();

}  // namespace XPulse::Lg
