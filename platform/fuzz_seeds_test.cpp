// Writes the seed corpus of the platform's file and text fuzzers when
// CORVANE_FUZZ_CORPUS names a folder (scripts/fuzz sets it); skipped
// otherwise.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "platform/testing/elf_builder.h"
#include "platform/testing/fuzz_seeds.h"
#include "platform/testing/media_builders.h"

namespace {

using plat::testing::MakeElf;
using plat::testing::VersionRecordBytes;

// Joins the parts with one NUL between neighbours and none after the last: {"S", "k"} becomes S,
// NUL, k. An empty last part therefore still leaves its NUL at the end, as in the "New" seed
// below.
std::string Joined(const std::vector<std::string>& parts) {
  std::string out;
  // The separator is built by count because the literal "\0" would convert to an empty string.
  for (size_t i = 0; i < parts.size(); ++i) out += (i ? std::string(1, '\0') : "") + parts[i];
  return out;
}

// Builds from an iterator range, so zero bytes inside the picture data are kept.
std::string Text(const plat::test::Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

std::map<std::string, std::vector<std::string>> Seeds() {
  const std::string record = VersionRecordBytes(5, 1, 2, 345);
  const std::vector<plat::testing::TElfSection> sections = {{".text", std::string(64, '\x90')},
                                                            {".corvane_version", record}};
  // The version seeds include a record cut to at most 20 bytes and a file given no version
  // section; the signature seeds put 64 bytes ahead of the content, except the last, which is 10
  // bytes in all. "\x7f" stands apart from "ELF" because a hex escape would take the E as another
  // digit.
  return {
      {"picture",
       {Text(plat::test::MakeJpeg(40, 30, plat::clRed, 75, true)),
        Text(plat::test::MakeIco({{16, 16, 32}, {32, 32, 8}, {48, 48, 4, 0xFF00FF00u, 16}})),
        Text(plat::test::MakeIco({{256, 256, 24}}))}},
      {"text",
       {"%s of %d files (%0.2f%%) in %x", "%-10s|%5d|%3.1f|%u|%c|%p|%*d|%.*s",
        "caf\xc3\xa9 \xe2\x82\xac", "\x80\x9f\xff plain ANSI", "-9223372036854775808", "1.5e308",
        "0x1F"}},
      {"version_record",
       {MakeElf(true, sections), MakeElf(false, sections), MakeElf(true, sections, true),
        MakeElf(true, {{".corvane_version", record.substr(0, 20)}}),
        MakeElf(false, {{".text", "x"}})}},
      {"ini_profile",
       {Joined({"Fonts", "Corvane", "x", "[fonts]\r\nArial=arial.ttf\r\n\r\n[Other]\r\nA=1\r\n"}),
        Joined({"S", "k", " v ", "; a comment\nk=0\n[s]\nK = 1\nk=2\n[t]\n"}),
        Joined({"New", "key", "value", ""}),
        Joined({"S", "k", "a=1\nb = 2\n[x]\nc=3", "[S]\nold=1\n"})}},
      {"desktop_exec",
       {Joined({"/opt/corvane/keldane", "--open", "a b"}),
        Joined({"/home/u/My \"Apps\" 100% $HOME/cvui5", "/file:/home/u/log.xui"}),
        Joined({"C:\\Programs\\tab\there", "", "`x`", "a%%b", "\\s\n"})}},
      {"download_signature",
       {std::string(64, 'S') + "#!/bin/sh\necho signed\n",
        std::string(64, '\0') +
            "\x7f"
            "ELF" +
            std::string(60, '\x01'),
        std::string(64, 'S') + "%PDF-1.4 a document", std::string(10, 'S')}},
  };
}

}  // namespace

TEST(FuzzSeeds, WritesThePlatformSeeds) {
  const char* root = std::getenv("CORVANE_FUZZ_CORPUS");
  // An empty value counts as unset. The skip returns from the test, so no seeds are built or
  // written.
  if (!root || !*root) GTEST_SKIP() << "CORVANE_FUZZ_CORPUS not set";
  EXPECT_TRUE(plat::testing::WriteFuzzSeeds(Seeds()));
}
