/*
 * Tests the parameter list, and the application object with its services, activation messages,
 * single-instance mutex and path macros. The parameter tests stand alone. The others share a
 * fixture that creates the core app, registers the messages and then makes the application object,
 * and takes the two objects down in reverse order. Posted messages take effect when
 * ProcessMessages runs, so the activation test pumps the queue before it checks anything.
 */
#include "core/application.h"

#include <gtest/gtest.h>

#include "core/core_app.h"
#include "core/io.h"
#include "core/notification_kinds.h"
#include "platform/testing/peer_process.h"

namespace {

using namespace XPulse;

TEST(CVParams, KeysWithAColonMatchTheStartAndOthersTheWholeParameter) {
  auto* params = plat::New<TXCVParams>();
  params->SetParams({"/opt/corvane/keldane", "/LG:9", "/administrator", "/demo", "-x"});
  struct Case {
    const char* key;
    int want;
  };
  // The key /lg: is the start of /LG:9 apart from case, so it gives index 1, while /lg:90 is
  // longer than that parameter and gives -1. The key /dem has no colon, so being the start of
  // /demo is not enough.
  const Case cases[] = {
      {"/lg:", 1},           {"/LG:9", 1},
      {"/lg:90", -1},        {"/admin", -1},
      {"/administrator", 2}, {"/ADMINISTRATOR", 2},
      {"/demo", 3},          {"/dem", -1},
      {"/demo:", -1},        {"/opt/corvane/keldane", 0},  // the program path takes part
  };
  for (const auto& c : cases) EXPECT_EQ(params->IndexOf(c.key), c.want) << c.key;
  EXPECT_TRUE(params->Contains("-X"));
  params->Free();
}

TEST(CVParams, InitializeTakesTheProgramPathAndTheArguments) {
  plat::Owned<TXCVParams> params(plat::New<TXCVParams>());
  ASSERT_GE(params->Count(), 1);
  EXPECT_EQ(params->Items(0), plat::ExecutableFileName());
}

// Stands in for the online layer's client service.
class TClientService : public TXAppVersionService {
  PLAT_CLASS(TClientService, TXAppVersionService)
};

class AppObject : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::test::UsePrivateRuntimeFolder();
    XCore::App::FreeCoreApp();
    XCore::App::CreateCoreApp();
    XPulse::App::InitializeMessages();
    app_.reset(plat::New<TXCVApp>());
  }
  void TearDown() override {
    // The object must go before the core app it was created under. Messages still queued are then
    // run before the loop is reset.
    app_.reset();
    XCore::App::FreeCoreApp();
    plat::ProcessMessages();
    plat::ResetLoop();
  }
  plat::Owned<TXCVApp> app_;
};

TEST_F(AppObject, TheServiceManagerOwnsTheVersionServiceUntilADerivedOneReplacesIt) {
  XPulse::App::InitializeApp();
  TXServiceManager* services = XPulse::App::AppServiceManager();
  ASSERT_NE(services, nullptr);
  TXAppVersionService* version = services->GetObject<TXAppVersionService>();
  ASSERT_NE(version, nullptr);
  EXPECT_EQ(version->MakerCode, "xx");
  EXPECT_EQ(version->GetVersionText(), XPulse::App::GetAppVersionText());
  auto* client = plat::New<TClientService>();
  // Adding under the base type replaces the service registered there, so version dangles from here
  // on. The new service is then found under its base type and under its own.
  services->AddOwned<TXAppVersionService>(client);  // the first is freed
  EXPECT_EQ(services->GetObject<TXAppVersionService>(), client);
  EXPECT_EQ(services->GetObject<TClientService>(), client);
  XPulse::App::FinalizeApp();
  EXPECT_EQ(XPulse::App::AppServiceManager(), nullptr);
}

