/*
 * A description is read line by line in one pass that fills a TXInstallData. Object blocks are
 * collected until their nesting closes and then go through the object-text reader: the first
 * becomes the root, each later one an item. The other lines load a file and attach its bytes to
 * the latest item, the language list or the wizard's design, so their order matters.
 * BuildPackageFile wraps this pass with reading the description and saving the result, alone or
 * behind a program.
 */
#include "installer/package_builder.h"

#include <sstream>
#include <vector>

#include "core/error_registry.h"
#include "core/language_pack.h"
#include "core/object_text.h"
#include "installer/install_filer.h"
#include "platform/file_utils.h"
#include "platform/install_files.h"
#include "platform/properties.h"

namespace XInstallV::Builder {

namespace {

// Splits at any run of white space, so indentation does not matter and a file name on a directive
// line cannot contain blanks.
std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  std::string w;
  while (in >> w) out.push_back(w);
  return out;
}

// A name starting with "/" is taken as it is; any other is appended to base, which must already
// end in a delimiter. On success s stands at position 0, ready to be read; on failure it is left
// untouched.
bool LoadBytes(const std::string& base, const std::string& name, plat::TMemoryStream& s) {
  std::string bytes;
  const std::string path = !name.empty() && name[0] == '/' ? name : base + name;
  if (!plat::ReadWholeFile(path, bytes)) return false;
  s.Clear();
  s.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  s.SetPosition(0);
  return true;
}

}  // namespace

