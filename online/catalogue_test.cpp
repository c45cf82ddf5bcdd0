/*
 * Tests which actions reach the system and which are refused, and how entries are sorted, grouped,
 * logged, copied and judged obsolete. Action tests swap in a recording system and a temporary
 * program folder, so nothing is really started or opened. The other tests build their items in
 * memory and need no set-up.
 */
#include "online/catalogue.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/process.h"

namespace {

struct TRecordingSystem : TXHitSystem {
  std::vector<std::string> calls;
  bool StartProgram(const std::string& program, const std::vector<std::string>& args) override {
    std::string line = "run " + program;
    // Brackets around each argument show where the splitting took place, which plain spaces would
    // hide.
    for (const auto& a : args) line += " [" + a + "]";
    calls.push_back(line);
    return true;
  }
  bool OpenMailTo(const std::string& address) override {
    calls.push_back("mail " + address);
    return true;
  }
  bool OpenDocument(const std::string& target) override {
    calls.push_back("open " + target);
    return true;
  }
};

class HitActions : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's folder.
    dir_ = std::filesystem::temp_directory_path() /
           ("corvane-hit-" + std::to_string(plat::CurrentProcessId()));
    std::filesystem::create_directories(dir_ / "app");
    std::ofstream(dir_ / "app" / "tool") << "x";
    // Lies beside the program folder and does exist, so a refusal of "../outside" comes from the
    // folder rule and not from a missing file.
    std::ofstream(dir_ / "outside") << "x";
    XPulse::Online::SetProgramActionFolder((dir_ / "app").string() + "/");
    XPulse::Online::SetHitSystem(&system_);
  }
  // The system pointer must be reset before system_ is destroyed with the fixture, or later tests
  // would call a dead object. The empty folder brings back the default.
  void TearDown() override {
    XPulse::Online::SetHitSystem(nullptr);
    XPulse::Online::SetProgramActionFolder({});
    std::filesystem::remove_all(dir_);
  }
  // The item belongs to no collection, so there is no handler and only the built-in branches
  // decide.
  bool Run(TXHitType hit, const std::string& command, const std::string& args) {
    TXHitItem item;
    item.SetHit(hit);
    item.Command = command;
    item.Args = args;
    return item.Execute();
  }
  std::filesystem::path dir_;
  TRecordingSystem system_;
};

TEST_F(HitActions, OnlySafeTargetsAreOpenedYetEveryOneCountsAsHandled) {
  const std::string tool = (dir_ / "app" / "tool").string();
  struct Case {
    TXHitType hit;
    std::string command, args;
    bool handled;
    std::string call;
  };
  // An empty call means that nothing may reach the system. The refused targets still expect
  // handled to be true; false is expected only for empty input and for xhtDownload, which has no
  // branch. In the tool case the text after the closing quote joins the quoted part, giving the
  // single argument "b c;rm".
  const Case cases[] = {
      {xhtWeb, "", "https://www.example.org/a", true, "open https://www.example.org/a"},
      {xhtWeb, "", "HTTP://example.org", true, "open HTTP://example.org"},
      {xhtWeb, "", "file:///etc/passwd", true, ""},
      {xhtWeb, "", "/usr/bin/xterm", true, ""},
      {xhtWeb, "", "", false, ""},
      {xhtMail, "", "mailto:a@b.example", true, "mail mailto:a@b.example"},
      {xhtMail, "", "x mailto:a@b.example", true, ""},
      {xhtExe, tool, "-a \"b c\";rm", true, "run " + tool + " [-a] [b c;rm]"},
      {xhtExe, (dir_ / "app" / ".." / "outside").string(), "", true, ""},
      {xhtExe, "/bin/sh", "-c id", true, ""},
      {xhtExe, (dir_ / "app" / "missing").string(), "", true, ""},
      {xhtExe, "", "x", false, ""},
      {xhtDownload, "x", "y", false, ""},
  };
  for (const auto& c : cases) {
    // The recorder is shared by all cases, so each one has to start with an empty list.
    system_.calls.clear();
    EXPECT_EQ(Run(c.hit, c.command, c.args), c.handled) << c.command << c.args;
    EXPECT_EQ(system_.calls,
              c.call.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.call})
        << c.command << c.args;
  }
}

TEST_F(HitActions, TheCollectionDecidesFirstAndHearsWhatNobodyHandled) {
  // The events hold a plain pointer to this object. It is declared before the collection and so
  // outlives it.
  struct TOwner {
    std::vector<std::string> seen;
    bool take = false;
    void Handle(plat::TObject*, TXHitItem* hit, bool& handled) {
      seen.push_back("handle " + hit->GetDisplayName());
      handled = take;
    }
    void Hit(plat::TObject*, TXHitItem* hit) { seen.push_back("hit " + hit->GetDisplayName()); }
  } owner;
  TXTocActionCollection actions;
  actions.OnHandleHit = TXHandleHitEvent::Of<&TOwner::Handle>(&owner);
  actions.OnHit = TXHitEvent::Of<&TOwner::Hit>(&owner);
  TXTocActionItem* a = actions.Add();
  a->SetDisplayName("dl");
  a->SetHit(xhtDownload);
  EXPECT_FALSE(a->Execute());
  owner.take = true;
  EXPECT_TRUE(a->Execute());
  // The first run is declined and leads to "handle dl" and "hit dl". The second is taken, so
  // "handle dl" stands alone without a further "hit dl".
  EXPECT_EQ(owner.seen, (std::vector<std::string>{"handle dl", "hit dl", "handle dl"}));
}

