/*
 * Checks the managed object classes, their assign protocol, collection items and the shared
 * helpers, using small local classes that count their destructions or log their hooks. The hooks
 * append to g_trace, and the tests that compare it clear it just before the action they examine.
 * The destruction counter in TCountedObject is a static as well, so tests that read it zero it
 * first. Objects held by MakeOwned go with their holder, while those from plat::New are freed by
 * hand, by their last reference or through an owner.
 */
#include "core/object_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/engine.h"
#include "core/error_registry.h"
#include "core/worker.h"

namespace {

std::vector<std::string> g_trace;

// Counting modes

class TCountedObject : public TXManagedObject {
  PLAT_CLASS(TCountedObject, TXManagedObject)

 public:
  ~TCountedObject() override { ++freed; }
  void DoCreate() override {
    // A reference taken and dropped while the object is being made.
    plat::IRef<IXThreadable> self(this);
  }
  // Shared with derived classes, so destroying a TFailing below is counted here too.
  static inline int freed = 0;
};

TEST(ManagedObject, NotCountedObjectsAnswerMinusOneAndAreNeverFreedByReferences) {
  TCountedObject::freed = 0;
  // Without a mode argument the object is not counted, which the next line pins down.
  auto* obj = plat::New<TCountedObject>();
  EXPECT_EQ(obj->RefCountMode(), core::rcNotCounted);
  EXPECT_EQ(obj->_AddRef(), -1);
  EXPECT_EQ(obj->_Release(), -1);
  // A second release with no matching _AddRef: in this mode an unbalanced pair must do no harm.
  EXPECT_EQ(obj->_Release(), -1);
  { plat::IRef<IXThreadable> r(obj); }
  EXPECT_EQ(TCountedObject::freed, 0);
  // References do not end this object's life, so the test has to free it or it would leak.
  obj->Free();
  EXPECT_EQ(TCountedObject::freed, 1);
}

TEST(ManagedObject, CountedObjectsGoWithTheirLastReference) {
  for (uint8_t mode : {core::rcCounted, core::rcInterlocked}) {
    TCountedObject::freed = 0;
    auto* obj = plat::New<TCountedObject>(mode);  // the drop inside DoCreate did not free it
    EXPECT_EQ(TCountedObject::freed, 0);
    // No reference is left over from creation. If one were, the block below would go 1, 2, 3 and
    // back to 1, and the object would outlive it.
    EXPECT_EQ(obj->RefCount(), 0);
    EXPECT_EQ(obj->State(), core::osAlive);
    {
      plat::IRef<IXThreadable> a(obj);
      // The copy takes a reference of its own, 0 to 1 to 2. Leaving the block drops both, 2 to 1
      // to 0, and the object must be destroyed exactly once.
      plat::IRef<IXThreadable> b = a;
      EXPECT_EQ(obj->RefCount(), 2);
    }
    // The cast prints the mode as a number; a uint8_t would be streamed as a character.
    EXPECT_EQ(TCountedObject::freed, 1) << int(mode);
  }
}

TEST(ManagedObject, FreeingACountedObjectThatIsStillReferencedRaises) {
  auto* obj = plat::New<TCountedObject>(core::rcCounted);
  // A bare reference with no IRef behind it, so the count stands at 1 when Free is called.
  obj->_AddRef();
  try {
    obj->Free();
    // Reached only when Free does not raise; FAIL then returns from the test at once.
    FAIL();
  } catch (const plat::EInvalidOperation& e) {
    EXPECT_STREQ(e.what(), "Interface Destruction Error");
  }
  // The refused Free must have left object and count intact: this release brings 1 down to 0.
  EXPECT_EQ(obj->_Release(), 0);  // frees it
}

// The clean-up after a failed creation does not ask for the count: the
// initial reference may still be there.
TEST(ManagedObject, ACountedObjectWhoseCreationFailsIsFreed) {
  struct TFailing : TCountedObject {
    // The flag places the throw before or after the inherited AfterConstruction, so the clean-up
    // is tried in both states of the count.
    explicit TFailing(bool after_inherited) : after_inherited_(after_inherited) {}
    void AfterConstruction() override {
      if (after_inherited_) TCountedObject::AfterConstruction();
      throw plat::EInvalidOperation("no start");
    }
    bool after_inherited_;
  };
  for (bool after_inherited : {false, true}) {
    TCountedObject::freed = 0;
    try {
      // TFailing needs a constructor argument, so it is made with plain new and handed to Finish.
      // The exception must come out of Finish with the object already deleted.
      plat::Finish(new TFailing(after_inherited));
      FAIL();
    } catch (const plat::EInvalidOperation& e) {
      EXPECT_STREQ(e.what(), "no start");
    }
    // Exactly one destruction: 0 would be a leak and 2 a double delete.
    EXPECT_EQ(TCountedObject::freed, 1) << after_inherited;
  }
}

TEST(ManagedObject, AnOwnedCountedObjectStillReferencedIsRecordedAndKept) {
  // The registry has to be started before the owner goes out of scope, since that is where the
  // error to be recorded arises.
  XCore::Errors::Startup();
  TCountedObject::freed = 0;
  // Declared outside the block so that it outlives the owner and still holds the object when the
  // owner tries to free it.
  plat::IRef<IXThreadable> ref;
  {
    auto owned = plat::MakeOwned<TCountedObject>(core::rcCounted);
    ref = owned.get();
  }
  // An exception leaving a destructor would normally end the program, so the failure is looked for
  // in the registry instead of being caught.
  EXPECT_EQ(XCore::Errors::GetErrorData().ToText(), "3 0 Interface Destruction Error");
  EXPECT_EQ(TCountedObject::freed, 0);
  ref = nullptr;
  EXPECT_EQ(TCountedObject::freed, 1);
  // The registry and the free-error handler are process-wide; both are put back so that later
  // tests do not inherit them.
  XCore::Errors::ResetForTesting();
  plat::SetFreeErrorHandler(nullptr);
}

TEST(ManagedObject, AnswersItsInterfacesById) {
  auto obj = plat::MakeOwned<TCountedObject>();
  void* p = nullptr;
  EXPECT_EQ(obj->QueryInterface(IXThreadable::IID, &p), plat::S_OK);
  // With several bases an interface may sit at another address than the object, so the expected
  // pointer is built with a cast to that very interface.
  EXPECT_EQ(p, static_cast<IXThreadable*>(obj.get()));
  // A refused query must also overwrite the output with null; p still held the previous answer.
  EXPECT_EQ(obj->QueryInterface(IXNameable::IID, &p), plat::E_NOINTERFACE);
  EXPECT_EQ(p, nullptr);
  IXThreadable* t = nullptr;
  EXPECT_TRUE(XCore::Types::ObjectSupports(obj.get(), t));
  // A non-null marker that is never dereferenced. It tells an output left alone from one set to
  // null, and ObjectSupports, unlike QueryInterface, is expected to leave it alone.
  IXNameable* n = reinterpret_cast<IXNameable*>(0x1);
  EXPECT_FALSE(XCore::Types::ObjectSupports(obj.get(), n));
  EXPECT_FALSE(XCore::Types::ObjectSupports<IXNameable>(nullptr, n));
  EXPECT_EQ(n, reinterpret_cast<IXNameable*>(0x1));  // left unset
}

// Interfaces by id

// What engines ask a gear for when they look it up by name.
class IXGearData : public virtual plat::IInterface {
  PLAT_INTERFACE(IXGearData, "{5C54418D-6C9B-46BF-AC70-82ECE7AB4E4C}")

