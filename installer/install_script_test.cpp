#include "installer/install_script.h"

#include <gtest/gtest.h>

#include <map>

#include "core/error_registry.h"
#include "core/object_text.h"
#include "installer/install_actions.h"

namespace {

namespace A = XInstallV::Actions;
using XCore::Persistence::ReadObjectFromStream;
using XCore::Persistence::WriteObjectToStream;

bool SimpleKind(plat::TTypeKind k) {
  using plat::TTypeKind;
  return k == TTypeKind::tkInteger || k == TTypeKind::tkInt64 || k == TTypeKind::tkBoolean ||
         k == TTypeKind::tkEnumeration || k == TTypeKind::tkSet || k == TTypeKind::tkFloat ||
         k == TTypeKind::tkString;
}

// A value unlike the default for every simple property.
void SetNonDefaults(plat::TObject& obj) {
  for (const plat::TPropInfo& p : obj.ClassType().Properties().All()) {
    if (!SimpleKind(p.Kind) || !p.Writable()) continue;
    std::string v;
    switch (p.Kind) {
      case plat::TTypeKind::tkBoolean: v = p.DefaultOrd ? "False" : "True"; break;
      case plat::TTypeKind::tkEnumeration:
        v = p.Names[p.DefaultOrd == static_cast<int64_t>(p.Names.size()) - 1 ? 0
                                                                             : p.Names.size() - 1];
        break;
      case plat::TTypeKind::tkSet: v = "[" + p.Names[1] + "," + p.Names[4] + "]"; break;
      case plat::TTypeKind::tkString: v = "v " + p.Name + " 'q'"; break;
      default: v = "7";
    }
    plat::SetPropText(obj, p, v);
  }
}

std::map<std::string, std::string> PropTexts(plat::TObject& obj) {
  std::map<std::string, std::string> out;
  for (const plat::TPropInfo& p : obj.ClassType().Properties().All())
    if (SimpleKind(p.Kind)) out[p.Name] = plat::GetPropText(obj, p);
  return out;
}

plat::Owned<plat::TObject> RoundTrip(plat::TObject* obj) {
  plat::TMemoryStream s;
  if (!WriteObjectToStream(obj, s, true, eaRecord)) return nullptr;
  s.SetPosition(0);
  return plat::Owned<plat::TObject>(ReadObjectFromStream(s, eaRecord));
}

plat::Owned<plat::TObject> MakeByName(const std::string& name) {
  const plat::TClass* cls = plat::FindClass(name);
  if (!cls) return nullptr;
  return plat::Owned<plat::TObject>(plat::Finish(cls->NewInstance()));
}

class InstallScript : public ::testing::Test {
 protected:
  void SetUp() override {
    XInstallV::Classes::InitializeUnit();
    A::ResetRunState();
    XCore::Errors::ClearError();
  }
  void TearDown() override {
    A::ResetRunState();
    XInstallV::Classes::FinalizeUnit();
  }
};

TEST_F(InstallScript, EveryItemClassIsMadeByNameAssignedAndReadBackFromObjectText) {
  ASSERT_EQ(XInstallV::Classes::ItemClasses().size(), 36u);
  for (const plat::TClass* cls : XInstallV::Classes::ItemClasses()) {
    SCOPED_TRACE(cls->ClassName());
    auto obj = MakeByName(cls->ClassName());
    ASSERT_TRUE(obj);
    auto* item = plat::As<TXUICustomItem>(obj.get());
    SetNonDefaults(*item);
    if (auto* f = dynamic_cast<TXUIFileItem*>(item)) f->Data()->SetVersion("1.2.3.4");

    auto copy = MakeByName(cls->ClassName());
    auto* copied = plat::As<TXUICustomItem>(copy.get());
    copied->Assign(item);
    EXPECT_EQ(PropTexts(*copied), PropTexts(*item));
    EXPECT_TRUE(copied->SameItemAs(item));
    EXPECT_TRUE(item->SameItemAs(copied));

    auto back = RoundTrip(item);
    ASSERT_TRUE(back);
    ASSERT_EQ(&back->ClassType(), cls);
    EXPECT_EQ(PropTexts(*back), PropTexts(*item));
    EXPECT_TRUE(plat::As<TXUICustomItem>(back.get())->SameItemAs(item));
    if (auto* f = dynamic_cast<TXUIFileItem*>(back.get())) {
      EXPECT_EQ(f->Data()->Version(), "1.2.3.4");
    }
  }
}

TEST_F(InstallScript, SameItemAsTellsClassesAndValuesApart) {
  const auto& classes = XInstallV::Classes::ItemClasses();
  for (size_t i = 0; i < classes.size(); ++i) {
    SCOPED_TRACE(classes[i]->ClassName());
    auto a = MakeByName(classes[i]->ClassName());
    auto b = MakeByName(classes[i]->ClassName());
    auto* ia = plat::As<TXUICustomItem>(a.get());
    auto* ib = plat::As<TXUICustomItem>(b.get());
    EXPECT_TRUE(ia->SameItemAs(ib));
    ib->LogIdx = 3;
    EXPECT_FALSE(ia->SameItemAs(ib));
    EXPECT_FALSE(ib->SameItemAs(ia));
    auto other = MakeByName(classes[(i + 1) % classes.size()]->ClassName());
    EXPECT_FALSE(ia->SameItemAs(plat::As<TXUICustomItem>(other.get())));
    EXPECT_FALSE(plat::As<TXUICustomItem>(other.get())->SameItemAs(ia));
  }
}

TEST_F(InstallScript, RootsAndTheirPartsSurviveAssignmentAndObjectText) {
  for (const char* name : {"TXInstall", "TXUndo"}) {
    SCOPED_TRACE(name);
    auto obj = MakeByName(name);
    ASSERT_TRUE(obj);
    auto* ui = plat::As<TXCustomUI>(obj.get());
    SetNonDefaults(*ui);
    ui->Design()->TopColor1 = 0x123456;
    TXUIAppItem* app = ui->AppItems()->First();
    SetNonDefaults(*app);
    app->CleanFolders()->Add("<install>cache");
    app->UIInfo()->SetText(9, "Corvane");
    ui->Items()->Add(XInstallV::Classes::NewDelFileItem("/x", eoShow, nullptr));

    auto copy = MakeByName(name);
    auto* copied = plat::As<TXCustomUI>(copy.get());
    copied->Assign(ui);
    EXPECT_EQ(PropTexts(*copied), PropTexts(*ui));
    ASSERT_EQ(copied->Items()->Count(), 1);
    EXPECT_TRUE(copied->Items()->GetItem(0)->SameItemAs(ui->Items()->GetItem(0)));

    auto back = RoundTrip(ui);
    ASSERT_TRUE(back);
    auto* read = plat::As<TXCustomUI>(back.get());
    EXPECT_EQ(PropTexts(*read), PropTexts(*ui));
    EXPECT_EQ(read->Design()->TopColor1, 0x123456);
    ASSERT_EQ(read->AppItems()->Count(), 1);
    TXUIAppItem* app2 = read->AppItems()->GetItem(0);
    EXPECT_EQ(PropTexts(*app2), PropTexts(*app));
    EXPECT_EQ(app2->CleanFolders()->Strings(0), "<install>cache");
    EXPECT_EQ(app2->UIInfo()->GetText(9, false), "Corvane");
    EXPECT_EQ(read->Items()->Count(), 0);  // items are records of their own
  }
}

TEST_F(InstallScript, AnItemRecordNamingAClassThatIsNoItemIsRefused) {
  for (const char* cls : {"TXInstall", "TXObjectComponent", "TXNoSuchItem"}) {
    const std::string text =
        std::string("object TXObjectComponent\r\n  ObjClassName = '") + cls + "'\r\nend\r\n";
    TXObjectComponent c;
    EXPECT_FALSE(c.LoadFromText(text, eaRecord, &TXUICustomItem::StaticClass())) << cls;
  }
  TXObjectComponent ok;
  EXPECT_TRUE(
      ok.LoadFromText("object TXObjectComponent\r\n  ObjClassName = 'TXUIDelFileItem'\r\n"
                      "  Obj.FileName = 'a'\r\nend\r\n",
                      eaRecord, &TXUICustomItem::StaticClass()));
}

TEST_F(InstallScript, IsApplicableFollowsConditionsLanguageAndComponents) {
  struct Case {
    TXUIConditions cond;
    TXUIConditions run;
    bool want;
  };
  const Case cases[] = {
      {0, 0, false},
      {CondSet({cdAlways, cdDemo}), 0, true},
      {CondSet({cdAlways, cdDemo}), CondSet({cdDemo}), true},
      {CondSet({cdDemo}), 0, false},
      {CondSet({cdDemo}), CondSet({cdDemo}), true},
      {CondSet({cdAlways}), CondSet({cdDemo}), false},
      {CondSet({cdNotOld}), 0, true},
      {CondSet({cdNotOld}), CondSet({cdOld}), false},
      {CondSet({cdOld, cdNotOld}), 0, false},
      {CondSet({cdOld, cdNotOld}), CondSet({cdOld}), true},
      {CondSet({cdReinstall, cdSingleUser}), CondSet({cdReinstall}), true},
      {CondSet({cdReinstall, cdSingleUser}), CondSet({cdReinstall, cdAllUsers}), false},
      {CondSet({cdNotCardMode}), CondSet({cdCardMode}), false},
  };
  TXUIDelFileItem item;
  plat::Finish(&item);
  for (const auto& c : cases) {
    item.Condition = c.cond;
    A::RunState().RunConditions = c.run;
    EXPECT_EQ(item.IsApplicable(), c.want) << c.cond << " in " << c.run;
  }
  A::ResetRunState();
  item.SetLgID(1031);
  EXPECT_FALSE(item.IsApplicable());
  A::RunState().SetupLgID = 1031;
  EXPECT_TRUE(item.IsApplicable());
  item.SetLgID(0);
  item.Component = 3;
  EXPECT_FALSE(item.IsApplicable());
  A::RunState().SelectedComponents.set(3);
  EXPECT_TRUE(item.IsApplicable());
}

TXUITextItem* AddText(TXInstall& ins, const std::string& name, uint32_t lg,
                      const std::string& text) {
  auto* t = plat::New<TXUITextItem>();
  t->TextName = name;
  t->SetLgID(lg);
  t->Text = text;
  ins.Items()->Add(t);
  return t;
}

TEST_F(InstallScript, SplitItemsSortsBySectionAndFillsTextFiles) {
  auto ins = plat::MakeOwned<TXInstall>();
  AddText(*ins, "eula", 1031, "Lizenz");
  AddText(*ins, "eula", 9, "License");
  ins->Items()->Add(plat::New<TXUIComponentItem>());
  ins->Items()->Add(plat::New<TXUIFolderSearchVersionItem>());
  auto* up = plat::New<TXUIDelFileItem>();
  up->Section = isUpgrade;
  ins->Items()->Add(up);
  auto* tf = plat::New<TXUITextFileItem>();
  tf->TextName = "eula";
  tf->SetLgID(9);
  ins->Items()->Add(tf);
  ins->SplitItems();
  EXPECT_EQ(ins->Texts()->Count(), 2);
  EXPECT_EQ(ins->Components()->Count(), 1);
  EXPECT_EQ(ins->Searches()->Count(), 1);
  EXPECT_EQ(ins->Upgrades()->Count(), 1);
  ASSERT_EQ(ins->Actions()->Count(), 1);
  EXPECT_EQ(tf->Text, "License");

  EXPECT_EQ(ins->FindText(1031, "eula"), "Lizenz");
  EXPECT_EQ(ins->FindText(0, "eula"), "License");  // the run's language, 9
  EXPECT_EQ(ins->FindText(1036, "eula"), "");
  EXPECT_EQ(ins->FindText(9, "EULA"), "");  // names are case-sensitive

  // Assignment copies the items and splits them again.
  auto copy = plat::MakeOwned<TXInstall>();
  copy->Assign(ins.get());
  EXPECT_EQ(copy->Texts()->Count(), 2);
  EXPECT_EQ(copy->Actions()->Count(), 1);
}

TEST_F(InstallScript, GetReadmeAsksForTheSelectedAppsFirst) {
  auto ins = plat::MakeOwned<TXInstall>();
  ins->AppItems()->Add()->AppIdx = 0;
  ins->AppItems()->Add()->AppIdx = 1;
  A::RunState().SelectedComponents.set(1);
  AddText(*ins, "readme", 0, "plain");
  ins->SplitItems();
  EXPECT_EQ(ins->GetReadme(), "plain");
  AddText(*ins, "readme0_1", 0, "both");
  ins->SplitItems();
  EXPECT_EQ(ins->GetReadme(), "both");
  A::RunState().SelectedComponents.reset(1);
  EXPECT_EQ(ins->GetReadme(), "plain");
  EXPECT_EQ(ins->GetLicense(), "");
}

TEST_F(InstallScript, UndoFactoriesFillTheirItemsAndJoinTheOwner) {
  namespace C = XInstallV::Classes;
  TXUndo undo;
  plat::Finish(&undo);
  auto* f = C::NewDelFolderItem("/p", eoShow, &undo);
  auto* fi = C::NewDelFileItem("/p/a", eoIgnore, &undo);
  auto* fs = plat::As<TXUIDelFilesItem>(C::NewDelFilesItem("/p", "*.txt", true, eoAbort, &undo));
  auto* xi =
      plat::As<TXUIDelXIniItem>(C::NewDelXIniItem("/p/s.xml", "o", "TXFoo", "v", eoIgnore, &undo));
  auto* rk = plat::As<TXUIRegKeyItem>(
      C::NewRegKeyItem(plat::HKEY_LOCAL_MACHINE, "K", optrFailIfExists, eoShow, &undo));
  auto* drk = C::NewDelRegKeyItem(plat::HKEY_CURRENT_USER, "K", optrNone, eoIgnore, &undo);
  auto* rv = plat::As<TXUIRegValItem>(C::NewRegValItem(plat::HKEY_CURRENT_USER, "K", "N", "1",
                                                       optrInteger, optrNone, eoIgnore, &undo));
  auto* drv = plat::As<TXUIDelRegValItem>(
      C::NewDelRegValItem(plat::HKEY_CURRENT_USER, "K", "N", eoIgnore, nullptr));
  plat::Owned<TXUICustomItem> keep(drv);
  EXPECT_EQ(undo.Items()->Count(), 7);
  EXPECT_EQ(f->Section, isFolder);
  EXPECT_EQ(f->ErrorOptions, eoShow);
  EXPECT_EQ(fi->Section, isFile);
  EXPECT_EQ(fs->Filter, "*.txt");
  EXPECT_TRUE(fs->IncludeSubFolders);
  EXPECT_EQ(xi->Section, isIni);
  EXPECT_EQ(xi->ObjectClass, "TXFoo");
  EXPECT_EQ(rk->RootID, plat::HKEY_LOCAL_MACHINE);
  EXPECT_EQ(rk->Options, optrFailIfExists);
  EXPECT_EQ(drk->Section, isReg);
  EXPECT_EQ(rv->ValueType, optrInteger);
  EXPECT_EQ(drv->ValueName, "N");

  C::WithBasics(drv, isTemp, 1031, CondSet({cdOld}), true, 5);
  EXPECT_EQ(drv->Section, isTemp);
  EXPECT_EQ(drv->LgID(), 1031u);
  EXPECT_EQ(drv->Condition, CondSet({cdOld}));
  EXPECT_TRUE(drv->IsUndo);
  EXPECT_EQ(drv->Component, 5);
}

TEST_F(InstallScript, ReverseTurnsTheListAround) {
  TXUIObjectList list;
  for (const char* n : {"a", "b", "c"})
    list.Add(XInstallV::Classes::NewDelFileItem(n, eoIgnore, nullptr));
  list.Reverse();
  EXPECT_EQ(plat::As<TXUIDelFileItem>(list.GetItem(0))->FileName, "c");
  EXPECT_EQ(plat::As<TXUIDelFileItem>(list.GetItem(2))->FileName, "a");
}

}  // namespace
