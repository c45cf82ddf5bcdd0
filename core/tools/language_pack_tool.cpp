// Writes a language pack (.xlg) from the plain text source and the documents
// of a language, through the framework's own pack writer, and optionally a
// C++ source that embeds the pack into a program (zlib-compressed with
// --compress, as a compressed stream object holds it).
//
// Each --override names a second source whose texts replace those of the
// same id (or join them): a program that shares the texts of another but
// words a few of its ids its own way.
//
// Each --table names a header of text ids with the arguments their callers
// pass; the build stops, naming file and line, when an id there is malformed
// or listed twice, has no text, or its text has other placeholders.
//
//   language_pack_tool --source english.txt --name English --app-id 7000
//       --app-ver 500 [--override own.txt]... [--document Help=help.rtf]...
//       [--table ids.h]...
//       --pack english.xlg [--embed embedded_english.cpp
//       [--embed-header core/embedded_english.h]
//       [--embed-function XPulse::Lg::EmbeddedEnglishPack] [--compress]]
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <zlib.h>

#include "core/language_pack.h"
#include "core/language_source.h"
#include "platform/file_utils.h"

namespace {

int Fail(const std::string& why) {
  std::fprintf(stderr, "language_pack_tool: %s\n", why.c_str());
  return 1;
}

// "line N: why" from the parsers as "file:N: why", the form editors jump to.
std::string AtLine(const std::string& file, const std::string& error) {
  if (error.rfind("line ", 0) != 0) return file + ": " + error;
  const size_t colon = error.find(':');
  return file + ":" + error.substr(5, colon - 5) + error.substr(colon);
}

bool ReadFile(const std::string& name, std::string& bytes) {
  std::ifstream in(name, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), {});
  return !in.bad();
}

bool WriteFile(const std::string& name, const std::string& bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  return bool(out.flush());
}

bool Compress(const std::string& bytes, std::string& out) {
  uLongf size = compressBound(uLong(bytes.size()));
  out.resize(size);
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                reinterpret_cast<const Bytef*>(bytes.data()), uLong(bytes.size()),
                Z_DEFAULT_COMPRESSION) != Z_OK)
    return false;
  out.resize(size);
  return true;
}

