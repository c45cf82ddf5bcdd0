/*
 * Checks progress reporting and worker termination by subscribing recording observers, driving a
 * progress object or worker, and comparing what was announced with an exact list. Positions are
 * permille, so nested sections and steps are scaled into a range of 0 to 1000. Where an engine is
 * involved, announcements wait in the message queue until ProcessMessages runs, so those tests
 * first check that nothing has arrived yet and then pump the queue.
 */
#include "core/worker.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

#include "core/engine.h"
#include "core/progress.h"
#include "core/testing/progress_positions.h"
#include "platform/message_queue.h"

namespace {

using Positions = testing_support::ProgressPositions;

TEST(WorkerProgress, NestedSectionsAddUpToTheOverallPermille) {
  struct Case {
    const char* what;
    std::function<void(IXProgress&)> run;
    std::vector<int32_t> announced;
  };
  const Case cases[] = {
      {"four steps",
       [](IXProgress& p) {
         p.SetStepCount(4);
         p.StepIt();
         p.StepIt();
         p.Complete();
       },
       {250, 500, 1000}},
      {"a 35 per cent section",
       [](IXProgress& p) {
         // The section covers 35 per cent of the whole, so completing it announces 350 and not
         // 1000.
         p.BeginSection("FAT", 35);
         p.Complete();
       },
       {350}},
      {"a step section of four",
       [](IXProgress& p) {
         p.SetStepCount(4);
         p.NextStep("one");
         p.SetPercent(100);
       },
       {250}},
      {"the next step at two of four",
       [](IXProgress& p) {
         p.SetStepCount(4);
         p.StepBy(2);
         // Two of four steps put the position at 500. The new step is a section from 500 to 750,
         // and Complete fills that section alone.
         p.NextUntitledStep();
         p.Complete();
       },
       {500, 750}},
      {"added steps keep the position",
       [](IXProgress& p) {
         p.SetStepCount(3);
         p.StepBy(2);
         // Two of three steps is 667. Adding three turns this into four of six, which is the same
         // share, so nothing is announced until the next step makes it five of six, 833.
         p.AddSteps(3);
         p.StepIt();
       },
       {667, 833}},
      {"the position only grows, a reset starts again",
       [](IXProgress& p) {
         p.SetPermille(600);
         // 400 lies below the 600 already reached and is not announced. After Reset one step of
         // ten can announce 100, although that is lower still.
         p.SetPermille(400);
         p.Reset();
         p.SetStepCount(10);
         p.StepIt();
       },
       {600, 100}},
  };
  for (const auto& c : cases) {
    auto progress = plat::IRef<IXProgress>(plat::New<TXWorkerProgress>());
    Positions seen;
    progress->SubscribeAll(seen.M());
    c.run(*progress);
    EXPECT_EQ(seen.got, c.announced) << c.what;
  }
}

TEST(WorkerProgress, AddStepsLeavesTheSectionAtTheSameShare) {
  auto* p = plat::New<TXWorkerProgress>();
  // The reference keeps the object alive while the test goes on using the raw pointer for members
  // that the interface may not offer.
  plat::IRef<IXProgress> hold(p);
  p->SetStepCount(3);
  p->StepBy(2);
  const int32_t before = p->GetPosition();
  p->AddSteps(3);
  EXPECT_EQ(p->GetPosition(), before);
  EXPECT_EQ(p->Current().Position, 4u);
  EXPECT_EQ(p->Current().Max, 6u);
  p->NextStep("x");
  // One step of six is 1000 / 6 = 166.67, rounded to 167.
  EXPECT_EQ(p->Current().Span, 167);
}

TEST(Progress, SectionsOfTheManagerTakeTheLowSevenBitsOfThePercent) {
  auto manager = plat::MakeOwned<TXProgressManager>();
  Positions seen;
  manager->SubscribeAll(seen.M());
  TXProgress* root = manager->Start("Saving");
  TXProgress* s = root->BeginSection(200);  // 200 & 0x7F = 72
  EXPECT_EQ(s->Span(), 720);
  // Half of the section's 720 is 360, the first value in the expected list; ending the section
  // then moves on to 720.
  s->SetPercent(50);
  s->EndSection();
  EXPECT_EQ(manager->Current(), root);
  root->NextStep();  // one step of 1000 from 720
  EXPECT_EQ(manager->Current()->Base(), 720);
  root->EndSection();  // ends the open step first
  EXPECT_EQ(seen.got, (std::vector<int32_t>{360, 720, 721, 1000}));
  EXPECT_EQ(seen.kinds.front(), "TXProgressSectionChangedAspect");
  EXPECT_EQ(manager->SectionText(), "Saving");
}

TEST(Progress, AGearsManagerAnnouncesThroughTheGearsEngine) {
  auto engine = plat::MakeOwned<TXEngine>();
  auto* gear = engine->AddGear(plat::New<TXProgressGear>(engine.get(), "Progress"));
  Positions seen;
  gear->SubscribeAll(seen.M());
  gear->Manager().Start("Copy")->SetPercent(10);
  EXPECT_TRUE(seen.got.empty());
  plat::ProcessMessages();
  EXPECT_EQ(seen.got, (std::vector<int32_t>{100}));
  gear->Manager().Terminate(TXErrorData{});
  EXPECT_FALSE(gear->Manager().Busy());
}

// A worker whose observers record terminations.
struct Ends : plat::TObject {
  std::vector<std::string> got;
  void Seen(IXNotification* n) {
    std::string s = n->GetAspect()->ClassName();
    // Operation terminations are recorded with text and code, other aspects by class name alone.
    if (auto* t = AspectOf<TXOperationTerminatedAspect>(n))
      s += "(" + t->Text + "," + std::to_string(t->ErrorData.Code) + ")";
    got.push_back(s);
  }
  TXObserverMethod M() { return TXObserverMethod::Of<&Ends::Seen>(this); }
};

TEST(Worker, TerminateActsOnceAndCancelAlwaysActs) {
  auto w = plat::MakeOwned<TXWorker>();
  w->SetName("Restore");
  Ends ends;
  w->Subscribe(AspectClass<TXOperationTerminatedAspect>(), ends.M());
  w->Subscribe(AspectClass<TXTaskTerminatedAspect>(), ends.M());
  w->Terminate(TXErrorData::Create(44));
  // The second Terminate changes nothing: code 44 stays and no observer is called. Cancel then
  // adds one more task notification but no second operation notification, which makes three
  // entries in all.
  w->Terminate(TXErrorData::Create(45));
  EXPECT_TRUE(w->GetTerminated());
  EXPECT_FALSE(w->GetCancelled());
  EXPECT_EQ(w->GetErrorData().Code, 44);
  w->Cancel();
  EXPECT_TRUE(w->GetCancelled());
  EXPECT_EQ(ends.got,
            (std::vector<std::string>{"TXOperationTerminatedAspect(Restore,44)",
                                      "TXTaskTerminatedAspect", "TXTaskTerminatedAspect"}));
  w->Reset();
  EXPECT_FALSE(w->GetTerminated());
  EXPECT_EQ(w->GetErrorData().Code, 0);
}

TEST(Worker, ProgressFromAWorkThreadArrivesOnTheMainThread) {
  auto engine = plat::MakeOwned<TXEngine>();
  auto w = plat::MakeOwned<TXWorker>(engine.get());
  Positions seen;
  w->Subscribe(AspectClass<TXProgressAspect>(), seen.M());
  // Joining first means all four steps are done before the queue is pumped, so the list shows that
  // each announcement kept its own position instead of the final 1000.
  std::thread([&] {
    plat::IRef<IXProgress> p = w->GetProgress();
    p->SetStepCount(4);
    for (int i = 0; i < 4; ++i) p->StepIt();
  }).join();
  EXPECT_TRUE(seen.got.empty());
  plat::ProcessMessages();
  EXPECT_EQ(seen.got, (std::vector<int32_t>{250, 500, 750, 1000}));
  for (auto t : seen.threads) EXPECT_EQ(t, plat::MainThreadId());
}

TEST(Worker, AWorkerWithoutProgressOfItsOwnSharesTheEmptyOne) {
  auto a = plat::MakeOwned<TXCustomWorker>();
  auto b = plat::MakeOwned<TXCustomWorker>();
  EXPECT_EQ(a->GetProgress(), b->GetProgress());
  // The shared object ignores steps, so one worker cannot move the position another one reads.
  a->GetProgress()->StepIt();
  EXPECT_EQ(a->GetProgress()->GetPosition(), 0);
}

}  // namespace
