/*
 * Turns finished pictures into a build's outputs: separate files, a C++ source holding their
 * bytes, or both. A tool fills its option map with ReadOptions and passes it to WriteOutputs,
 * where the presence of a key selects an output. Errors are printed through Fail, whose result of
 * 1 serves as the exit code; WriteOutputs answers 0 on success.
 */
#include "ui/tools/picture_tool.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace picture_tool {
namespace {

void AppendBytes(std::string& out, const std::string& bytes) {
  static const char hex[] = "0123456789abcdef";
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i % 16 == 0) out += "\n   ";
    // Plain char may be signed, and a negative value would index outside `hex`; as unsigned, the
    // byte 0x9C gives the digits 9 and c.
    const auto b = static_cast<uint8_t>(bytes[i]);
    out += " 0x";
    out += hex[b >> 4];
    out += hex[b & 15];
    out += ',';
  }
}

}  // namespace

bool ReadOptions(const char* tool, int argc, char** argv, const std::vector<std::string>& keys,
                 std::map<std::string, std::string>& options) {
  // Arguments are taken in pairs. In "--embed a.cpp --out" the last key is at index 3 of 4, so it
  // has no value and the call fails, with the earlier pair already stored.
  for (int i = 1; i < argc; i += 2) {
    const std::string key = argv[i];
    bool known = false;
    for (const auto& k : keys) known = known || k == key;
    if (!known || i + 1 >= argc) {
      Fail(tool, known ? key + " needs a value" : "unknown argument " + key);
      return false;
    }
    // A repeated key keeps its last value.
    options[key] = argv[i + 1];
  }
  return true;
}

int Fail(const char* tool, const std::string& why) {
  std::fprintf(stderr, "%s: %s\n", tool, why.c_str());
  return 1;
}

bool WriteFile(const std::string& name, const std::string& bytes) {
  std::error_code ec;
  const auto parent = std::filesystem::path(name).parent_path();
  // A bare file name has no parent to create. The error code is not examined, because a missing
  // directory shows up when the file cannot be opened.
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  // Flushing before the test brings out errors of buffered writes; a stream that never opened also
  // answers false.
  return bool(out.flush());
}

// The index ties each array to its table row: the first picture becomes kPicture0. At least one
// picture is needed, as C++ has no empty arrays, and names enter the string literals unescaped.
std::string EmbeddingSource(const std::vector<TPictureFile>& pictures,
                            const TEmbedding& embedding) {
  std::string out = "// Made by a picture tool of the build; not edited by hand.\n#include \"" +
                    embedding.Header + "\"\n\nnamespace {\n";
  for (size_t i = 0; i < pictures.size(); ++i) {
    out += "const uint8_t kPicture" + std::to_string(i) + "[] = {";
    AppendBytes(out, pictures[i].Bytes);
    out += "\n};\n";
  }
  out += "const XPulse::Skin::TXEmbeddedPicture kPictures[] = {\n";
  for (size_t i = 0; i < pictures.size(); ++i)
    out += "    {\"" + pictures[i].Name + "\", kPicture" + std::to_string(i) + "},\n";
  out += "};\n}  // namespace\n\nstd::span<const XPulse::Skin::TXEmbeddedPicture> " +
         embedding.Function + "() {\n  return kPictures;\n}\n";
  return out;
}

int WriteOutputs(const char* tool, const std::map<std::string, std::string>& options,
                 const std::vector<TPictureFile>& pictures, const TEmbedding& embedding) {
  const auto embed = options.find("--embed"), out = options.find("--out");
  if (embed == options.end() && out == options.end())
    return Fail(tool, "--embed or --out is needed");
  if (out != options.end()) {
    for (const auto& picture : pictures) {
      const std::string name = out->second + "/" + picture.Name + picture.Extension;
      if (!WriteFile(name, picture.Bytes)) return Fail(tool, "cannot write " + name);
    }
  }
  // The source is written only after all files for --out have succeeded; a failure there returns
  // earlier and leaves the files already written.
  if (embed != options.end() && !WriteFile(embed->second, EmbeddingSource(pictures, embedding)))
    return Fail(tool, "cannot write " + embed->second);
  return 0;
}

}  // namespace picture_tool

// fontconfig keeps its configuration until the process ends, and Qt never
// releases it; the leak checker of the sanitized build is told so.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
