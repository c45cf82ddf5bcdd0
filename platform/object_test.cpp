#include "platform/object.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string>* g_trace = nullptr;

class Base : public plat::TObject {
  PLAT_CLASS(Base, plat::TObject)

 public:
  void Construct() override { Hook(); }
  virtual void Hook() { g_trace->push_back("Base.Hook"); }
  void AfterConstruction() override { g_trace->push_back("After"); }
  void BeforeDestruction() override { g_trace->push_back("Before"); }
};

class Derived : public Base {
  PLAT_CLASS(Derived, Base)

 public:
  void Hook() override { g_trace->push_back("Derived.Hook"); }
};

TEST(Object, CreationHooksReachTheMostDerivedOverride) {
  std::vector<std::string> trace;
  g_trace = &trace;
  Base* d = plat::New<Derived>();
  d->Free();
  EXPECT_EQ(trace, (std::vector<std::string>{"Derived.Hook", "After", "Before"}));
}

TEST(Object, ClassObjectsKnowTheirAncestry) {
  EXPECT_EQ(Derived::StaticClass().ClassName(), "Derived");
  EXPECT_TRUE(Derived::StaticClass().InheritsFrom(Base::StaticClass()));
  EXPECT_TRUE(Derived::StaticClass().InheritsFrom(plat::TObject::StaticClass()));
  EXPECT_FALSE(Base::StaticClass().InheritsFrom(Derived::StaticClass()));
}

TEST(Object, RegisteredClassesAreFoundByNameWithoutRegardToCase) {
  plat::RegisterClass(Derived::StaticClass());
  EXPECT_EQ(plat::FindClass("dErIvEd"), &Derived::StaticClass());
  EXPECT_EQ(plat::FindClass("Nowhere"), nullptr);
  plat::UnregisterClass(Derived::StaticClass());
  EXPECT_EQ(plat::FindClass("Derived"), nullptr);
}

}  // namespace