 public:
  virtual int Value() = 0;
};

class TDataGear : public TXGear, public virtual IXGearData {
  PLAT_CLASS(TDataGear, TXGear)

 public:
  using TXGear::TXGear;
  int Value() override { return 42; }
};

// Answers what a contained worker answers, as forms and frames delegate.
class TDelegating : public TXManagedObject {
  PLAT_CLASS(TDelegating, TXManagedObject)

 public:
  // Its own interfaces win, and only ids it does not know go on to the worker. IXThreadable is
  // offered by both, so the outer object answers it, while IXWorker comes from the inner one.
  int32_t QueryInterface(const plat::TGUID& iid, void** out) override {
    if (TXManagedObject::QueryInterface(iid, out) == plat::S_OK) return plat::S_OK;
    return worker->QueryInterface(iid, out);
  }
  // Pointers answered for the worker's interfaces point into this member and are valid only as
  // long as the outer object lives.
  plat::Owned<TXWorker> worker = plat::MakeOwned<TXWorker>();
};

TEST(Interfaces, EveryInterfaceWithAnIdIsFoundByIt) {
  auto worker = plat::MakeOwned<TXWorker>();
  auto engine = plat::MakeOwned<TXEngine>();
  auto delegating = plat::MakeOwned<TDelegating>();
  auto* progress = worker->GetProgress().Get();
  // The addresses are compared as void pointers, so a pointer to the wrong subobject fails too. A
  // null want means that the interface must be refused.
  struct Case {
    plat::IInterface* obj;
    plat::TGUID iid;
    void* want;
  };
  const Case cases[] = {
      {worker.get(), IXWorker::IID, static_cast<IXWorker*>(worker.get())},
      {worker.get(), IXObservable::IID, static_cast<IXObservable*>(worker.get())},
      {worker.get(), IXThreadable::IID, static_cast<IXThreadable*>(worker.get())},
      {worker.get(), IXEngine::IID, nullptr},
      {progress, IXProgress::IID, static_cast<IXProgress*>(progress)},
      {engine.get(), IXEngine::IID, static_cast<IXEngine*>(engine.get())},
      {engine.get(), IXGearable::IID, static_cast<IXGearable*>(engine.get())},
      {delegating.get(), IXThreadable::IID, static_cast<IXThreadable*>(delegating.get())},
      {delegating.get(), IXWorker::IID, static_cast<IXWorker*>(delegating->worker.get())},
  };
  for (const auto& c : cases) {
    // The marker shows whether the query writes its output: in the row that expects null, an
    // untouched p would still be 0x1.
    void* p = reinterpret_cast<void*>(0x1);
    c.obj->QueryInterface(c.iid, &p);
    EXPECT_EQ(p, c.want) << plat::ObjectOf(c.obj)->ClassName();
  }
  // The search may start from a plain TObject pointer and must still reach the contained worker
  // through the override.
  EXPECT_EQ(plat::Supports<IXWorker>(static_cast<plat::TObject*>(delegating.get())),
            static_cast<IXWorker*>(delegating->worker.get()));
}

TEST(Interfaces, EnginesFindAGearByTheInterfaceItOffers) {
  auto engine = plat::MakeOwned<TXEngine>();
  auto* data = engine->AddGear(plat::New<TDataGear>(engine.get(), "Data"));
  engine->AddGear(plat::New<TXGear>(engine.get(), "View"));
  // Typed as IInterface, but it carries the address of the IXGearData part. IXGearData derives
  // virtually from IInterface, and C++ forbids a static_cast down from a virtual base, hence the
  // way through void below.
  plat::IInterface* found = nullptr;
  ASSERT_TRUE(engine->FindGearInterface("Data", found));
  // The query's answer, the interface itself.
  EXPECT_EQ(static_cast<IXGearData*>(static_cast<void*>(found))->Value(), 42);
  EXPECT_EQ(static_cast<void*>(found), static_cast<void*>(static_cast<IXGearData*>(data)));
  // The View gear exists but lacks the interface. The answer is false and found is reset, though
  // it held the Data pointer from the call before.
  EXPECT_FALSE(engine->FindGearInterface("View", found));
  EXPECT_EQ(found, nullptr);
}

// Creation order

class TTraced : public TXInitializableObject {
  PLAT_CLASS(TTraced, TXInitializableObject)

