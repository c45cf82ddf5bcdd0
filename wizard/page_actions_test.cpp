/*
 * Takes one action through binding, running, disabling and freeing, then leaves a second bound
 * pair for the owner to free. A single TCounter receives both handlers: Run counts executions, and
 * Decide sets the enabled state from allow, so the test steers the action through its update
 * handler.
 */
#include "wizard/page_actions.h"

#include <gtest/gtest.h>

namespace wizard {
namespace {

struct TCounter {
  int runs = 0;
  bool allow = true;
  void Run(plat::TObject*) { ++runs; }
  // Overwrites the enabled state on each Update, so a direct SetEnabled would not last past the
  // next Execute.
  void Decide(plat::TObject* sender) { static_cast<TAction*>(sender)->SetEnabled(allow); }
};

TEST(PageActions, AnActionRunsOnlyWhenEnabledAndEitherSideMayGoFirst) {
  plat::Owned<plat::TComponent> owner(plat::New<plat::TComponent>());
  TCounter counter;
  auto* list = plat::New<TActionList>(owner.get());
  auto* action = plat::New<TAction>(owner.get());
  action->SetName("actGo");
  action->SetActionList(list);
  action->OnExecute = plat::TNotifyEvent::Of<&TCounter::Run>(&counter);
  action->OnUpdate = plat::TNotifyEvent::Of<&TCounter::Decide>(&counter);
  action->SetCaption("Go");
  auto* item = plat::New<TActionMenuItem>(owner.get());
  item->SetAction(action);
  item->SetAction(action);  // once only
  EXPECT_EQ(item->Caption(), "Go");
  EXPECT_EQ(action->Clients().size(), 1u);

  item->Click();
  EXPECT_EQ(counter.runs, 1);
  counter.allow = false;  // the update handler disables it
  // Decide passes false to SetEnabled, which refreshes the bound item as well.
  list->UpdateActions();
  EXPECT_FALSE(item->Enabled());
  EXPECT_FALSE(action->Execute());
  EXPECT_EQ(counter.runs, 1);
  counter.allow = true;
  // Execute updates first, so allow enables the action again and runs goes from 1 to 2.
  EXPECT_TRUE(action->Execute());
  EXPECT_EQ(counter.runs, 2);

  item->Free();  // the action forgets it
  EXPECT_TRUE(action->Clients().empty());
  auto* other = plat::New<TActionMenuItem>(owner.get());
  other->SetAction(action);
  action->Free();  // the list and the item forget it
  EXPECT_EQ(list->ActionCount(), 0);
  EXPECT_EQ(list->FindAction("actGo"), nullptr);
  EXPECT_EQ(other->Action(), nullptr);
  // With no action left the click goes to the base menu item, so runs stays 2.
  other->Click();
  EXPECT_EQ(counter.runs, 2);
  // Freed with their owner in any order.
  auto* last = plat::New<TAction>(owner.get());
  last->SetActionList(list);
  plat::New<TActionMenuItem>(owner.get())->SetAction(last);
}

}  // namespace
}  // namespace wizard
