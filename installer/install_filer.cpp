/*
 * Reads and writes setup packages and uninstall logs as stream containers, and finds a package
 * carried behind a program. LoadPackage and the save functions create a filer, bind it to the
 * object and then run it; Bind picks the groups by the object's class, so it has to come first. On
 * reading, the groups point named entries at the streams that receive the bytes; on writing, they
 * list those streams as entries.
 */
#include "installer/install_filer.h"

#include <cstring>

#include "core/error_registry.h"
#include "core/string_utils.h"
#include "platform/file_utils.h"
#include "platform/install_files.h"

namespace {

constexpr int32_t rkPicture = -1001;

TXDataIndexItem* Entry(TXDataIndex* index, const std::string& name) {
  return index->DataIndex()->FindByName(name);
}

// Appends eight bytes, lowest first: 600 (0x258) becomes 58 02 and six zero bytes. Shifting an
// unsigned copy keeps a negative value's bit pattern.
void PutLE(std::string& out, int64_t v) {
  for (int i = 0; i < 8; ++i)
    out += static_cast<char>((static_cast<uint64_t>(v) >> (8 * i)) & 0xFF);
}

// Reverses PutLE, from p[7] down to p[0]. Without the unsigned char cast, a byte such as 0x80
// would sign-extend where char is signed and set the higher bits.
int64_t GetLE(const char* p) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(p[i]);
  return static_cast<int64_t>(v);
}

}  // namespace

TXLgsFilerGroup::TXLgsFilerGroup() { Name = "Languages"; }

void TXLgsFilerGroup::BindItemEntries(plat::TObject* item) {
  TXRStreamItemsFilerGroup::BindItemEntries(item);
  auto* pack = dynamic_cast<TXStreamItem*>(item);
  // A pack whose "Data" entry is absent keeps the id it had.
  if (TXDataIndexItem* e = Entry(DataIndex(), "Data"); pack && e) pack->SetLgID(e->LgID());
}

void TXLgsFilerGroup::AddItemEntries(plat::TObject* item) {
  auto* pack = dynamic_cast<TXStreamItem*>(item);
  if (!pack) return;
  DataIndex()->DataIndex()->AddEntry("Data", "", pack->LgID())->Target = pack->Data()->DataStream();
}

TXInstallFilerGroup::TXInstallFilerGroup() {
  Name = "Data";
  ObjectKey = 3;
  ItemKey = 4;
  ObjectEntryBase = 2;
  ItemEntryBase = 3;
}

void TXInstallFilerGroup::BindObjectEntries() {
  auto* ui = dynamic_cast<TXCustomUI*>(Obj);
  if (!ui) return;
  TXImageObject* image = ui->Design()->TopImage();
  // Emptied before the lookup, so a package without a "TopImage" entry leaves no earlier picture
  // behind.
  image->DataStream()->Clear();
  if (TXDataIndexItem* e = Entry(DataIndex(), "TopImage")) {
    e->Bound = true;
    e->Target = image->DataStream();
    e->DeclaredSize = image->Size();
  }
}

void TXInstallFilerGroup::AddObjectEntries() {
  auto* ui = dynamic_cast<TXCustomUI*>(Obj);
  if (!ui) return;
  DataIndex()->SetLgID(0);
  // No target: written by SaveCustomObjectEntry with the picture's own kind.
  DataIndex()->DataIndex()->AddEntry("TopImage", "", ui->LgID())->Target = nullptr;
}

bool TXInstallFilerGroup::SaveCustomObjectEntry(TXDataIndexItem* entry, TXRStream& container) {
  auto* ui = dynamic_cast<TXCustomUI*>(Obj);
  if (!ui || entry->Name() != "TopImage") return false;
  plat::TMemoryStream* s = ui->Design()->TopImage()->DataStream();
  // Rewound because an earlier use may have left the position past the start.
  s->SetPosition(0);
  return container.AddResourceStream(rkPicture, *s, eaRecord, nullptr);
}

