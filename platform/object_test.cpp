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
  struct Case {
    Faulty::Step raise;
    std::vector<std::string> want;
  };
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

// Interfaces by id

class IShape : public virtual plat::IInterface {
  PLAT_INTERFACE(IShape, "{2B0F6C1E-5A7D-4E43-9C1B-7F3D2A6E8B01}")

 public:
  virtual int Corners() = 0;
};

class ISolid : public virtual plat::IInterface {
  PLAT_INTERFACE(ISolid, "{9E4A1D37-0C62-4B58-A3F5-1B8E7C2D4F02}")
};

class Square : public plat::TObject, public virtual IShape {
  PLAT_CLASS(Square, plat::TObject)

 public:
  int Corners() override { return 4; }
  int32_t QueryInterface(const plat::TGUID& iid, void** out) override {
    *out = GetInterface(iid);
    return *out ? plat::S_OK : plat::E_NOINTERFACE;
  }
  int32_t _AddRef() override { return -1; }
  int32_t _Release() override { return -1; }
};

// Shares the class object of Square.
struct Cube : Square, ISolid {};

TEST(Object, AClassAnswersTheInterfacesItImplementsById) {
  Cube cube;
  Square square;
  for (int round = 0; round < 2; ++round) {  // the second from the built tables
    EXPECT_EQ(cube.GetInterface(ISolid::IID), static_cast<ISolid*>(&cube));
    EXPECT_EQ(cube.GetInterface(IShape::IID), static_cast<IShape*>(&cube));
    EXPECT_EQ(square.GetInterface(IShape::IID), static_cast<IShape*>(&square));
    EXPECT_EQ(square.GetInterface(ISolid::IID), nullptr);
    EXPECT_EQ(Base().GetInterface(IShape::IID), nullptr);
  }
  std::vector<std::string> ids;
  for (const plat::TInterfaceEntry& e : Square::StaticClass().Interfaces(square))
    ids.push_back(e.IID == IShape::IID ? "IShape" : e.IID == ISolid::IID ? "ISolid" : "other");
  EXPECT_EQ(ids, (std::vector<std::string>{"other", "IShape"}));  // IInterface first
  EXPECT_EQ(Square::StaticClass().Interfaces(cube).size(), 3u);   // not kept for Square
  EXPECT_EQ(plat::Supports<IShape>(static_cast<plat::TObject*>(&cube))->Corners(), 4);
}

}  // namespace
