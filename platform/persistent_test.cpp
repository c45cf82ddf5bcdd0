/*
 * Tests the object model through small classes of its own: collections that make and track their
 * items, assignment between persistent objects, and components that own, name and notify one
 * another. The test classes override hooks and write what they see to a shared trace or to
 * counters, which the tests then compare. A test that reads the trace clears it first, since any
 * part freed in an earlier test has written to it too.
 */
#include "platform/persistent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> g_persistent_trace;

class TNote : public plat::TCollectionItem {
  PLAT_CLASS(TNote, plat::TCollectionItem)

 public:
  // ClassName() gives the object's actual class, so a TLoudNote logs under its own name through
  // this inherited hook.
  void Construct() override {
    plat::TCollectionItem::Construct();
    // The hook sees the finished item, already in its collection.
    g_persistent_trace.push_back(ClassName() + " in " + std::to_string(Index()));
  }
  std::string GetDisplayName() const override { return text; }
  // Copies the text from a TNote or a descendant. Any other source, null included, fails the cast
  // and goes to the base class.
  void Assign(plat::TPersistent* source) override {
    if (auto* n = dynamic_cast<TNote*>(source))
      text = n->text;
    else
      plat::TCollectionItem::Assign(source);
  }
  std::string text;
};

class TLoudNote : public TNote {
  PLAT_CLASS(TLoudNote, TNote)
};

class TNotes : public plat::TCollection {
  PLAT_CLASS(TNotes, plat::TCollection)

 public:
  TNotes() : plat::TCollection(TNote::StaticClass()) {}
  // Takes the item class from the caller, so that a test can have Add() make a descendant of
  // TNote.
  explicit TNotes(const plat::TClass& cls) : plat::TCollection(cls) {}
  int updates = 0;

 protected:
  // Counts the announcements of a change, whichever item they concern.
  void Update(plat::TCollectionItem*) override { ++updates; }
};

TEST(Collection, ItemsAreMadeThroughTheItemClassWithTheirHooks) {
  g_persistent_trace.clear();
  auto notes = plat::MakeOwned<TNotes>(TLoudNote::StaticClass());
  notes->Add();
  notes->Add();
  // Comparing the whole trace also proves that the hook ran once for each item, in the order they
  // were added.
  EXPECT_EQ(g_persistent_trace, (std::vector<std::string>{"TLoudNote in 0", "TLoudNote in 1"}));
  EXPECT_TRUE(notes->Items(1)->Is<TLoudNote>());
  EXPECT_EQ(notes->Items(1)->Collection(), notes.get());
}

TEST(Collection, InsertDeleteAndIndexesKeepTheOrder) {
  auto notes = plat::MakeOwned<TNotes>();
  for (const char* t : {"a", "b", "c"}) static_cast<TNote*>(notes->Add())->text = t;
  // Inserting at 1 pushes the old item 1 and those after it up: "abc" becomes "axbc".
  static_cast<TNote*>(notes->Insert(1))->text = "x";
  auto texts = [&] {
    std::string s;
    for (int i = 0; i < notes->Count(); ++i) s += notes->Items(i)->DisplayName();
    return s;
  };
  EXPECT_EQ(texts(), "axbc");
  notes->Delete(0);
  EXPECT_EQ(texts(), "xbc");
  // Moves "c" from the end of "xbc" to the front; the others keep their relative order.
  notes->Items(2)->SetIndex(0);
  EXPECT_EQ(texts(), "cxb");
  notes->Items(0)->Free();  // an item freed directly leaves its collection
  EXPECT_EQ(texts(), "xb");
  // Two items are left, so 2 is the first index past the end.
  EXPECT_THROW(notes->Items(2), plat::EListError);
  EXPECT_THROW(notes->Delete(-1), plat::EListError);
}

TEST(Collection, IdsAreNeverReused) {
  auto notes = plat::MakeOwned<TNotes>();
  notes->Add();
  notes->Add();
  notes->Delete(1);
  // IDs 0 and 1 were given out. The new item takes index 1 again, but its ID is 2.
  EXPECT_EQ(notes->Add()->ID(), 2);
  EXPECT_EQ(notes->FindItemID(0), notes->Items(0));
  EXPECT_EQ(notes->FindItemID(1), nullptr);
}

TEST(Collection, ChangesInsideAnUpdateAreAnnouncedOnce) {
  auto notes = plat::MakeOwned<TNotes>();
  notes->BeginUpdate();
  notes->Add();
  notes->Add();
  notes->Delete(0);
  // Three changes have been made and none announced; EndUpdate() then announces them as one.
  EXPECT_EQ(notes->updates, 0);
  notes->EndUpdate();
  EXPECT_EQ(notes->updates, 1);
  notes->Add();
  EXPECT_EQ(notes->updates, 2);
}

