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

// An object whose hooks raise where it is told to.
class Faulty : public plat::TObject {
  PLAT_CLASS(Faulty, plat::TObject)

 public:
  enum Step { kNone, kConstruct, kAfter, kBefore };
  explicit Faulty(Step raise = kNone) : raise_(raise) {}
  ~Faulty() override { g_trace->push_back("Destroyed"); }
  void Construct() override { Raise(kConstruct); }
  void AfterConstruction() override { Raise(kAfter); }
  void ConstructionFailed() override { g_trace->push_back("ConstructionFailed"); }
  void BeforeDestruction() override {
    g_trace->push_back("Before");
    Raise(kBefore);
  }
  Step raise_;

 private:
  void Raise(Step step) {
    if (raise_ == step) throw plat::EInvalidOperation("Interface Destruction Error");
  }
};

TEST(Object, ACreationHookThatRaisesLeavesNothingBehind) {
  struct Case { Faulty::Step raise; std::vector<std::string> want; };
  const Case cases[] = {
      {Faulty::kConstruct, {"ConstructionFailed", "Destroyed"}},
      // Every constructor ran: the destruction hooks apply.
      {Faulty::kAfter, {"Before", "Destroyed"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> trace;
    g_trace = &trace;
    EXPECT_THROW(plat::New<Faulty>(c.raise), plat::EInvalidOperation);
    EXPECT_EQ(trace, c.want) << c.raise;
  }
}

std::vector<std::string> g_free_errors;
void KeepFreeError(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    g_free_errors.push_back(e.what());
  }
}

TEST(Object, AnOwnedObjectThatRefusesToGoIsReportedAndKept) {
  std::vector<std::string> trace;
  g_trace = &trace;
  g_free_errors.clear();
  const plat::TFreeErrorHandler before = plat::SetFreeErrorHandler(&KeepFreeError);
  Faulty* kept = nullptr;
  {
    plat::Owned<Faulty> owned(plat::New<Faulty>());
    kept = owned.get();
    kept->raise_ = Faulty::kBefore;
  }
  plat::SetFreeErrorHandler(before);
  EXPECT_EQ(g_free_errors, std::vector<std::string>{"Interface Destruction Error"});
  EXPECT_EQ(trace, std::vector<std::string>{"Before"});
  kept->raise_ = Faulty::kNone;
  kept->Free();
}

}  // namespace