 public:
  // ClassName gives the run-time class, so an object of the child class logs TTracedChild from
  // this inherited hook.
  void DoCreate() override { g_trace.push_back("DoCreate " + ClassName()); }
  void Initialize() override { g_trace.push_back("Initialize"); }
};

class TTracedChild : public TTraced {
  PLAT_CLASS(TTracedChild, TTraced)
};

TEST(Object, RegisteredClassesAreCreatedByNameWithTheirHooksInOrder) {
  // The lookup by name depends on this registration, which is taken back at the end so that other
  // tests do not see the class.
  plat::RegisterClass(TTracedChild::StaticClass());
  g_trace.clear();
  // The lower-case spelling checks that names are matched without regard to case.
  const plat::TClass* cls = XCore::Factory::FindClassSafe("ttracedchild");
  ASSERT_NE(cls, nullptr);
  auto obj = XCore::Factory::CreateObjectOfClass(cls);
  ASSERT_TRUE(obj);
  EXPECT_TRUE(obj->Is<TTracedChild>());
  EXPECT_EQ(g_trace, (std::vector<std::string>{"DoCreate TTracedChild", "Initialize"}));
  EXPECT_EQ(XCore::Factory::FindClassSafe("TNowhere"), nullptr);
  // A null class gives an empty holder and no exception, so an unchecked lookup result can be
  // passed straight in.
  EXPECT_FALSE(XCore::Factory::CreateObjectOfClass(nullptr));
  plat::UnregisterClass(TTracedChild::StaticClass());
}

class TFailing : public TXPersistent {
  PLAT_CLASS(TFailing, TXPersistent)