TEST(Collection, AssignCopiesTheItems) {
  auto a = plat::MakeOwned<TNotes>();
  auto b = plat::MakeOwned<TNotes>();
  static_cast<TNote*>(a->Add())->text = "one";
  static_cast<TNote*>(a->Add())->text = "two";
  // The target starts with an item of its own: had Assign() appended instead of replacing, the
  // count would be 3.
  b->Add();
  b->Assign(a.get());
  ASSERT_EQ(b->Count(), 2);
  EXPECT_EQ(b->Items(1)->DisplayName(), "two");
}

// Has no Assign() of its own, so every source ends in the base class's error.
class TPlain : public plat::TPersistent {
  PLAT_CLASS(TPlain, plat::TPersistent)
};

TEST(Persistent, AssignFromASourceThatCannotRaisesTheConversionError) {
  auto a = plat::MakeOwned<TPlain>();
  auto b = plat::MakeOwned<TNotes>();
  try {
    a->Assign(b.get());
    FAIL();
  } catch (const plat::EConvertError& e) {
    EXPECT_STREQ(e.what(), "Cannot assign a TNotes to a TPlain");
  }
  try {
    // A null source raises the same error, with "nil" in place of the class name.
    a->Assign(nullptr);
    FAIL();
  } catch (const plat::EConvertError& e) {
    EXPECT_STREQ(e.what(), "Cannot assign a nil to a TPlain");
  }
}

// Components

class TPart : public plat::TComponent {
  PLAT_CLASS(TPart, plat::TComponent)

 public:
  // The name can still be read here, because the base class that holds it is destroyed after this
  // body.
  ~TPart() override { g_persistent_trace.push_back("freed " + Name()); }
  // Records who was told of whose removal, and forgets the buddy if it is the one going. The call
  // is then passed on to the base class.
  void Notification(plat::TComponent* c, plat::TOperation op) override {
    if (op == plat::TOperation::opRemove) {
      g_persistent_trace.push_back(Name() + " told " + c->Name());
      if (c == buddy) buddy = nullptr;
    }
    plat::TComponent::Notification(c, op);
  }
  plat::TComponent* buddy = nullptr;
};

// With a null owner the caller must free the part; otherwise its owner does.
TPart* MakePart(plat::TComponent* owner, const std::string& name) {
  auto* p = plat::New<TPart>(owner);
  p->SetName(name);
  return p;
}

TEST(Component, TheOwnerFreesItsComponents) {
  g_persistent_trace.clear();
  auto* form = MakePart(nullptr, "Form");
  MakePart(form, "A");
  auto* b = MakePart(form, "B");
  MakePart(b, "C");
  // C belongs to B, so the form counts only A and B.
  EXPECT_EQ(form->ComponentCount(), 2);
  // Lookup ignores case: "b" finds "B".
  EXPECT_EQ(form->FindComponent("b"), b);
  EXPECT_EQ(b->ComponentIndex(), 1);
  form->Free();
  // Only the form was freed by hand; C goes by way of B. The order of the frees is not checked.
  for (const char* n : {"A", "B", "C", "Form"})
    EXPECT_NE(
        std::find(g_persistent_trace.begin(), g_persistent_trace.end(), std::string("freed ") + n),
        g_persistent_trace.end())
        << n;
}

TEST(Component, FreeNotificationsReachThoseThatAsked) {
  g_persistent_trace.clear();
  auto* a = MakePart(nullptr, "A");
  auto* b = MakePart(nullptr, "B");
  auto* c = MakePart(nullptr, "C");
  b->buddy = a;
  a->FreeNotification(b);
  a->Free();
  EXPECT_EQ(b->buddy, nullptr);
  EXPECT_EQ(std::count(g_persistent_trace.begin(), g_persistent_trace.end(), "B told A"), 1);
  // C never asked, and shares no owner with A, so it hears nothing.
  EXPECT_EQ(std::count(g_persistent_trace.begin(), g_persistent_trace.end(), "C told A"), 0);
  // Asked, then withdrawn: no word.
  c->FreeNotification(b);
  c->RemoveFreeNotification(b);
  b->buddy = c;
  c->Free();
  // An unchanged buddy shows that no removal notice reached B.
  EXPECT_EQ(b->buddy, c);
  b->Free();
}

TEST(Component, SiblingsLearnThroughTheirOwner) {
  g_persistent_trace.clear();
  auto* form = MakePart(nullptr, "Form");
  auto* a = MakePart(form, "A");
  auto* b = MakePart(form, "B");
  // No FreeNotification() here: the common owner alone has to carry the news.
  b->buddy = a;
  a->Free();
  EXPECT_EQ(b->buddy, nullptr);
  EXPECT_EQ(form->ComponentCount(), 1);
  form->Free();
}