TEST(HitItem, SettingTheKindSetsTheCursor) {
  const std::pair<TXHitType, int> cases[] = {{xhtLeft, -9}, {xhtTopRight, -6}, {xhtCaption, 4},
                                             {xhtSize, -8}, {xhtWeb, 5},       {xhtBorder, 0}};
  for (auto [hit, cursor] : cases) {
    TXHitItem item;
    item.SetHit(hit);
    EXPECT_EQ(item.Cursor, cursor) << int(hit);
  }
}

TEST(TocCollection, SortsUndatedFirstThenNewest) {
  TXTocCollection toc;
  // Two undated entries stand apart on purpose: b staying ahead of d shows that equal dates keep
  // their order, and c with 41289 must pass a with 41030.
  for (auto [name, date] : {std::pair{"a", 41030.0}, {"b", 0.0}, {"c", 41289.0}, {"d", 0.0}}) {
    TXTocItem* e = toc.Add();
    e->SetDisplayName(name);
    e->TocDate = date;
  }
  toc.SortByDate();
  std::string order;
  for (int i = 0; i < toc.Count(); ++i) order += toc.Items(i)->GetDisplayName();
  EXPECT_EQ(order, "bdca");
}

TEST(TocCollection, RemoveGroupLogActionAndFillFrom) {
  TXTocCollection toc;
  // "News" differs from "news" only in case and must be treated as another group.
  for (auto [name, group] :
       {std::pair{"a", "news"}, {"b", "offers"}, {"c", "news"}, {"d", "News"}}) {
    TXTocItem* e = toc.Add();
    e->SetDisplayName(name);
    e->GroupName = group;
    // The index makes the dates differ: c has index 2 and gets 40002, the value expected of the
    // second group below.
    e->TocDate = 40000 + e->Index();
    e->Caption()->SetText(9, std::string("cap ") + name);
  }
  TXTocGroupCollection groups;
  // An old item that FillFrom must drop, or the count would be three.
  groups.Add();
  groups.FillFrom(toc, "news");
  ASSERT_EQ(groups.Count(), 2);
  EXPECT_EQ(groups.Items(1)->GroupDate, 40002);
  EXPECT_EQ(groups.Items(1)->Caption()->GetText(9, false), "cap c");

  toc.RemoveGroup("news");
  ASSERT_EQ(toc.Count(), 2);
  EXPECT_EQ(toc.Items(1)->GetDisplayName(), "d");

  TXTocActionItem action;
  action.SetDisplayName("buy");
  // Entry b, the first one left after the removal.
  TXTocItem* entry = toc.Items(0);
  toc.LogAction(entry, &action);  // logging off
  toc.LogActions = true;
  toc.LogAction(entry, &action);  // the action is not logged
  action.Log = true;
  toc.LogAction(entry, &action);
  action.Default = true;
  toc.LogAction(entry, &action);
  // Of the four calls the first two add nothing. The third writes here and the fourth, with
  // Default set, writes only to the other list, so each holds one line.
  EXPECT_EQ(toc.ActionsLog().Text(), "b=buy\r\n");
  EXPECT_EQ(toc.DefaultActionsLog().Text(), "b=buy\r\n");
}

TEST(TocItemObsolete, FollowsTheVersionRuleIgnoringReleases) {
  struct Case {
    std::string name, data, app;
    bool obsolete;
  };
  const Case cases[] = {
      {"update", "<version>5.0.2.0</version>", "5.0.7.0", true},
      {"update", "<version>5.1.0.0</version>", "5.0.3.0", false},
      {"update", "<tversion>4.9.9.0</tversion>", "5.0.0.0", true},
      {"update", "<tversion>4.9.9.0</tversion>", "4.5.0.0", false},
      {"update", "<fversion>5.0.0.0</fversion><version>9.0.0.0</version>", "4.5.0.0", true},
      {"update", "<fversion>5.0.0.0</fversion>", "5.2.0.0", false},
      {"Update", "<version>1.0.0.0</version>", "5.0.0.0", false},
      {"update", "", "5.0.0.0", false},
      {"news", "<version>1.0.0.0</version>", "5.0.0.0", false},
  };
  for (const auto& c : cases) {
    TXTocItem e;
    e.SetDisplayName(c.name);
    e.TocData = c.data;
    EXPECT_EQ(XPulse::Online::TocItemObsolete(e, c.app), c.obsolete) << c.name << c.data << c.app;
  }
}

TEST(TocItem, AssignmentCopiesEveryPublishedPart) {
  TXTocItem a;
  a.SetDisplayName("n");
  a.GroupName = "g";
  a.TocDate = 3;
  a.Rtf()->SetText(7, "rtf");
  // Args is a field of the action's base class, so finding it in the copy shows that nested
  // actions are copied through their base as well.
  a.Actions()->Add()->Args = "x";
  TXTocItem b;
  b.Assign(&a);
  EXPECT_EQ(b.GroupName, "g");
  EXPECT_EQ(b.TocDate, 3);
  EXPECT_EQ(b.Rtf()->GetText(7, false), "rtf");
  ASSERT_EQ(b.Actions()->Count(), 1);
  EXPECT_EQ(b.Actions()->Items(0)->Args, "x");
}

}  // namespace