 public:
  void DoCreate() override { throw plat::EConvertError("no"); }
};

TEST(Factory, AClassWhoseCreationHookRaisesGivesNone) {
  // The class is passed directly and needs no registration. The EConvertError from the hook must
  // turn into an empty holder and not reach the caller.
  EXPECT_FALSE(XCore::Factory::CreateObjectOfClass(&TFailing::StaticClass()));
}

class TTracedPersistent : public TXPersistent {
  PLAT_CLASS(TTracedPersistent, TXPersistent)

 public:
  void DoCreate() override { g_trace.push_back("DoCreate " + std::to_string(Flags())); }
  void DoClear() override { g_trace.push_back("DoClear"); }
  void BeforeDestruction() override {
    // The inherited call comes first, so the flags logged next are those it leaves behind: 2,
    // against the 1 logged inside DoCreate.
    TXPersistent::BeforeDestruction();
    g_trace.push_back("Before " + std::to_string(Flags()));
  }
};

TEST(Persistent, CreationRunsDoCreateThenClearAndTracksTheState) {
  g_trace.clear();
  auto* p = plat::New<TTracedPersistent>();
  EXPECT_EQ(p->Flags(), core::osAlive);
  p->Free();
  // The first two entries come from creation, DoClear included; Free adds just the last one.
  EXPECT_EQ(g_trace, (std::vector<std::string>{"DoCreate 1", "DoClear", "Before 2"}));
}

// Assign protocol

class TBare : public TXPersistent {
  PLAT_CLASS(TBare, TXPersistent)
};

// Derives from the platform's TPersistent and not from TXPersistent, so it stands for a source
// that knows nothing of this protocol.
class TStranger : public plat::TPersistent {
  PLAT_CLASS(TStranger, plat::TPersistent)
};

class TValue : public TXNamedPersistent {
  PLAT_CLASS(TValue, TXNamedPersistent)

 public:
  int value = 0;
  uint8_t seen_flags = 0;
  bool AssignFrom(plat::TPersistent* source) override {
    // Recorded during the call because the flags are cleared again before Assign returns.
    seen_flags = Flags();
    // A source of another class leaves value alone, and the inherited call still gets its chance
    // to copy the name.
    if (auto* v = dynamic_cast<TValue*>(source)) value = v->value;
    return TXNamedPersistent::AssignFrom(source);
  }
};

// Knows how to put itself into a TValue (the source side of the protocol).
class TSeed : public TXPersistent {
  PLAT_CLASS(TSeed, TXPersistent)

