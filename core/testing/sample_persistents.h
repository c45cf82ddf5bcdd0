// Persistent classes with one published property of every kind the
// persistence formats handle, for the tests of object text, XML documents,
// filers and containers. RegisterSamplePersistents makes them known by name.
#pragma once

#include <cstdint>
#include <string>

#include "core/collections.h"
#include "core/object_model.h"
#include "platform/persistent.h"

namespace testing_support {

enum TXSampleKind { skNone, skFirst, skSecond };
enum : uint32_t { soA = 1, soB = 2, soC = 4 };

class TXSampleItem : public TXCollectionItem {
  PLAT_CLASS(TXSampleItem, TXCollectionItem)

 public:
  int32_t Value = 0;
  std::string Text;
  static void DescribeProperties(plat::TPropTable& t);
};

class TXSampleSub : public TXPersistent {
  PLAT_CLASS(TXSampleSub, TXPersistent)

 public:
  int32_t Level = 0;
  std::string Label;
  bool AssignFrom(plat::TPersistent* source) override;
  static void DescribeProperties(plat::TPropTable& t);
};

class TXSampleObject : public TXPersistent {
  PLAT_CLASS(TXSampleObject, TXPersistent)

 public:
  TXSampleObject();
  ~TXSampleObject() override;

  int32_t Count = 0;
  bool Enabled = false;
  TXSampleKind Kind = skNone;
  uint32_t Options = 0;
  double Ratio = 0;
  std::string Title;
  int64_t Big = 0;
  plat::TStringList* Lines() const { return lines_.get(); }
  TXCollection<TXSampleItem>* Items() const { return items_.get(); }
  TXSampleSub* Sub() const { return sub_.get(); }
  TXObjectList<TXSampleSub>* List() const { return list_.get(); }
  // Written as the binary defined property "Blob" when not empty.
  std::string Blob;

  void DefineProperties(plat::TFiler& filer) override;
  static void DescribeProperties(plat::TPropTable& t);

 private:
  plat::Owned<plat::TStringList> lines_;
  plat::Owned<TXCollection<TXSampleItem>> items_;
  plat::Owned<TXSampleSub> sub_;
  plat::Owned<TXObjectList<TXSampleSub>> list_;
};

// A sample object with a value in every property.
void FillSample(TXSampleObject& obj);
void RegisterSamplePersistents();

}  // namespace testing_support