void TXInstallFilerGroup::BindItemEntries(plat::TObject* item) {
  auto* fi = dynamic_cast<TXUIFileItem*>(item);
  if (!fi) return;
  fi->Data()->DataStream()->Clear();
  // LoadItemEntries reads this index later and skips its size check when it is 0.
  fi->ResourceIndex = static_cast<uint16_t>(DataIndex()->DataIndex()->IdxOfName("Data"));
  TXDataIndexItem* e = Entry(DataIndex(), "Data");
  if (!e) return;
  e->Bound = true;
  e->Target = fi->Data()->DataStream();
  // The size the item declares caps what its data may inflate to.
  e->DeclaredSize = fi->Data()->Size();
}

void TXInstallFilerGroup::AddItemEntries(plat::TObject* item) {
  if (auto* fi = dynamic_cast<TXUIFileItem*>(item))
    DataIndex()->DataIndex()->AddEntry("Data", "", 0)->Target = fi->Data()->DataStream();
}

// The base class fills the bound stream, then the lengths are compared: with 11 bytes declared and
// 10 read, the stream is emptied, errRead is set and the read fails.
bool TXInstallFilerGroup::LoadItemEntries(plat::TObject* item, TXRStream& container,
                                          TXProgress* progress, int header_index) {
  if (!TXRStreamFilerGroup::LoadItemEntries(item, container, progress, header_index)) return false;
  auto* fi = dynamic_cast<TXUIFileItem*>(item);
  if (!fi || fi->ResourceIndex == 0 || fi->Data()->DataStream()->Size() == fi->Data()->Size())
    return true;
  fi->Data()->DataStream()->Clear();
  XCore::Errors::SetError(false, errRead);
  return false;
}

bool TXInstallFilerGroup::BeforeSaveItem(plat::TObject* item) {
  // The bytes are a resource of their own, not part of the item's text.
  if (auto* fi = dynamic_cast<TXUIFileItem*>(item)) {
    fi->SetStored(false);
    // Taken from the bytes now held, so that the declared size agrees with what LoadItemEntries
    // counts when the package is read back.
    fi->Data()->SetSize(fi->Data()->DataStream()->Size());
  }
  DataIndex()->SetLgID(0);
  return TXRStreamFilerGroup::BeforeSaveItem(item);
}

TXInstallFiler::TXInstallFiler() { StrictEnd = true; }

void TXInstallFiler::Bind(plat::TObject* obj, int32_t mode, const std::bitset<256>& options) {
  TXRStreamFiler::Bind(obj, mode, options);
  if (auto* data = dynamic_cast<TXInstallData*>(obj)) {
    // The packs are the group's items; its object record stays empty.
    Groups().AddGroup(this, TXLgsFilerGroup::StaticClass(), data->Languages(), nullptr);
    Groups().AddGroup(this, TXInstallFilerGroup::StaticClass(), data->Install()->Items(),
                      data->Install());
  } else if (auto* ui = dynamic_cast<TXCustomUI*>(obj)) {
    Groups().AddGroup(this, TXInstallFilerGroup::StaticClass(), ui->Items(), ui);
  }
}

void TXUninstallFiler::Bind(plat::TObject* obj, int32_t mode, const std::bitset<256>& options) {
  TXRStreamFiler::Bind(obj, mode, options);
  if (auto* ui = dynamic_cast<TXCustomUI*>(obj))
    Groups().AddGroup(this, TXInstallFilerGroup::StaticClass(), ui->Items(), ui);
}