TEST_F(AppObject, OnlyTheFirstInstanceGetsTheMutexAndKeepsIt) {
  // The process id keeps test runs side by side from meeting in one mutex name.
  const std::string name = "Corvane Velmora " + std::to_string(::getpid());
  EXPECT_TRUE(app_->IsFirstInstance(name));
  EXPECT_FALSE(app_->IsFirstInstance(name));
  EXPECT_TRUE(plat::TNamedMutex::Exists("Local\\" + name));  // the first stays
  app_.reset();
  EXPECT_FALSE(plat::TNamedMutex::Exists("Local\\" + name));
}

TEST_F(AppObject, AfterTerminationNoMutexIsMade) {
  const std::string name = "Terminated " + std::to_string(::getpid());
  XCore::App::TerminateApp();
  // False here does not mean that another instance holds the name, since the next check finds no
  // mutex at all.
  EXPECT_FALSE(app_->IsFirstInstance(name));
  EXPECT_FALSE(plat::TNamedMutex::Exists("Local\\" + name));
}

struct Seen : plat::TObject {
  std::vector<std::string> kinds;
  std::vector<int32_t> values;
  void On(IXNotification* n) {
    plat::TObject* aspect = n->GetAspect();
    kinds.push_back(aspect->ClassName());
    // Each aspect leaves its class name, but only these two classes leave a value, so the two
    // vectors can differ in length.
    if (auto* open = dynamic_cast<TXAppOpenAspect*>(aspect)) values.push_back(open->Value);
    if (auto* act = dynamic_cast<TXAppCustomActivateAspect*>(aspect)) values.push_back(act->Value);
  }
};

TEST_F(AppObject, TheActivationMessageNotifiesTheApplicationEngineAtOnce) {
  Seen seen;
  XCore::App::GetAppEngine()->SubscribeAll(TXObserverMethod::Of<&Seen::On>(&seen));
  bool chained = false;
  struct Chain {
    bool* seen;
    void On(plat::TMsg& m, bool&) {
      if (m.message == plat::WM_USER) *seen = true;
    }
  } chain{&chained};
  app_->SetChainedMessageHandler(plat::TMessageHandler::Of<&Chain::On>(&chain));
  const plat::UINT msg = XPulse::App::CVMActivateApplication();
  ASSERT_NE(msg, 0u);
  // Of these pairs, 1 gives an open aspect with value 7, 0 a custom activation with value 4 and 2
  // a termination. The 5 gives no notification, so its 3 must not turn up in the values.
  for (auto [w, l] : {std::pair{1, 7}, {5, 3}, {0, 4}, {2, 0}})
    plat::PostThreadMessage(plat::MainThreadId(), msg, plat::WPARAM(w), l);
  plat::PostThreadMessage(plat::MainThreadId(), plat::WM_USER, 0, 0);
  plat::ProcessMessages();
  EXPECT_EQ(seen.kinds, (std::vector<std::string>{"TXAppOpenAspect", "TXAppCustomActivateAspect",
                                                  "TXAppTerminateAspect"}));
  EXPECT_EQ(seen.values, (std::vector<int32_t>{7, 4}));
  EXPECT_TRUE(chained);
  // The subscription points at a local, so it has to end before seen goes out of scope.
  XCore::App::GetAppEngine()->UnsubscribeObserver(&seen);
}

TEST_F(AppObject, PathMacrosNameTheProgramAndDataFolders) {
  app_->SetDataFolder("/home/u/data/");
  const std::string folder = app_->ProgramFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), '/');
  EXPECT_EQ(XCore::IO::ExpandMacros("<exe>keldane.xlg"), folder + "keldane.xlg");
  EXPECT_EQ(XCore::IO::ExpandMacros("<exen>|<data>x.ini"),
            app_->ProgramFile() + "|/home/u/data/x.ini");
  app_.reset();
  EXPECT_EQ(XCore::IO::ExpandMacros("<exe>"), "<exe>");  // unregistered with the object
}

}  // namespace
