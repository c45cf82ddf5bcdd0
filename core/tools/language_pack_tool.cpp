// Writes a language pack (.xlg) from the plain text source and the documents
// of a language, through the framework's own pack writer, and optionally a
// C++ source that embeds the pack into a program.
//
//   language_pack_tool --source english.txt --name English --app-id 7000
//       --app-ver 500 [--document Help=help.rtf]... --pack english.xlg
//       [--embed embedded_english.cpp]
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/language_pack.h"
#include "core/language_source.h"
#include "platform/file_utils.h"

namespace {

int Fail(const std::string& why) {
  std::fprintf(stderr, "language_pack_tool: %s\n", why.c_str());
  return 1;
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

std::string EmbeddingSource(const std::string& pack) {
  std::string out =
      "// Made by language_pack_tool from the English text source; not edited by hand.\n"
      "#include \"core/embedded_english.h\"\n\n"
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
  out += "\n};\n}  // namespace\n\n"
         "std::span<const uint8_t> XPulse::Lg::EmbeddedEnglishPack() { return kPack; }\n";
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  std::string source, name, pack_file, embed_file;
  uint32_t app_id = 0, app_ver = 0;
  std::vector<std::pair<std::string, std::string>> documents;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string key = argv[i], value = argv[i + 1];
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
  if (!XPulse::Lg::ParseLanguageSource(text, texts, error)) return Fail(source + ": " + error);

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
  if (!embed_file.empty() && !WriteFile(embed_file, EmbeddingSource(bytes)))
    return Fail("cannot write " + embed_file);
  return 0;
}