std::string EmbeddingSource(const std::string& pack, const std::string& header,
                            const std::string& function) {
  std::string out =
      "// Made by language_pack_tool from the English text source; not edited by hand.\n"
      "#include \"" +
      header +
      "\"\n\n"
      "namespace {\nconst uint8_t kPack[] = {";
  static const char hex[] = "0123456789abcdef";
  for (size_t i = 0; i < pack.size(); ++i) {
    if (i % 16 == 0) out += "\n   ";
    const auto b = static_cast<uint8_t>(pack[i]);
    out += " 0x";
    out += hex[b >> 4];
    out += hex[b & 15];
    out += ',';
  }
  out +=
      "\n};\n}  // namespace\n\n"
      "std::span<const uint8_t> " +
      function + "() { return kPack; }\n";
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  std::string source, name, pack_file, embed_file;
  std::string embed_header = "core/embedded_english.h";
  std::string embed_function = "XPulse::Lg::EmbeddedEnglishPack";
  bool compress = false;
  uint32_t app_id = 0, app_ver = 0;
  std::vector<std::pair<std::string, std::string>> documents;
  std::vector<std::string> tables, overrides;
  for (int i = 1; i < argc; ++i) {
    const std::string key = argv[i];
    if (key == "--compress") {
      compress = true;
      continue;
    }
    if (i + 1 == argc) return Fail("no value for " + key);
    const std::string value = argv[++i];
    if (key == "--source") {
      source = value;
    } else if (key == "--name") {
      name = value;
    } else if (key == "--app-id") {
      app_id = uint32_t(std::stoul(value));
    } else if (key == "--app-ver") {
      app_ver = uint32_t(std::stoul(value));
    } else if (key == "--pack") {
      pack_file = value;
    } else if (key == "--embed") {
      embed_file = value;
    } else if (key == "--embed-header") {
      embed_header = value;
    } else if (key == "--embed-function") {
      embed_function = value;
    } else if (key == "--override") {
      overrides.push_back(value);
    } else if (key == "--table") {
      tables.push_back(value);
    } else if (key == "--document" && value.find('=') != std::string::npos) {
      documents.emplace_back(value.substr(0, value.find('=')), value.substr(value.find('=') + 1));
    } else {
      return Fail("unknown argument " + key);
    }
  }
  if (source.empty() || name.empty() || pack_file.empty() || app_id == 0)
    return Fail("--source, --name, --app-id and --pack are needed");

  std::string text, error;
  if (!ReadFile(source, text)) return Fail("cannot read " + source);
  std::vector<TXLgSourceText> texts;
  if (!XPulse::Lg::ParseLanguageSource(text, texts, error)) return Fail(AtLine(source, error));
  for (const std::string& override_file : overrides) {
    std::string own;
    if (!ReadFile(override_file, own)) return Fail("cannot read " + override_file);
    std::vector<TXLgSourceText> own_texts;
    if (!XPulse::Lg::ParseLanguageSource(own, own_texts, error))
      return Fail(AtLine(override_file, error));
    for (const TXLgSourceText& t : own_texts) {
      auto same = std::find_if(texts.begin(), texts.end(),
                               [&](const TXLgSourceText& x) { return x.Id == t.Id; });
      if (same != texts.end())
        same->Text = t.Text;
      else
        texts.push_back(t);
    }
  }
  for (const std::string& table_file : tables) {
    std::string header;
    if (!ReadFile(table_file, header)) return Fail("cannot read " + table_file);
    std::vector<TXTextTableEntry> table;
    if (!XPulse::Lg::ParseTextTable(header, table, error)) return Fail(AtLine(table_file, error));
    if (!XPulse::Lg::CheckTextTable(texts, source, table, table_file, error)) return Fail(error);
  }

  plat::Owned<TXLgProject> project(plat::New<TXLgProject>());
  project->SetName(name);
  project->AppID = app_id;
  project->AppVer = app_ver;
  plat::Owned<TXW> table(plat::New<TXW>());
  XPulse::Lg::FillTable(texts, *table);
  table->SaveToStream(project->Words());
  plat::Owned<TXLg> lg(plat::New<TXLg>());
  lg->LoadTexts(project->Words(), true);
  project->LgID = lg->GetLgID();
  if (project->LgID == 0) return Fail(source + ": text 00000001 must hold the language id");
  for (const auto& [doc_name, file] : documents) {
    std::string bytes;
    if (!ReadFile(file, bytes)) return Fail("cannot read " + file);
    plat::Owned<plat::TMemoryStream> data(plat::New<plat::TMemoryStream>());
    data->WriteBuffer(bytes.data(), int64_t(bytes.size()));
    data->SetPosition(0);
    auto* doc = static_cast<TXBI*>(project->Documents().Add());
    doc->SetName(doc_name);
    if (!doc->Data()->LoadFromStream(plat::ExtractFileExt(file), *data))
      return Fail("cannot take " + file);
  }

  plat::Owned<plat::TMemoryStream> pack(plat::New<plat::TMemoryStream>());
  if (!XPulse::Lg::WriteLanguagePack(*project, *pack)) return Fail("cannot write the pack");
  const std::string bytes(reinterpret_cast<const char*>(pack->Memory()), size_t(pack->Size()));
  if (!WriteFile(pack_file, bytes)) return Fail("cannot write " + pack_file);
  if (!embed_file.empty()) {
    std::string embedded = bytes;
    if (compress && !Compress(bytes, embedded)) return Fail("cannot compress the pack");
    if (!WriteFile(embed_file, EmbeddingSource(embedded, embed_header, embed_function)))
      return Fail("cannot write " + embed_file);
  }
  return 0;
}