 public:
  void AssignTo(plat::TPersistent* dest) override {
    // Fills any TValue, derived classes included. Other targets go to the inherited version, which
    // raises the conversion error.
    if (auto* v = dynamic_cast<TValue*>(dest))
      v->value = 99;
    else
      TXPersistent::AssignTo(dest);
  }
};

// Does the same as TSeed but is a managed object, so it can be handed over as an IXThreadable
// pointer.
class TManagedSeed : public TXManagedPersistent {
  PLAT_CLASS(TManagedSeed, TXManagedPersistent)

 public:
  void AssignTo(plat::TPersistent* dest) override {
    if (auto* v = dynamic_cast<TValue*>(dest))
      v->value = 99;
    else
      TXManagedPersistent::AssignTo(dest);
  }
};

// Takes nothing itself: only sources that know it can fill it.
class TClosed : public TValue {
  PLAT_CLASS(TClosed, TValue)

 public:
  // Refusing both routes means that a value of 99 can only have come from the source's AssignTo.
  bool AssignFrom(plat::TPersistent*) override { return false; }
  bool AssignFromInterface(plat::IInterface*) override { return false; }
};

class TPicky : public TXPersistent {
  PLAT_CLASS(TPicky, TXPersistent)

 public:
  // The pointer turns into a bool: true for a TPicky, false for another class and for null.
  bool AssignFrom(plat::TPersistent* source) override { return dynamic_cast<TPicky*>(source); }
  int value = 0;
};

TEST(Assign, ABarePersistentAcceptsAnySourceAndCopiesNothing) {
  auto a = plat::MakeOwned<TBare>();
  auto s = plat::MakeOwned<TStranger>();
  EXPECT_NO_THROW(a->Assign(s.get()));
  EXPECT_NO_THROW(a->Assign(nullptr));
  EXPECT_EQ(a->Flags(), 0);
}

TEST(Assign, FallsBackToTheSourcesAssignTo) {
  auto picky = plat::MakeOwned<TPicky>();
  auto seed = plat::MakeOwned<TSeed>();
  try {
    // The path is TPicky::AssignFrom, which answers false, then TSeed::AssignTo, whose cast to
    // TValue fails, then the inherited AssignTo, which raises.
    picky->Assign(seed.get());  // the seed cannot fill a TPicky either
    FAIL();
  } catch (const plat::EConvertError& e) {
    EXPECT_STREQ(e.what(), "Cannot assign a TSeed to a TPicky");
  }
  EXPECT_EQ(picky->Flags(), 0);  // flags cleared on the way out
}

TEST(Assign, KeepNameCopiesTheDataButNotTheNameOnce) {
  auto a = plat::MakeOwned<TValue>();
  auto b = plat::MakeOwned<TValue>();
  a->SetName("Target");
  b->SetName("Source");
  b->value = 5;
  a->AssignKeepName(b.get());
  EXPECT_EQ(a->Name(), "Target");
  EXPECT_EQ(a->value, 5);
  EXPECT_EQ(a->seen_flags, core::pfKeepName);  // keep name suppresses "assigning"
  // The same pair again without keeping the name. Now it is copied, so the earlier request did not
  // outlast its own call.
  a->Assign(b.get());
  EXPECT_EQ(a->Name(), "Source");
  EXPECT_EQ(a->seen_flags, core::pfAssigning);
  EXPECT_EQ(a->Flags(), 0);
}

TEST(Assign, ThroughInterfacesCopiesTheNameOrFallsBackToTheObject) {
  auto a = plat::MakeOwned<TValue>();
  auto b = plat::MakeOwned<TValue>();
  b->SetName("Other");
  b->value = 3;
  // Passing the IXNameable pointer selects the interface route, where TValue's own AssignFrom, the
  // place that copies value, is not reached.
  a->AssignInterface(static_cast<IXNameable*>(b.get()));
  EXPECT_EQ(a->Name(), "Other");
  EXPECT_EQ(a->value, 0);  // the interface route copied the name only

  auto c = plat::MakeOwned<TValue>();
  c->SetName("Kept");
  c->AssignInterfaceKeepName(static_cast<IXThreadable*>(b.get()));
  EXPECT_EQ(c->Name(), "Kept");
  EXPECT_EQ(c->value, 0);

  // Not nameable, but persistent: assigned as an object.
  auto seed = plat::MakeOwned<TManagedSeed>();
  auto closed = plat::MakeOwned<TClosed>();
  // TClosed refuses the interface, so the object behind it is tried as a source and its AssignTo
  // sets 99.
  closed->AssignInterface(static_cast<IXThreadable*>(seed.get()));
  EXPECT_EQ(closed->value, 99);
}

TEST(Assign, ASourceThatKnowsTheTargetFillsIt) {
  auto seed = plat::MakeOwned<TSeed>();
  auto closed = plat::MakeOwned<TClosed>();
  closed->Assign(seed.get());
  EXPECT_EQ(closed->value, 99);
}

class TPickyComponent : public TXComponent {
  PLAT_CLASS(TPickyComponent, TXComponent)

