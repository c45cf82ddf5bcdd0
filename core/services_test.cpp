/*
 * Checks when the manager frees an owned object that two classes map to, with a flag outside the
 * object set by its destructor.
 */
#include "core/services.h"

#include <gtest/gtest.h>

namespace {

class TPrinter : public TXObject {
  PLAT_CLASS(TPrinter, TXObject)

 public:
  ~TPrinter() override {
    if (freed) *freed = true;
  }
  bool* freed = nullptr;
};

class TScanner : public TXObject {
  PLAT_CLASS(TScanner, TXObject)
};

// One owned object that serves under two types: it goes with its last mapping,
// whichever type is unregistered first.
TEST(ServiceManager, AnObjectMappedTwiceIsFreedWithItsLastMapping) {
  for (bool printer_first : {true, false}) {
    auto m = plat::MakeOwned<TXServiceManager>();
    bool freed = false;
    auto* device = plat::New<TPrinter>();
    device->freed = &freed;
    m->AddOwned<TPrinter>(device);
    // TPrinter is mapped already, so this adds the TScanner entry without a link and the two
    // mappings stay independent. The object is no TScanner, so it is looked up with Find, which
    // does not cast.
    m->RegisterClass(&TScanner::StaticClass(), device);
    if (printer_first)
      m->Unregister<TPrinter>();
    else
      m->Unregister<TScanner>();
    EXPECT_FALSE(freed) << printer_first;
    EXPECT_EQ(m->Find(printer_first ? &TScanner::StaticClass() : &TPrinter::StaticClass()), device);
    if (printer_first)
      m->Unregister<TScanner>();
    else
      m->Unregister<TPrinter>();
    EXPECT_TRUE(freed) << printer_first;
    // Owns only compares addresses, so the object behind the pointer is not touched.
    EXPECT_FALSE(m->Owns(device));
  }
}

}  // namespace
