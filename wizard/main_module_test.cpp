/*
 * Runs the main data module against a started application and checks what each action leads to: a
 * modal window, a launched document or an opened catalogue. Actions are queued on the application
 * engine, so a test pumps messages until the effect shows, or empties the queue and finds the
 * recorders still empty. Languages are built by the tests and made current, which runs the
 * module's language procedure and refills its documents. The fixture sets up units, language, core
 * application and module in that order and takes them down from the module backwards.
 */
#include "wizard/main_module.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/application.h"
#include "core/core_app.h"
#include "core/language_table.h"
#include "core/notification_kinds.h"
#include "core/startup.h"
#include "platform/testing/gui_application.h"
#include "platform/testing/gui_testing.h"
#include "platform/testing/recording_launcher.h"
#include "platform/text.h"
#include "ui/labels.h"
#include "ui/shared_fonts.h"
#include "ui/startup_units.h"
#include "wizard/web_addresses.h"
#include "wizard/wizard_texts.h"

namespace {

// The module with the catalogue dialog's opening recorded, not run.
class TRecordingUniQ : public TUniQ {
 public:
  using TUniQ::TUniQ;
  int Opened = 0;
  TXNetEngine* EngineAtOpen = nullptr;
  // Starts as the opposite of the value expected, so the check on it passes only if OpenToc ran
  // and read the dialog.
  bool ShowEmptyAtOpen = true;

 protected:
  // Reads the dialog at the moment of opening, when its engine and options have to be set already.
  // The base method is not called, so no window appears.
  void OpenToc(TXServers*, TXAppClientService*) override {
    ++Opened;
    EngineAtOpen = TocDlg->Engine;
    ShowEmptyAtOpen = TocDlg->optShowEmpty;
  }
};

// Rtf("Guida") gives {\rtf1\ansi Guida\par}. The text is not escaped, so a brace or backslash in
// it would be taken as markup.
std::string Rtf(const std::string& text) { return "{\\rtf1\\ansi " + text + "\\par}"; }

// A language of the given texts and documents, made the current one (the
// language procedures run, as after the user picks it).
void UseLanguage(const std::map<uint32_t, std::string>& texts,
                 const std::map<std::string, std::string>& documents) {
  plat::Owned<TXLg> lg(plat::New<TXLg>());
  for (const auto& [id, text] : texts) lg->Words().AddText(id, text);
  for (const auto& [name, body] : documents) {
    plat::Owned<plat::TMemoryStream> s(plat::New<plat::TMemoryStream>());
    s->Write(body.data(), int64_t(body.size()));
    // Writing leaves the position at the end of the stream; the document is handed over from its
    // first byte.
    s->SetPosition(0);
    // A failed ASSERT leaves only this function: the caller goes on, with the former language
    // still current.
    ASSERT_NE(lg->AddItem(".rtf", *s, name), nullptr);
  }
  XPulse::Lg::CurrentLg()->AssignFrom(lg.get());
}

const std::map<uint32_t, std::string> kEnglish = {
    {wizard::kTextHelp, "Help"},       {wizard::kTextAbout, "About"},
    {wizard::kTextVersion, "Version"}, {wizard::kTextLicenseAgreement, "License Agreement"},
    {wizard::kTextSupport, "Support"}, {wizard::kTextRightsNotice, "All rights reserved."},
};

struct MainModule : ::testing::Test {
  // The language is current and the application engine exists before the module is made, because
  // the module subscribes to that engine and fills its documents at once when it registers its
  // language procedure.
  void SetUp() override {
    plat::test::EnsureGuiApplication();
    for (const auto& unit : ui::UIUnits())
      units.Add(unit.Step, unit.Name, unit.Initialize, unit.Finalize);
    units.Initialize();
    XPulse::Lg::InitializeUnit();
    UseLanguage(kEnglish,
                {{"vlmhelp", Rtf("Help of the wizard")}, {"VLMLicense", Rtf("Licence terms")}});
    XCore::App::CreateCoreApp();
    module.reset(plat::New<TRecordingUniQ>(nullptr));
  }
  // The module goes first, while the engine and the language table it must sign off from still
  // exist. Messages left in the queue are then handled before the core application is freed.
  void TearDown() override {
    module.reset();
    plat::Application().ProcessMessages();
    XCore::App::FreeCoreApp();
    XPulse::Lg::FinalizeUnit();
    units.Finalize();
    plat::testing::ResetApplication();
  }
  // Sends the action as the main window does: queued on the application engine.
  static void Send(int32_t action) {
    XCore::App::GetAppEngine()->Notify(
        TXNotification<TXActionAspect>::Make(plat::New<TXActionAspect>(action)));
  }
  // Reads the stored bytes without showing the dialog, so it tells what the language procedure put
  // there and not what a viewer made of it.
  static std::string Document(TXHelpDialog& dialog) {
    plat::TMemoryStream& s = *dialog.GetData()->DataStream();
    return std::string(reinterpret_cast<const char*>(s.Memory()), size_t(s.Size()));
  }
  // The captions of the about text, in the order composed, with their controls.
  static std::vector<plat::TControl*> AboutText(TXAboutFrm& form) {
    std::vector<plat::TControl*> controls;
    auto* composer = form.ProductFrame->ProductComposer;
    for (int i = 0; i < composer->Controls().Count(); ++i)
      controls.push_back(static_cast<plat::TControl*>(composer->Controls().Items(i)));
    return controls;
  }
  // A control that is not a label gives an empty string, so it shows up as a difference in the
  // list instead of being skipped.
  static std::string Caption(plat::TControl* control) {
    if (auto* label = dynamic_cast<TXCustomLabel*>(control)) return plat::Trim(label->Caption());
    return {};
  }