 public:
  bool AssignFrom(plat::TPersistent* source) override {
    return dynamic_cast<TPickyComponent*>(source);
  }
};

TEST(Assign, AComponentFromASourceThatCannotAssignRaises) {
  auto c = plat::MakeOwned<TPickyComponent>(nullptr);
  auto s = plat::MakeOwned<TStranger>();
  // Both sides fail here: AssignFrom refuses a source that is not a TPickyComponent, and TStranger
  // has no AssignTo of its own.
  EXPECT_THROW(c->Assign(s.get()), plat::EConvertError);
  auto other = plat::MakeOwned<TPickyComponent>(nullptr);
  EXPECT_NO_THROW(c->Assign(other.get()));
  auto bare = plat::MakeOwned<TXComponent>(nullptr);
  EXPECT_NO_THROW(bare->Assign(s.get()));  // the root accepts any source
}

// Collection items

class TItem : public TXManagedCollectionItem {
  PLAT_CLASS(TItem, TXManagedCollectionItem)

 public:
  // Index is meaningful only once the item is in its collection, so the logged 0 shows that
  // joining comes before the hook.
  void DoCreate() override { g_trace.push_back("DoCreate in " + std::to_string(Index())); }
  void SetStored(bool stored) override {
    g_trace.push_back(stored ? "Stored" : "Unstored");
    TXManagedCollectionItem::SetStored(stored);
  }
  void DoClear() override {
    g_trace.push_back("DoClear");
    TXManagedCollectionItem::DoClear();
  }
  int32_t Size = 0;
  static void DescribeProperties(plat::TPropTable& t) { t.Integer("Size", &TItem::Size); }
};

TEST(CollectionItem, CreationJoinsTheCollectionThenRunsTheHooksInOrder) {
  plat::TCollection items(TItem::StaticClass());
  // Cleared after the collection is built, so that the trace holds nothing but what Add causes.
  g_trace.clear();
  auto* item = static_cast<TItem*>(items.Add());
  EXPECT_EQ(g_trace, (std::vector<std::string>{"DoCreate in 0", "Stored", "DoClear"}));
  EXPECT_EQ(item->Flags(), 0);
  EXPECT_EQ(item->_AddRef(), -1);
  EXPECT_EQ(item->_Release(), -1);
}

TEST(CollectionItem, TheStoredFlagIsThePropertiesStoredCondition) {
  plat::TCollection items(TItem::StaticClass());
  auto* item = static_cast<TItem*>(items.Add());
  // The property record comes from the class's description, so IsStored is given the item whose
  // flag it should ask.
  const plat::TPropInfo* size = plat::FindProp(*item, "Size");
  ASSERT_NE(size, nullptr);
  EXPECT_TRUE(size->IsStored(*item));
  item->SetStored(false);
  EXPECT_FALSE(size->IsStored(*item));
}

TEST(CollectionItem, AssignCopiesTheDisplayNameUnlessKeepingIt) {
  plat::TCollection items(TItem::StaticClass());
  auto* a = static_cast<TItem*>(items.Add());
  auto* b = static_cast<TItem*>(items.Add());
  a->SetDisplayName("alpha");
  b->SetDisplayName("beta");
  b->AssignKeepName(a);
  EXPECT_EQ(b->GetName(), "beta");
  b->Assign(a);
  EXPECT_EQ(b->GetName(), "alpha");
  // A source that is not a collection item can still give its name.
  auto named = plat::MakeOwned<TValue>();
  named->SetName("gamma");
  b->Assign(named.get());
  EXPECT_EQ(b->DisplayName(), "gamma");
}

// Shared types and helpers

TEST(Types, GetUInt12UnpacksTheFat12Pair) {
  const uint8_t bytes[3] = {0x12, 0x34, 0x56};
  // The first value is the byte 0x12 with the low half of 0x34 on top, 0x412. The second is the
  // high half of 0x34 at the bottom with 0x56 above it, 0x563.
  EXPECT_EQ(XCore::Types::GetUInt12(bytes, false), 0x412);
  EXPECT_EQ(XCore::Types::GetUInt12(bytes, true), 0x563);
}

TEST(Types, BitHelpersIgnoreBitsPast31) {
  using namespace XCore::Types;
  struct Case {
    uint32_t value, bit;
    bool flag;
    uint32_t want;
  };
  // Clearing bit 3 takes 8 from 0xFF and leaves 0xF7. Bits 32 and 100 must leave the 5 unchanged;
  // in C++ a 32-bit shift that far is undefined.
  const Case cases[] = {
      {0, 0, true, 1},  {0, 31, true, 0x80000000u}, {0xFF, 3, false, 0xF7},
      {5, 32, true, 5}, {5, 100, false, 5},
  };
  for (const auto& c : cases) EXPECT_EQ(SetBit(c.value, c.bit, c.flag), c.want);
  const uint32_t bits[] = {1, 40, 4};
  // Bits 1 and 4 give 2 + 16 = 0x12 and bit 40 is ignored. Clearing the same bits from 0xFF leaves
  // 0xED.
  EXPECT_EQ(SetBits(0, bits, true), 0x12u);
  EXPECT_EQ(SetBits(0xFF, bits, false), 0xEDu);
  // The answer is 0 or 1, not the masked value 0x80000000.
  EXPECT_EQ(GetBit(0x80000000u, 31), 1u);
  EXPECT_EQ(GetBit(0xFFFFFFFFu, 32), 0u);
  EXPECT_EQ(GetBit(2, 0), 0u);
}

TEST(Types, ByteArrays) {
  using namespace XCore::Types;
  // The explicit length is needed because a string built from the bare literal would stop at the
  // zero byte.
  EXPECT_EQ(RawBytesOf(std::string("a\0b", 3)), (std::vector<uint8_t>{'a', 0, 'b'}));
  EXPECT_TRUE(RawBytesOf("").empty());
  TXByteArrays arrays;
  const uint8_t one[] = {1, 2};
  AppendByteArray(one, arrays);
  // An empty array is kept as an entry of its own, so positions in the list still match the calls.
  AppendByteArray({}, arrays);
  EXPECT_EQ(arrays, (TXByteArrays{{1, 2}, {}}));
}

TEST(Types, UpdateCounterIsIdleExactlyOutsideUpdates) {
  TXUpdateCounter c;
  EXPECT_TRUE(c.IsIdle());
  c.BeginUpdate();
  c.BeginUpdate();
  // Two begins and one end leave the count at 1, which is not idle yet.
  c.EndUpdate();
  EXPECT_FALSE(c.IsIdle());
  c.EndUpdate();
  EXPECT_TRUE(c.IsIdle());
  EXPECT_EQ(c.Count, 0);
}

// Two methods of the same shape, so that procedures can differ in code while sharing the object.
struct ModelListener {
  int calls = 0;
  void Hear() { ++calls; }
  void Other() {}
};
int g_plain_calls = 0;
void Plain() { ++g_plain_calls; }

TEST(Types, AnyProcedureIsFoundByCodeAndObject) {
  g_plain_calls = 0;
  ModelListener a, b;
  const TXAnyProcedure pa = TXAnyProcedure::Of<&ModelListener::Hear>(&a);
  const TXAnyProcedure pb = TXAnyProcedure::Of<&ModelListener::Hear>(&b);
  const TXAnyProcedure pa2 = TXAnyProcedure::Of<&ModelListener::Hear>(&a);
  const TXAnyProcedure other = TXAnyProcedure::Of<&ModelListener::Other>(&a);
  TXAnyProcedureComparer cmp;
  EXPECT_EQ(cmp(pa, pa2), 0);
  EXPECT_NE(cmp(pa, pb), 0);
  EXPECT_NE(cmp(pa, other), 0);
  // Swapping the operands must flip the sign, as an ordered container or a binary search needs.
  EXPECT_EQ(cmp(pa, pb), -cmp(pb, pa));
  pa.Invoke();
  EXPECT_EQ(a.calls, 1);
  TXAnyProcedure plain(&Plain);
  EXPECT_EQ(plain.Data(), nullptr);
  plain.Invoke();
  EXPECT_EQ(g_plain_calls, 1);
}

class TPanel : public TXComponent {
  PLAT_CLASS(TPanel, TXComponent)

