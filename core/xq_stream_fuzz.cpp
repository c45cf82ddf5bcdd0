// Any bytes as an XQ container, as they come and with their checksums made
// right: the index walk, every resource, compaction and a filer load end
// without crash, hang or unbounded memory.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/testing/sample_persistents.h"
#include "core/testing/xq_checksums.h"
#include "core/xq_filers.h"
#include "core/xq_stream.h"
#include "platform/testing/fuzz_deadline.h"

namespace {

class TFuzzFiler : public TXRStreamFiler {
 public:
  testing_support::TXSampleObject* obj = nullptr;
  TXCollection<testing_support::TXSampleItem>* items = nullptr;
  void Bind(plat::TObject* o, int32_t mode, const std::bitset<256>& options) override {
    TXRStreamFiler::Bind(o, mode, options);
    Groups().AddNamedGroup(this, TXRStreamFilerGroup::StaticClass(), items, obj, "Data");
    Groups().AddGroup(this, TXRStreamItemsFilerGroup::StaticClass(), nullptr, nullptr);
  }
};

void ReadContainer(const std::string& bytes) {
  plat::TMemoryStream s;
  s.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));

  TXQStream xq;
  xq.InflateCap = 4 << 20;
  if (xq.OpenStream(xoRead, &s, 0, nullptr, 0)) {
    for (TXRGroupObject* g : xq.Groups()) {
      for (TXRHeaderObject* h : *g->Headers()) {
        for (int i = 0; i < h->Count(); ++i) {
          plat::TMemoryStream out;
          xq.ReadResourceToStream(h, i, nullptr, out);
          if (out.Size() > xq.InflateCap) abort();
        }
      }
    }
    plat::TMemoryStream copy;
    xq.CopyTo(copy, nullptr, 0);
    if (copy.Size() > s.Size() + 16) abort();
    xq.Close();
  }

  auto obj = plat::MakeOwned<testing_support::TXSampleObject>();
  auto items = plat::MakeOwned<TXCollection<testing_support::TXSampleItem>>();
  TFuzzFiler filer;
  filer.obj = obj.get();
  filer.items = items.get();
  filer.Bind(obj.get(), 0, {});
  s.SetPosition(0);
  filer.Load(s, nullptr, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  testing_support::RegisterSamplePersistents();
  plat::testing::TFuzzDeadline deadline;
  // As it came, and with every checksum made right, so that changes also
  // reach what lies behind the checks.
  std::string bytes(reinterpret_cast<const char*>(data), size);
  ReadContainer(bytes);
  if (core::test::FixXQChecksums(bytes)) ReadContainer(bytes);
  return 0;
}