// A form keeps typed references to its controls and drops one when told of
// its removal: it must be told once, while the control is still a control.
class TControlPart : public TPart {
  PLAT_CLASS(TControlPart, TPart)
};

class TFormPart : public plat::TComponent {
  PLAT_CLASS(TFormPart, plat::TComponent)

 public:
  void Notification(plat::TComponent* c, plat::TOperation op) override {
    if (op == plat::TOperation::opRemove) {
      ++told;
      // The cast depends on the moment of the call. Once the destructors have run down to
      // TComponent, the object is no longer a TControlPart, the cast gives null, and a set
      // reference would not be cleared.
      if (dynamic_cast<TControlPart*>(c) == control) control = nullptr;
    }
    plat::TComponent::Notification(c, op);
  }
  TControlPart* control = nullptr;
  int told = 0;
};

TEST(Component, ListenersAreToldOnceWhileTheComponentIsWhole) {
  enum Link { kOwned, kAsked, kOwnedAndAsked };
  struct Case {
    Link link;
    bool with_free;
  };
  const Case cases[] = {
      {kOwned, true},         {kAsked, true},
      {kOwnedAndAsked, true}, {kOwned, false},  // deleted without Free: told late, but told
      {kAsked, false},
  };
  for (const auto& c : cases) {
    auto form = plat::MakeOwned<TFormPart>(nullptr);
    // A control that only asked gets no owner, which leaves the request as its one link to the
    // form.
    auto* control = plat::New<TControlPart>(c.link == kAsked ? nullptr : form.get());
    // In the kOwnedAndAsked case the form can be reached by both links, yet must still be told
    // just once.
    if (c.link != kOwned) control->FreeNotification(form.get());
    form->control = control;
    if (c.with_free) {
      control->Free();
      EXPECT_EQ(form->control, nullptr) << c.link;
    } else {
      // Only the count is checked on this path, not whether the reference was cleared.
      delete control;
    }
    EXPECT_EQ(form->told, 1) << c.link << c.with_free;
    form->control = nullptr;
    EXPECT_EQ(form->ComponentCount(), 0);
  }
}

TEST(Component, NamesAreValidatedByTheOwner) {
  auto form = plat::MakeOwned<TPart>(nullptr);
  auto* a = MakePart(form.get(), "Panel");
  auto* b = MakePart(form.get(), "Panel1");
  try {
    // Differs from "Panel" only in case, which is enough to clash.
    b->SetName("pANEL");
    FAIL();
  } catch (const plat::EComponentError& e) {
    EXPECT_STREQ(e.what(), "A component named pANEL already exists");
  }
  // The refused rename left the old name in place.
  EXPECT_EQ(b->Name(), "Panel1");
  // A name may not begin with a digit.
  EXPECT_THROW(a->SetName("1x"), plat::EComponentError);
  a->SetName("PANEL");  // its own name in another case
  EXPECT_EQ(a->Name(), "PANEL");
  a->SetName("");
  EXPECT_EQ(form->FindComponent(""), nullptr);
  // A second unnamed component is fine.
  plat::New<TPart>(form.get());
  EXPECT_EQ(form->ComponentCount(), 3);
}

TEST(Component, ComponentsAreMadeThroughTheirClassObject) {
  auto form = plat::MakeOwned<TPart>(nullptr);
  plat::TComponent* c = plat::CreateComponent(TPart::StaticClass(), form.get());
  EXPECT_TRUE(c->Is<TPart>());
  EXPECT_EQ(c->Owner(), form.get());
  // TNotes is a collection and not a component, so its class object is refused.
  EXPECT_THROW(plat::CreateComponent(TNotes::StaticClass(), form.get()), plat::EComponentError);
}

TEST(ComponentList, DropsComponentsFreedElsewhere) {
  auto form = plat::MakeOwned<TPart>(nullptr);
  auto* a = MakePart(form.get(), "A");
  auto* b = MakePart(form.get(), "B");
  {
    // With false the list only refers to its components. It still drops A when A is freed
    // elsewhere.
    plat::TComponentList list(false);
    list.Add(a);
    list.Add(b);
    a->Free();
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Items(0), b);
  }
  EXPECT_EQ(form->ComponentCount(), 1);  // not owned: b survives the list
  // Made without an argument, the list owns its components: freeing it frees B, which also leaves
  // the form.
  auto* owned = new plat::TComponentList();
  owned->Add(b);
  owned->Free();
  EXPECT_EQ(form->ComponentCount(), 0);
}

}  // namespace
