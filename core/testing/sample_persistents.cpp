/*
 * Gives the persistence tests a known object: its properties are described to a property table,
 * filled with values that are awkward to write and read back, and its classes registered by name.
 * Simple values are plain fields; lines, items, sub-object and list are owned by the object and
 * reached through getters that return pointers. Blob alone goes through DefineProperties, as
 * binary data.
 */
#include "core/testing/sample_persistents.h"

#include "platform/stream.h"

namespace testing_support {

void TXSampleItem::DescribeProperties(plat::TPropTable& t) {
  t.Integer("Value", &TXSampleItem::Value, nullptr, 0).Stored(true);
  t.String("Text", &TXSampleItem::Text).Stored(true);
}

void TXSampleSub::DescribeProperties(plat::TPropTable& t) {
  t.Integer("Level", &TXSampleSub::Level, nullptr, 0);
  t.String("Label", &TXSampleSub::Label);
}

// Copies the fields of another TXSampleSub and then asks the base class in either case, so the
// result is the base's answer.
bool TXSampleSub::AssignFrom(plat::TPersistent* source) {
  if (auto* sub = dynamic_cast<TXSampleSub*>(source)) {
    Level = sub->Level;
    Label = sub->Label;
  }
  return TXPersistent::AssignFrom(source);
}

TXSampleObject::TXSampleObject()
    : lines_(plat::New<plat::TStringList>()),
      items_(plat::New<TXCollection<TXSampleItem>>()),
      sub_(plat::New<TXSampleSub>()),
      list_(plat::New<TXObjectList<TXSampleSub>>()) {}

TXSampleObject::~TXSampleObject() = default;

void TXSampleObject::DescribeProperties(plat::TPropTable& t) {
  t.Integer("Count", &TXSampleObject::Count, nullptr, 0);
  t.Boolean("Enabled", &TXSampleObject::Enabled, nullptr, false);
  t.Enum("Kind", {"skNone", "skFirst", "skSecond"}, &TXSampleObject::Kind, nullptr, skNone);
  t.Set("Options", {"soA", "soB", "soC"}, &TXSampleObject::Options, nullptr, 0);
  t.Float("Ratio", &TXSampleObject::Ratio);
  t.String("Title", &TXSampleObject::Title);
  t.Int64("Big", &TXSampleObject::Big);
  t.Strings("Lines", &TXSampleObject::Lines);
  t.Collection("Items", &TXSampleObject::Items);
  t.Object("Sub", &TXSampleObject::Sub);
  t.ObjectList("List", &TXSampleObject::List);
}

void TXSampleObject::DefineProperties(plat::TFiler& filer) {
  filer.DefineBinaryProperty(
      "Blob",
      [this](plat::TStream& s) {
        // The string is sized first because ReadBuffer writes straight into its storage.
        Blob.assign(static_cast<size_t>(s.Size()), '\0');
        s.ReadBuffer(Blob.data(), s.Size());
      },
      [this](plat::TStream& s) { s.WriteBuffer(Blob.data(), static_cast<int64_t>(Blob.size())); },
      !Blob.empty());
}

void FillSample(TXSampleObject& obj) {
  obj.Count = 42;
  obj.Enabled = true;
  obj.Kind = skSecond;
  // The value is 1 | 4 = 5, with the bit between them left clear.
  obj.Options = soA | soC;
  obj.Ratio = 2.5;
  obj.Title = "It's \xC3\xA9t\xC3\xA9";  // a quote and two e-acute
  // This is 1099511627776, beyond 32 bits; int64_t makes the shift a 64-bit one, as shifting a
  // 32-bit int by 40 is undefined.
  obj.Big = int64_t{1} << 40;
  obj.Lines()->Add("first line");
  obj.Lines()->Add("second 'line'");
  TXSampleItem* a = obj.Items()->Add();
  a->SetDisplayName("alpha");
  a->Value = 7;
  a->Text = "seven";
  TXSampleItem* b = obj.Items()->Add();
  b->SetDisplayName("beta");
  b->Value = 8;
  obj.Sub()->Level = 3;
  obj.Sub()->Label = "sub";
  // The length is given because the first byte is zero and would otherwise end the text at once.
  obj.Blob = std::string("\x00\x01\xFE\xFF", 4);
}

void RegisterSamplePersistents() {
  // Once a process: fuzz targets call it for every input.
  static const bool registered = [] {
    plat::RegisterClass(TXSampleItem::StaticClass());
    plat::RegisterClass(TXSampleSub::StaticClass());
    plat::RegisterClass(TXSampleObject::StaticClass());
    return true;
  }();
  (void)registered;
}

}  // namespace testing_support
