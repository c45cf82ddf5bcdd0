/*
 * Builds catalogues in memory from two small helpers, one adding an entry and the other adding an
 * action to it. FillTestCatalogue makes a fixed set that covers groups, versions, a picture and
 * both kinds of control, and TestCatalogueDocument saves that set as text. FillManyEntries makes
 * as many similar entries as asked for.
 */
#include "online/testing/test_catalogue.h"

#include "online/catalogue_filers.h"
#include "online/testing/toc_panel_builders.h"

namespace online::testing {
namespace {

// The collection keeps the entry; the returned pointer is for setting further fields. An empty
// `rtf` leaves the entry without rich text.
TXTocItem* Entry(TXTocCollection& c, const std::string& name, const std::string& group, double date,
                 const std::string& caption, const std::string& rtf) {
  TXTocItem* e = c.Add();
  e->SetDisplayName(name);
  e->GroupName = group;
  e->TocDate = date;
  e->Caption()->SetText(9, caption);
  if (!rtf.empty()) e->Rtf()->SetText(9, rtf);
  return e;
}

TXTocActionItem* Action(TXTocItem& e, const std::string& name, XEngine::TXHitType hit,
                        const std::string& caption, const std::string& argument = {}) {
  TXTocActionItem* a = e.Actions()->Add();
  a->SetDisplayName(name);
  a->SetHit(hit);
  a->LocCaption()->SetText(9, caption);
  if (!argument.empty()) a->Argument()->SetText(9, argument);
  return a;
}

}  // namespace

// An entry whose GroupName is "group" describes a group, and its own name is what member entries
// give as their GroupName. Entries are added to whatever `c` already holds.
void FillTestCatalogue(TXTocCollection& c, const std::string& download_url) {
  // Group entries: the newer group comes first.
  Entry(c, "news", "group", 46000, "News", "");
  Entry(c, "downloads", "group", 46010, "Tools & Downloads", "");
  TXTocItem* old = Entry(c, "update", "news", 45000, "Keldane 1.0 <old>",
                         "{\\rtf1 An update for a version long gone.}");
  old->TocData = "<version>0.0.1</version>";
  TXTocItem* update = Entry(c, "update", "news", 46020, "Keldane 99 is here",
                            "{\\rtf1 {\\b Keldane 99} finds more photos on damaged cards.}");
  update->TocData = "<version>99.0.0.0</version>";
  Action(*update, "site", XEngine::xhtWeb, "What is new", "https://www.example.org/new");
  TXTocItem* welcome = Entry(c, "welcome", "news", 45500, "Welcome",
                             "{\\rtf1 Thank you for using Keldane. Tips & tricks appear here.}");
  Action(*welcome, "hide", XEngine::xhtNone, "Do not show this again");
  TXTocItem* tool = Entry(c, "cardtool", "downloads", 46005, "Card Tool",
                          "{\\rtf1 {\\b Card Tool} checks a memory card for bad sectors "
                          "before you trust it with new photos.\\par Free for Keldane users.}");
  SetPicture(*tool, 100, 75);
  // Matches the name of the action added next; rename both together.
  tool->ImageAction = "download";
  // The address is placed between the tags without escaping, so it must already be valid there.
  TXTocActionItem* get = Action(*tool, "download", XEngine::xhtDownload, "Download Card Tool",
                                "<url>" + download_url +
                                    "</url><file>CardTool.sh</file>"
                                    "<open>1</open>");
  get->LocHint()->SetText(9, "Download and run Card Tool");
  TXTocActionItem* box = Action(*tool, "remind", XEngine::xhtNone, "Remind me of new tools");
  // Type 1 makes this action a check box instead of a link.
  box->ControlType = 1;
}

std::string TestCatalogueDocument(const std::string& download_url) {
  TXTocCollection catalogue;
  FillTestCatalogue(catalogue, download_url);
  std::string document;
  XPulse::Online::SaveCatalogue(catalogue, document);
  return document;
}

// Names and dates follow the index: with a count of 3 the last entry is "entry2", dated 45002. A
// count of 0 adds nothing. No entry describing the "news" group is added.
void FillManyEntries(TXTocCollection& c, int count) {
  for (int i = 0; i < count; ++i) {
    const std::string n = std::to_string(i);
    TXTocItem* e = Entry(c, "entry" + n, "news", 45000 + i, "Entry " + n,
                         "{\\rtf1 {\\b Entry " + n + "} tells about something new.}");
    SetPicture(*e, 100, 75);
    Action(*e, "site", XEngine::xhtWeb, "More", "https://www.example.org/" + n);
    Action(*e, "hide", XEngine::xhtNone, "Hide");
  }
}

}  // namespace online::testing
