/*
 * Exercises the error registry on its own and together with real threads. The early tests check
 * which entry a thread writes to and the rules for overwriting, masks and shut-down. The later
 * ones start job threads that call into the main thread, which has to run its message loop for
 * those calls to be carried out. The registry is shared by the whole process, so the fixture
 * resets it before and after each test.
 */
#include "core/error_registry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "platform/message_queue.h"

namespace {

namespace E = XCore::Errors;

class ErrorRegistry : public ::testing::Test {
 protected:
  void SetUp() override {
    E::ResetForTesting();
    // A finalized unit table before us left the main thread refusing calls.
    plat::ReopenSentCalls(plat::MainThreadId());
  }
  void TearDown() override { E::ResetForTesting(); }
};

TEST_F(ErrorRegistry, AnUnregisteredWorkThreadRecordsIntoTheMainThreadsEntry) {
  // The thread has no entry of its own, so the error lands in the main thread's. Joining first
  // makes sure it is there when it is read.
  std::thread([] { E::SetError(false, 44, 7, "disk"); }).join();
  EXPECT_EQ(E::GetErrorCode(), 44);
  EXPECT_EQ(E::GetErrorData().ToText(), "44 7 disk");
}

TEST_F(ErrorRegistry, ARegisteredThreadKeepsItsOwnEntry) {
  int seen = -1;
  std::thread([&] {
    TXOwnErrorEntry own;
    E::SetError(false, 11);
    // The entry has to be read inside the thread, because it is removed when `own` goes out of
    // scope.
    seen = E::GetErrorCode();
  }).join();
  EXPECT_EQ(seen, 11);
  EXPECT_EQ(E::GetErrorCode(), 0);
}

TEST_F(ErrorRegistry, FirstErrorWinsOverwriteReplacesAndSuccessClears) {
  // The steps run on one entry without a reset, so each expected code depends on the steps before
  // it. For instance 44 survives 45, a success and 13, until SetResult with 13 overwrites it.
  struct Step {
    int kind;
    bool success;
    int code;
    int want;
  };
  // kind 0 SetError, 1 SetResult, 2 SetFirstError, 3 ReplaceError, 4 ClearError
  const Step steps[] = {
      {0, false, 44, 44}, {0, false, 45, 44}, {0, true, 46, 44},
      {2, false, 13, 44}, {1, false, 13, 13}, {3, false, 39, 39},
      {1, true, 99, 0},   {0, false, 4, 4},   {4, false, 0, 0},
  };
  for (const auto& s : steps) {
    switch (s.kind) {
      case 0: E::SetError(s.success, s.code); break;
      case 1: E::SetResult(s.success, s.code); break;
      case 2: E::SetFirstError(s.code); break;
      case 3: E::ReplaceError(s.code); break;
      case 4: E::ClearError(); break;
    }
    EXPECT_EQ(E::GetErrorCode(), s.want) << "step kind " << s.kind << " code " << s.code;
  }
}

TEST_F(ErrorRegistry, RaisingCodeZeroReportsAndStoresThree) {
  try {
    E::RaiseCurrentError();
    FAIL();
  } catch (const EXError& e) {
    EXPECT_STREQ(e.what(), "3");
  }
  EXPECT_EQ(E::GetErrorCode(), 3);
}

TEST_F(ErrorRegistry, TheRaiseMaskSelectsWhichCodesRaise) {
  struct Case {
    uint64_t mask;
    int code;
    bool raises;
  };
  // 2050 holds bits 1 and 11. Code 1000 is looked up as bit 3, so it raises with 1 << 3 but not
  // with 2050. Code -1 raises through bit 0 and not through bit 1.
  const Case cases[] = {
      {kRecoveryRaiseMask, 1, true},
      {kRecoveryRaiseMask, 11, true},
      {kRecoveryRaiseMask, 44, false},
      {kRecoveryRaiseMask, 1000, false},
      {1u << 3, 3, true},
      {1u << 3, 1000, true},
      {1, 44, true},
      {1, -1, true},
      {2, -1, false},
      {0, 1, false},
  };
  for (const auto& c : cases) {
    // The reset also drops the mask and the error of the case before.
    E::ResetForTesting();
    E::SetRaiseMask(c.mask);
    E::ReplaceError(c.code);
    bool raised = false;
    try {
      E::CheckError();
    } catch (const EXError& e) {
      raised = true;
      EXPECT_EQ(e.Code(), c.code);
    }
    EXPECT_EQ(raised, c.raises) << "mask " << c.mask << " code " << c.code;
  }
}

TEST_F(ErrorRegistry, ChecksRecordTheCodesTheyMeet) {
  // ReplaceError leaves the masks alone, so the met codes gather over the three checks: bit 44,
  // bit 1 even though that check raises, and bit 3 for 1000.
  E::SetRaiseMask(kRecoveryRaiseMask);
  E::ReplaceError(44);
  E::CheckError();
  E::ReplaceError(1);
  EXPECT_THROW(E::CheckError(), EXError);
  E::ReplaceError(1000);
  E::CheckError();
  const uint64_t met = E::GetErrorData().Masks.MetCodes;
  EXPECT_EQ(met, (uint64_t{1} << 44) | (uint64_t{1} << 1) | (uint64_t{1} << 3));
}

TEST_F(ErrorRegistry, AfterShutdownQueriesAnswerThreeAndSettersDoNothing) {
  E::Shutdown();
  EXPECT_EQ(E::GetErrorCode(), 3);
  // Neither the new error nor the clearing takes effect, so the code stays 3 and the text stays
  // empty.
  E::SetError(false, 44);
  E::ClearError();
  EXPECT_EQ(E::GetErrorCode(), 3);
  EXPECT_EQ(E::GetErrorText(), "");
}

TEST_F(ErrorRegistry, ARedirectedMainThreadWritesIntoTheJobThreadsEntry) {
  plat::TThreadID job = 0;
  // The thread has ended before its id is used. The id serves as a key here, and the entry is
  // registered by hand.
  std::thread t([&] { job = plat::CurrentThreadId(); });
  t.join();
  E::RegisterThread(job);
  const plat::TThreadID before = E::RedirectMainThread(job);
  EXPECT_EQ(before, 0u);
  E::SetError(false, 30);
  E::EndRedirectMainThread();
  // With the redirect ended, the main thread sees its own entry again, which has no error. Setting
  // the redirect once more shows that 30 is in the job's entry.
  EXPECT_EQ(E::GetErrorCode(), 0);
  E::RedirectMainThread(job);
  EXPECT_EQ(E::GetErrorCode(), 30);
  E::EndRedirectMainThread();
  E::SetError(false, 31);
  EXPECT_EQ(E::GetErrorCode(), 31);
}

}  // namespace