// On failure data keeps whatever the lines before the bad one put there, so a caller should drop
// it.
bool BuildPackage(const std::string& description, const std::string& base_folder,
                  TXInstallData& data, std::string& error) {
  const std::string base =
      plat::IncludeTrailingPathDelimiter(base_folder.empty() ? "." : base_folder);
  std::istringstream in(description);
  std::string line, block;
  int line_no = 0, block_start = 0, depth = 0;
  bool have_root = false;
  TXUIFileItem* last_file = nullptr;
  TXUITextItem* last_text = nullptr;
  auto fail = [&](int at, const std::string& what) {
    error = "line " + std::to_string(at) + ": " + what;
    return false;
  };
  while (std::getline(in, line)) {
    ++line_no;
    // A carriage return is cut off here and CR LF is added to each block line below, so both kinds
    // of line ending give the reader the same text.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto w = Words(line);
    if (depth > 0 || (!w.empty() && w[0] == "object")) {
      if (depth == 0) block_start = line_no;
      if (!w.empty() && (w[0] == "object" || w[0] == "item")) ++depth;
      // A collection's last entry closes with "end>", often at the end of a longer line, hence the
      // look at the last word. The lines object, item, end>, end take depth through 1, 2, 1, 0,
      // and at 0 the block is complete.
      if (!w.empty() && (w[0] == "end" || w.back() == "end>")) --depth;
      block += line + "\r\n";
      if (depth > 0) continue;
      TXObjectComponent carrier;
      if (!have_root) {
        if (!carrier.LoadFromText(block, eaRecord, &TXInstall::StaticClass()))
          return fail(block_start, "the root is no readable TXInstall");
        // Assign copies the root into the install object that data already owns, and the loaded
        // original is released at the end of this branch.
        plat::Owned<plat::TObject> root(carrier.TakeObj());
        data.Install()->Assign(static_cast<TXInstall*>(root.get()));
        have_root = true;
        last_file = nullptr;
        last_text = nullptr;
      } else {
        if (!carrier.LoadFromText(block, eaRecord, &TXUICustomItem::StaticClass()))
          return fail(block_start, "no readable install item");
        auto* item = static_cast<TXUICustomItem*>(carrier.TakeObj());
        data.Install()->Items()->Add(item);
        // Both pointers refer to the item now in the list. An item of another class sets them to
        // null, so a data or text line below it is refused rather than attached to an earlier
        // item.
        last_file = dynamic_cast<TXUIFileItem*>(item);
        last_text = dynamic_cast<TXUITextItem*>(item);
      }
      block.clear();
      continue;
    }
    // Blank and "#" lines are skipped only out here; inside a block they are passed on to the
    // reader.
    if (w.empty() || w[0][0] == '#') continue;
    plat::TMemoryStream s;
    if (w[0] == "data") {
      if (!last_file) return fail(line_no, "data without a file item above");
      if (w.size() < 2 || !LoadBytes(base, w[1], s)) return fail(line_no, "cannot read the data");
      // The extension comes from the item's target name, not from the file the bytes were read
      // from.
      last_file->Data()->LoadFromStream(plat::ExtractFileExt(last_file->FileName), s);
      if (w.size() > 2) last_file->Data()->SetVersion(w[2]);
      double stamp = 0;
      if (w.size() > 3 && !plat::TryTextToFloat(w[3], stamp))
        return fail(line_no, "bad time stamp");
      last_file->Data()->SetTimeStamp(stamp);
      // The words count by position, so a stated size needs a version and a time stamp before it.
      // It is compared as text: "0123" does not match 123 bytes.
      if (w.size() > 4 && w[4] != std::to_string(last_file->Data()->DataStream()->Size()))
        return fail(line_no, "the data's size differs from the stated size");
    } else if (w[0] == "text") {
      // A licence or readme kept in its own file (RTF or plain text).
      if (!last_text) return fail(line_no, "text without a text item above");
      if (w.size() < 2 || !LoadBytes(base, w[1], s)) return fail(line_no, "cannot read the text");
      last_text->Text.assign(reinterpret_cast<const char*>(s.Memory()),
                             static_cast<size_t>(s.Size()));
    } else if (w[0] == "language") {
      if (w.size() < 2 || !LoadBytes(base, w[1], s)) return fail(line_no, "cannot read the pack");
      plat::Owned<TXLgHeader> header(plat::New<TXLgHeader>());
      // The header is given the installer's identity before the read, which fails for a pack that
      // carries another one.
      header->AppID = kInstallerAppId;
      header->AppVer = kInstallerAppVer;
      s.SetPosition(0);
      const bool ours = XPulse::Lg::ReadLanguageHeader(s, *header);
      // A refused header is reported through error alone, so nothing may stay behind in the error
      // registry.
      XCore::Errors::ClearError();
      if (!ours) return fail(line_no, "not a language pack of the installer");
      // Reading the header moved the position; from 0 the pack is stored whole, header included.
      // It joins the list only after the check, so a refused pack adds no entry.
      s.SetPosition(0);
      TXStreamItem* pack = data.Languages()->Add();
      pack->SetName(plat::ExtractFileName(w[1]));
      pack->SetLgID(header->LgID);
      pack->Data()->LoadFromStream(plat::ExtractFileExt(w[1]), s);
    } else if (w[0] == "topimage") {
      // The picture lives in the install object that the root's Assign fills, so the root has to
      // come first.
      if (!have_root) return fail(line_no, "topimage before the root");
      if (w.size() < 2 || !LoadBytes(base, w[1], s))
        return fail(line_no, "cannot read the picture");
      TXImageObject* image = data.Install()->Design()->TopImage();
      image->Clear();
      image->DataStream()->LoadFromStream(s);
      image->SetDataClass(w.size() > 2 ? w[2] : "TBitmap");
    } else {
      return fail(line_no, "unknown line '" + w[0] + "'");
    }
  }
  // The block's first line is named, since the end of the input would not tell which block stayed
  // open.
  if (depth > 0) return fail(block_start, "object block without end");
  if (!have_root) return fail(line_no, "no TXInstall root");
  data.Install()->SplitItems();
  return true;
}

bool BuildPackageFile(const std::string& description_file, const std::string& target,
                      const std::string& program, std::string& error) {
  std::string text;
  if (!plat::ReadWholeFile(description_file, text)) {
    error = "cannot read " + description_file;
    return false;
  }
  TXInstallData data;
  plat::Finish(&data);
  if (!BuildPackage(text, plat::ExtractFilePath(description_file), data, error)) return false;
  // With a program the package first goes to a file beside the target, "cvsetup.package" for
  // "cvsetup", which is deleted whether or not appending succeeds.
  const std::string bare = program.empty() ? target : target + ".package";
  if (!XInstallV::Filer::SavePackage(bare, data)) {
    error = "cannot write " + bare;
    return false;
  }
  if (program.empty()) return true;
  const bool ok = XInstallV::Filer::AppendPackage(program, bare, target);
  plat::DeleteFile(bare);
  if (!ok) error = "cannot append the package to " + program;
  return ok;
}

}  // namespace XInstallV::Builder