namespace XInstallV::Filer {

// In a 1000-byte file the locator starts at 976, so offset 600 is accepted only with length 376.
// Both outputs are set before the range check; after a false result they may hold refused values
// and must not be used.
bool FindPackageLocator(const std::string& file, int64_t& offset, int64_t& length) {
  const int64_t size = plat::FileSize(file);
  if (size < kLocatorSize) return false;
  std::string tail;
  if (!plat::ReadFileRange(file, size - kLocatorSize, kLocatorSize, tail)) return false;
  if (std::memcmp(tail.data(), kLocatorMagic, sizeof kLocatorMagic) != 0) return false;
  offset = GetLE(tail.data() + 8);
  length = GetLE(tail.data() + 16);
  // Exactly the bytes before the locator, after at least one program byte.
  return offset > 0 && length > 0 && offset <= size - kLocatorSize &&
         length == size - kLocatorSize - offset;
}

// Both inputs are read whole before anything is written, so a failed read leaves the target alone.
// An empty program is refused because its package would start at offset 0, which
// FindPackageLocator rejects.
bool AppendPackage(const std::string& program, const std::string& package,
                   const std::string& target) {
  std::string prog, pack;
  if (!plat::ReadWholeFile(program, prog) || !plat::ReadWholeFile(package, pack) || prog.empty())
    return false;
  std::string out = prog + pack;
  out.append(kLocatorMagic, sizeof kLocatorMagic);
  // The program's length is also the package's offset. The two numbers must stay in this order,
  // since FindPackageLocator reads them at bytes 8 and 16.
  PutLE(out, static_cast<int64_t>(prog.size()));
  PutLE(out, static_cast<int64_t>(pack.size()));
  return plat::WriteFileReplacing(target, out, 0, 0755);
}

bool LoadPackage(const std::string& file, TXInstallData& data, int64_t offset) {
  XCore::Errors::ClearError();
  auto filer = plat::MakeOwned<TXInstallFiler>();
  filer->BaseOffset = offset;
  filer->Bind(&data, 0, {});
  // Checked ahead of the read so that a missing file gets a code of its own.
  if (!plat::FileExists(file)) {
    XCore::Errors::SetError(false, 31, 0, file);
    return false;
  }
  bool ok = false;
  try {
    ok = filer->LoadFromFile(file, nullptr, eaRecord);
  } catch (...) {
    ok = false;
  }
  if (!ok) XCore::Errors::SetError(false, 44, 0, file);
  if (ok) data.Install()->SplitItems();
  return ok;
}

bool SavePackage(const std::string& file, TXInstallData& data) {
  XCore::Errors::ClearError();
  auto filer = plat::MakeOwned<TXInstallFiler>();
  filer->Bind(&data, 0, {});
  return filer->SaveToFile(file, nullptr, eaRecord);
}

bool LoadLog(const std::string& file, TXUndo& undo) {
  std::bitset<256> none;
  return XCore::Filer::LoadObjectFromFile(TXUninstallFiler::StaticClass(), &undo, 0, none, file,
                                          nullptr, eaRecord);
}

bool SaveLog(const std::string& file, TXUndo& undo) {
  XCore::Errors::ClearError();
  auto filer = plat::MakeOwned<TXUninstallFiler>();
  filer->Bind(&undo, 0, {});
  // Written beside it and renamed over it: a link in its place is replaced,
  // never written through, and a failed write keeps the old log.
  plat::TMemoryStream bytes;
  // A failure while serialising returns here, before the file on disk is touched.
  if (!filer->SaveToStream(bytes, nullptr, eaRecord)) return false;
  return plat::WriteFileReplacing(file, plat::MemoryText(bytes));
}

bool SaveMergedLog(const std::string& file, TXUndo& undo) {
  if (plat::FileExists(file)) {
    auto old = plat::MakeOwned<TXUndo>();
    if (LoadLog(file, *old)) {
      TXUIObjectList* items = old->Items();
      // Walking the old items last to first and inserting each at the front restores their order.
      // With old A, B, A and new B, C, the last A goes in front, B is dropped as known, and the
      // first A is dropped too because the search also sees items already moved: the result is A,
      // B, C.
      items->Reverse();
      while (items->Count() > 0) {
        TXUICustomItem* item = items->GetItem(0);
        bool known = false;
        for (int i = 0; i < undo.Items()->Count() && !known; ++i)
          known = undo.Items()->GetItem(i)->SameItemAs(item);
        if (known) {
          items->Delete(0);
        } else {
          // Extracted, not deleted, because the item lives on in undo after the old log is gone.
          items->Extract(item);
          undo.Items()->Insert(0, item);
        }
      }
    }
  }
  return SaveLog(file, undo);
}

}  // namespace XInstallV::Filer
