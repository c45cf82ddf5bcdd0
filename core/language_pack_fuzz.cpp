// Any bytes as a language pack of the recovery program, read as the
// application wizard reads one (its header to offer it, the whole pack when
// chosen) and once more with every checksum made right, so that changes
// reach the records behind the checks. A pack that does not read says why
// (a code); a header is offered only for a pack with a sound "Language"
// group; a pack that reads also has a header; words stay within their bound;
// what was read writes, reads back and writes again to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/error_registry.h"
#include "core/language_pack.h"
#include "core/testing/xq_checksums.h"
#include "platform/testing/fuzz_deadline.h"
#include "platform/testing/fuzz_once.h"

namespace {

constexpr uint32_t kAppId = 7000, kAppVer = 500;

void Check(bool ok) {
  if (!ok) std::abort();
}

plat::Owned<TXLgProject> Project() {
  plat::Owned<TXLgProject> p(plat::New<TXLgProject>());
  p->AppID = kAppId;
  p->AppVer = kAppVer;
  return p;
}

bool HasSoundLanguageGroup(plat::TMemoryStream& pack) {
  TXQStream xq;
  if (!xq.OpenStream(xoRead, &pack, 0, nullptr, 0)) return false;
  const TXRGroupObject* g = xq.Groups().FindByName(XPulse::Lg::kLanguageGroup);
  return g && g->Valid;
}

void ReadPack(const std::string& bytes) {
  plat::TMemoryStream pack;
  pack.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));

  XCore::Errors::ClearError();
  plat::Owned<TXLgHeader> header(plat::New<TXLgHeader>());
  header->AppID = kAppId;
  header->AppVer = kAppVer;
  const bool offered = XPulse::Lg::ReadLanguageHeader(pack, *header);
  Check(offered || XCore::Errors::GetErrorCode() != 0);

  XCore::Errors::ClearError();
  auto project = Project();
  const bool read = XPulse::Lg::ReadLanguagePack(pack, *project);
  Check(read || XCore::Errors::GetErrorCode() != 0);
  Check(!read || offered);
  if (offered) Check(HasSoundLanguageGroup(pack));
  if (!read) return;
  Check(project->Words().Size() <= XPulse::Lg::kMaxWordStreamSize);
  Check(project->LgID == header->LgID && project->Name() == header->Name());

  plat::TMemoryStream once, twice;
  Check(XPulse::Lg::WriteLanguagePack(*project, once));
  auto again = Project();
  Check(XPulse::Lg::ReadLanguagePack(once, *again));
  Check(XPulse::Lg::WriteLanguagePack(*again, twice));
  Check(plat::MemoryText(once) == plat::MemoryText(twice));

  // Applied as the current language: the texts are those of the pack.
  const std::string written = plat::MemoryText(once);
  Check(XPulse::Lg::LoadLanguagePack(
      {reinterpret_cast<const uint8_t*>(written.data()), written.size()}, kAppId, kAppVer));
  TXW words;
  again->Words().SetPosition(0);
  words.LoadFromStream(again->Words());
  Check(XPulse::Lg::CurrentLg()->Words().Count() == words.Count());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  plat::testing::InitializeOnce<&XPulse::Lg::InitializeUnit>();
  plat::testing::TFuzzDeadline deadline;
  std::string bytes(reinterpret_cast<const char*>(data), size);
  ReadPack(bytes);
  if (core::test::FixXQChecksums(bytes)) ReadPack(bytes);
  return 0;
}