 public:
  bool Flag = false;
  static void DescribeProperties(plat::TPropTable& t) { t.Boolean("Flag", &TPanel::Flag); }
};

TEST(Types, MakeUniqueComponentNameTakesTheFirstFreeNumber) {
  auto owner = plat::MakeOwned<TPanel>(nullptr);
  // The owner frees its children, so they are made with New and not held here.
  plat::New<TPanel>(owner.get())->SetName("Panel");
  plat::New<TPanel>(owner.get())->SetName("Panel1");
  auto* fresh = plat::New<TPanel>(owner.get());
  // Panel and Panel1 are taken by siblings, so 2 is the first free number. Label is free and stays
  // without one.
  EXPECT_EQ(XCore::Types::MakeUniqueComponentName(*fresh, "Panel"), "Panel2");
  EXPECT_EQ(XCore::Types::MakeUniqueComponentName(*fresh, "Label"), "Label");
  // Without an owner there are no siblings to clash with, so the base name comes back as it is.
  auto loose = plat::MakeOwned<TPanel>(nullptr);
  EXPECT_EQ(XCore::Types::MakeUniqueComponentName(*loose, "Panel"), "Panel");
}

TEST(Types, PublishedPropertiesByNameAsText) {
  using namespace XCore::Types;
  auto p = plat::MakeOwned<TPanel>(nullptr);
  // The outputs start with values that a failed read must replace: text becomes empty and flag
  // false.
  std::string text = "junk";
  bool flag = true;
  EXPECT_TRUE(SetPublishedPropText(p.get(), "flag", "True"));
  EXPECT_TRUE(GetPublishedPropText(p.get(), "Flag", text));
  EXPECT_EQ(text, "True");
  EXPECT_TRUE(GetPublishedPropBool(p.get(), "Flag", flag));
  EXPECT_TRUE(flag);
  EXPECT_FALSE(GetPublishedPropText(p.get(), "Missing", text));
  EXPECT_EQ(text, "");
  EXPECT_FALSE(GetPublishedPropBool(p.get(), "Missing", flag));
  EXPECT_FALSE(flag);
  // The property exists but the text is no boolean, which is answered with false, just like a
  // missing property or a null component.
  EXPECT_FALSE(SetPublishedPropText(p.get(), "Flag", "perhaps"));
  EXPECT_FALSE(SetPublishedPropText(p.get(), "Missing", "1"));
  EXPECT_FALSE(SetPublishedPropText(nullptr, "Flag", "1"));
}

}  // namespace