namespace {

// A job thread with its own entry that records `code` from a call it makes
// into the main thread, then reads back its own entry.
struct Job {
  std::atomic<bool> started{false}, done{false};
  int seen = -1;
  std::thread thread;
  Job(int code, std::function<void()> inside = {}) {
    // The lambda keeps `this`, so the object must stay where it is until the destructor has joined
    // the thread.
    thread = std::thread([this, code, inside] {
      TXOwnErrorEntry own;
      started = true;
      E::SynchronizeWithEntry([&] {
        E::SetError(false, code);
        if (inside) inside();
      });
      seen = E::GetErrorCode();
      // The flag is set before the main thread is woken, so that its loop finds the condition true
      // when it looks again.
      done = true;
      plat::WakeThread(plat::MainThreadId());
    });
  }
  // The main thread must have served the job's call before it gets here. Otherwise it would wait
  // for a thread that is itself waiting for the main thread, which is why the tests run the loop
  // until `done` first.
  ~Job() { thread.join(); }
};

TEST_F(ErrorRegistry, ASynchronizedCallOfAJobWritesIntoTheJobsOwnEntry) {
  {
    // Both calls run on the main thread, yet each job reads back its own code, and the main
    // thread's entry stays at 0.
    Job a(30), b(31);
    plat::RunMessageLoopUntil([&] { return a.done && b.done; });
    EXPECT_EQ(a.seen, 30);
    EXPECT_EQ(b.seen, 31);
  }
  EXPECT_EQ(E::GetErrorCode(), 0);
}

TEST_F(ErrorRegistry, ANestedSynchronizedCallRestoresTheRedirectItReplaced) {
  std::unique_ptr<Job> b;
  int a_after_b = -1;
  // This runs on the main thread inside A's call. The inner loop serves B's call, which redirects
  // to B and then puts A's redirect back, so the next read gives 30 again and 32 goes into A's
  // entry.
  Job a(30, [&] {
    b = std::make_unique<Job>(31);
    plat::RunMessageLoopUntil([&] { return b->done.load(); });  // B's call runs in here
    a_after_b = E::GetErrorCode();
    E::ReplaceError(32);
  });
  plat::RunMessageLoopUntil([&] { return a.done.load(); });
  EXPECT_EQ(a_after_b, 30);
  EXPECT_EQ(a.seen, 32);
  EXPECT_EQ(b->seen, 31);
  b.reset();
  EXPECT_EQ(E::GetErrorCode(), 0);
}

TEST_F(ErrorRegistry, TheRedirectEndsWhenTheSynchronizedCallRaises) {
  std::atomic<bool> raised{false};
  std::thread t([&] {
    TXOwnErrorEntry own;
    try {
      // eaRaise records 44 in the job's entry and then throws on the main thread. The exception
      // has to cross back to the job thread to be caught there, and the main thread's entry stays
      // at 0.
      E::SynchronizeWithEntry([] { E::SetError(false, 44, 0, {}, eaRaise); });
    } catch (const EXError&) {
      raised = true;
    }
    plat::WakeThread(plat::MainThreadId());
  });
  plat::RunMessageLoopUntil([&] { return raised.load(); });
  t.join();
  EXPECT_EQ(E::GetErrorCode(), 0);
  E::SetError(false, 13);
  EXPECT_EQ(E::GetErrorCode(), 13);
}

TEST_F(ErrorRegistry, AfterShutdownEveryQueryAnswersThree) {
  E::ReplaceError(44);
  E::Shutdown();
  EXPECT_EQ(E::GetErrorData().Code, 3);
  EXPECT_THROW(E::RaiseCurrentError(), EXError);
  // Registration is refused after shut-down, so the id gets no entry. The check at the end must
  // return without raising, while RaiseCurrentError still throws.
  E::RegisterThread(12345);
  EXPECT_FALSE(E::HasOwnEntry(12345));
  E::CheckError();
}

}  // namespace