  XCore::Startup::TXUnitTable units;
  plat::Owned<TRecordingUniQ> module;
};

TEST_F(MainModule, EachApplicationActionRunsItsDialogOrPage) {
  struct Case {
    int32_t action;
    const char* form;  // the modal window shown; none for the others
    std::string caption;
  };
  const Case cases[] = {
      {acHelp, "TXHelpFrm", "Help"},
      {acAbout, "TXAboutFrm", "About"},
      {acLicence, "TXHelpFrm", "License Agreement"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    plat::testing::TRecordingLauncher launcher;
    plat::testing::TModalScript script;
    std::string caption;
    // This runs while the window is modal and has to close it, or the modal loop would not end.
    // The caption is taken first, as long as the form exists.
    script.Then([&](plat::TCustomForm& form) {
      caption = form.Caption();
      if (auto* help = dynamic_cast<TXHelpFrm*>(&form))
        plat::testing::Click(*help->CloseBtn);
      else
        plat::testing::Click(*static_cast<TXAboutFrm&>(form).CloseBtn);
    });
    Send(c.action);
    EXPECT_TRUE(plat::testing::PumpUntil([&] { return script.Done(); }));
    ASSERT_EQ(script.Shown(), std::vector<std::string>{c.form});
    EXPECT_EQ(caption, c.caption);
    EXPECT_TRUE(launcher.Launches().empty());
    EXPECT_EQ(module->Opened, 0);
  }

  {  // the support page: the address as one document, no window
    plat::testing::TRecordingLauncher launcher;
    plat::testing::TModalScript script;
    Send(acSupport);
    EXPECT_TRUE(plat::testing::PumpUntil([&] { return !launcher.Launches().empty(); }));
    ASSERT_EQ(launcher.Launches().size(), 1u);
    EXPECT_EQ(launcher.Launches()[0].program, wizard::SupportAddress());
    EXPECT_TRUE(launcher.Launches()[0].args.empty());
    EXPECT_TRUE(launcher.Launches()[0].document);
    EXPECT_TRUE(script.Shown().empty());
  }

  {  // the catalogue: on the module's network engine, without an empty window
    // Set to the wrong value first, so the false seen at opening can only come from the module.
    module->TocDlg->optShowEmpty = true;
    Send(acCatalogue);
    EXPECT_TRUE(plat::testing::PumpUntil([&] { return module->Opened == 1; }));
    EXPECT_EQ(module->EngineAtOpen, module->NetEngine);
    EXPECT_FALSE(module->ShowEmptyAtOpen);
  }

  {  // anything else does nothing
    plat::testing::TRecordingLauncher launcher;
    plat::testing::TModalScript script;
    // The list has zero, a positive number, two of the wizard's own actions and near misses: the
    // window's tests see Help as -100 and About as -200, so -101 and -199 would show up a
    // dispatcher that matched ranges.
    for (int32_t other :
         {int32_t(0), 1, int32_t(acCancel), int32_t(acNext), -101, -199, -211, -221, -231, -300})
      Send(other);
    // There is no effect to wait for, so the queue is emptied twice; the second pass takes what
    // the first may have posted.
    plat::Application().ProcessMessages();
    plat::Application().ProcessMessages();
    EXPECT_TRUE(script.Shown().empty());
    EXPECT_TRUE(launcher.Launches().empty());
    // Still the one opening from the catalogue block above.
    EXPECT_EQ(module->Opened, 1);
  }
}

TEST_F(MainModule, OnDestructionTheDispatcherNoLongerListens) {
  // Only the module is freed; the application engine lives until TearDown and still delivers both
  // actions, so a subscription left behind would call into a freed object.
  module.reset();
  plat::testing::TRecordingLauncher launcher;
  plat::testing::TModalScript script;
  Send(acSupport);
  Send(acHelp);
  plat::Application().ProcessMessages();
  plat::Application().ProcessMessages();
  EXPECT_TRUE(launcher.Launches().empty());
  EXPECT_TRUE(script.Shown().empty());
  // Nor does a language change reach the freed module.
  UseLanguage(kEnglish, {});
}

TEST_F(MainModule, TheAboutTextNamesProductVersionRightsAndTheTwoLinks) {
  plat::testing::TModalScript script;
  script.Then([&](plat::TCustomForm& f) {
    auto& form = static_cast<TXAboutFrm&>(f);
    EXPECT_TRUE(form.UpdatesBtn->Visible());
    const auto controls = AboutText(form);
    std::vector<std::string> captions;
    for (plat::TControl* c : controls) captions.push_back(Caption(c));
    const std::vector<std::string> want = {
        "Corvane Velmora\u2122",
        "for damaged Memory Cards",
        "(Version: " + plat::Trim(XPulse::App::GetAppVersionText()) + ")",
        "All rights reserved.",
        "Support",
        "/",
        "License Agreement"};
    EXPECT_EQ(captions, want);
    // The fixed indexes below hold only when all seven captions are there in order; a shorter list
    // would be read past its end.
    if (captions == want) {
      auto* title = static_cast<TXCustomLabel*>(controls[0]);
      auto* version = static_cast<TXCustomLabel*>(controls[2]);
      auto* rights = static_cast<TXCustomLabel*>(controls[3]);
      EXPECT_GT(title->Font().Size(), rights->Font().Size());
      EXPECT_EQ(rights->Font().Size(), version->Font().Size());
      EXPECT_EQ(controls[1]->Top(), controls[2]->Top());  // product and version share a line
      EXPECT_GT(rights->Top(), version->Top() + version->Height());
      EXPECT_GT(controls[4]->Top(),
                rights->Top() + rights->Height());  // its own line before the links
      EXPECT_EQ(controls[4]->Top(), controls[6]->Top());
      auto* support = dynamic_cast<TXLinkLabel*>(controls[4]);
      auto* licence = dynamic_cast<TXLinkLabel*>(controls[6]);
      ASSERT_TRUE(support && licence);
      // The links carry action codes, not addresses: these are the codes the dispatcher answers
      // with the support page and the licence window.
      EXPECT_EQ(support->ActionCode(), acSupport);
      EXPECT_EQ(licence->ActionCode(), acLicence);
    }
    plat::testing::Click(*form.CloseBtn);
  });
  Send(acAbout);
  EXPECT_TRUE(plat::testing::PumpUntil([&] { return script.Done(); }));
}

TEST_F(MainModule, ALanguageChangeReplacesHelpLicenceAndAboutTextWithoutARestart) {
  EXPECT_EQ(Document(*module->HelpDlg), Rtf("Help of the wizard"));
  EXPECT_EQ(Document(*module->LicenseDlg), Rtf("Licence terms"));  // the name in any case

  UseLanguage({{wizard::kTextVersion, "Versione"},
               {wizard::kTextLicenseAgreement, "Contratto di licenza"},
               {wizard::kTextSupport, "Assistenza"},
               {wizard::kTextRightsNotice, "Tutti i diritti riservati."}},
              {{"VLMHELP", Rtf("Guida")}, {"vlmlicense", Rtf("Condizioni")}});
  // No messages are pumped before this: the language procedure has replaced the documents by the
  // time UseLanguage returns.
  EXPECT_EQ(Document(*module->HelpDlg), Rtf("Guida"));
  EXPECT_EQ(Document(*module->LicenseDlg), Rtf("Condizioni"));

  // Three windows follow one another, and each step of the script takes the next one, so the steps
  // must stand in the order the actions are sent: help, licence, about.
  plat::testing::TModalScript script;
  std::string help_text, licence_caption;
  std::vector<std::string> about;
  script
      .Then([&](plat::TCustomForm& f) {
        auto& form = static_cast<TXHelpFrm&>(f);
        // The viewer gives the text without its markup, so this also shows that the new document
        // was read as RTF.
        help_text = form.HelpRichEdit->Lines().Get(0);
        plat::testing::Click(*form.CloseBtn);
      })
      .Then([&](plat::TCustomForm& f) {
        licence_caption = f.Caption();
        plat::testing::Click(*static_cast<TXHelpFrm&>(f).CloseBtn);
      })
      .Then([&](plat::TCustomForm& f) {
        auto& form = static_cast<TXAboutFrm&>(f);
        for (plat::TControl* c : AboutText(form)) about.push_back(Caption(c));
        plat::testing::Click(*form.CloseBtn);
      });
  Send(acHelp);
  Send(acLicence);
  Send(acAbout);
  EXPECT_TRUE(plat::testing::PumpUntil([&] { return script.Done(); }));
  EXPECT_EQ(help_text, "Guida");
  EXPECT_EQ(licence_caption, "Contratto di licenza");
  // Checked before indexing. The seven are title, product line, version, rights, support, slash
  // and licence, so index 5 is the slash and the licence link is 6.
  ASSERT_EQ(about.size(), 7u);
  EXPECT_EQ(about[2], "(Versione: " + plat::Trim(XPulse::App::GetAppVersionText()) + ")");
  EXPECT_EQ(about[3], "Tutti i diritti riservati.");
  EXPECT_EQ(about[4], "Assistenza");
  EXPECT_EQ(about[6], "Contratto di licenza");
}

TEST_F(MainModule, APackWithoutTheDocumentsGivesEmptyPages) {
  // The pack has a document, but under neither of the two names. The fixture's documents were
  // loaded before, so empty pages mean that the old ones were cleared.
  UseLanguage(kEnglish, {{"readme", Rtf("Something else")}});
  EXPECT_EQ(Document(*module->HelpDlg), "");
  EXPECT_EQ(Document(*module->LicenseDlg), "");
  plat::testing::TModalScript script;
  std::vector<int> lengths;
  for (int i = 0; i < 2; ++i)
    script.Then([&](plat::TCustomForm& f) {
      auto& form = static_cast<TXHelpFrm&>(f);
      lengths.push_back(form.HelpRichEdit->GetTextLength());
      plat::testing::Click(*form.CloseBtn);
    });
  Send(acHelp);
  Send(acLicence);
  EXPECT_TRUE(plat::testing::PumpUntil([&] { return script.Done(); }));
  // Two entries prove that both windows opened, and the zeros that both viewers were empty.
  EXPECT_EQ(lengths, (std::vector<int>{0, 0}));
}

}  // namespace
