/*
 * Checks the table of language texts at each level: the raw id-to-text table, the language object
 * that decodes its entries, the process-wide current language with its localizers, the sorted
 * header list and the documents kept beside the texts. Most inputs are small packs built in
 * memory, one "hex id=packed text" entry to a line. The current language and its list of
 * localizers are shared by the whole process, so the tests that use them work between
 * InitializeUnit and FinalizeUnit.
 */
#include "core/language_table.h"

#include <gtest/gtest.h>

#include "core/string_utils.h"
#include "core/testing/english.h"

#include <string>
#include <utility>
#include <vector>

namespace {

// Packs a plain text the way the table stores it, so that inputs and expected results can both be
// written readably.
std::string Packed(const std::string& text) { return XCore::Strings::EncodeRadixGroups(text, 36); }

// A word stream as the packs store it.
plat::Owned<plat::TMemoryStream> Words(const std::string& lines) {
  plat::Owned<plat::TMemoryStream> s(plat::New<plat::TMemoryStream>());
  s->WriteBuffer(lines.data(), int64_t(lines.size()));
  // Writing leaves the position behind the last byte; a reader that starts at the current position
  // would find nothing.
  s->Seek(0, plat::TSeekOrigin::soBeginning);
  return s;
}

TEST(LanguageTable, LooksTextsUpByIdAndDecodesThemEachTime) {
  plat::Owned<TXLg> lg(plat::New<TXLg>());
  auto words =
      Words("00000001=" + Packed("9") + "\r\n" +        // the language id
            "ZZ=" + Packed("skipped") + "\r\n" +        // not a number
            "00000000=" + Packed("skipped") + "\r\n" +  // id 0
            "1A=" + Packed("short name") + "\r\n" +     // fewer digits
            "0000002B=" + Packed("first") + "\r\n" + "0000002b=" + Packed("second") +
            "\r\n" +  // same id again
            "00000030=" + Packed("one#13#10two") + "\r\n" + "80000030=" + Packed("one#13#10two") +
            "\r\n" + "00000031=\r\n" +  // empty text
            "no equals sign\r\n" + "00000032=" + Packed("caf\xc3\xa9") +
            "=");  // split at the first "="; no break
  lg->LoadTexts(*words, true);
  // The language id is the text of entry 1 read as a decimal number: "9" gives 9.
  EXPECT_EQ(lg->GetLgID(), 9u);
  EXPECT_EQ(lg->GetText(0x1A), "short name");
  // Hex digits match in either case, so 2B and 2b are one id, and a lookup returns the entry that
  // came first.
  EXPECT_EQ(lg->GetText(0x2B), "first");
  // Eight of the eleven lines: the two without a usable id and the one without "=" are left out,
  // while both entries for 2B and the empty text of 31 count.
  EXPECT_EQ(lg->Words().Count(), 8);
  // The same packed text is stored under two ids that differ in the top bit: 0x30 turns "#13#10"
  // into a line break, 0x80000030 hands it over as written.
  EXPECT_EQ(lg->GetText(0x30), "one\r\ntwo");
  EXPECT_EQ(lg->GetText(0x80000030), "one#13#10two");
  EXPECT_EQ(lg->GetText(0x31), "");
  EXPECT_EQ(lg->GetText(0x12345678), "");  // unknown
  EXPECT_EQ(lg->GetText(0), "");
  // Odd length: the last character is dropped.
  EXPECT_EQ(lg->Words().Values(0x32).size() % 2, 1u);
  EXPECT_EQ(lg->GetText(0x32), "caf\xc3\xa9");
}

TEST(LanguageTable, LongLinesAndLineEndsAcrossReadsLoadInOnePass) {
  constexpr size_t kLong = size_t{8} << 20;  // read in 128 steps of 64 KiB
  const std::string nine = Packed("9");
  const std::string head = "00000001=" + nine;
  struct Case {
    const char* what;
    std::string words;
    std::vector<std::pair<uint32_t, size_t>> want;  // id and stored length
  };
  // In the last two cases the 9 characters of "00000002=" and 65526 letters make 65535 bytes, so
  // the CR is byte 65536, the last of the first read. The next read then begins with the LF, which
  // must not count as another line end, or with the first digit of the next entry, which must not
  // be swallowed.
  const Case cases[] = {
      {"one long line without an end", "00000002=" + std::string(kLong, 'A'), {{2, kLong}}},
      {"a long line before a short one",
       "00000002=" + std::string(kLong, 'A') + "\r\n" + head + "\r\n",
       {{2, kLong}, {1, nine.size()}}},
      {"a long line that is no entry", std::string(kLong, 'Z') + "\r\n" + head, {{1, nine.size()}}},
      {"CR LF split between two reads",
       "00000002=" + std::string(65536 - 10, 'B') + "\r\n" + head,
       {{2, 65536 - 10}, {1, nine.size()}}},
      {"a lone CR at the end of a read",
       "00000002=" + std::string(65536 - 10, 'B') + "\r" + head + "\r",
       {{2, 65536 - 10}, {1, nine.size()}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TXW table;
    auto words = Words(c.words);
    ASSERT_TRUE(table.LoadFromStream(*words));
    // Stops the test on a wrong count, because the loop below uses the expected count to index the
    // table.
    ASSERT_EQ(table.Count(), static_cast<int>(c.want.size()));
    for (size_t i = 0; i < c.want.size(); ++i) {
      EXPECT_EQ(table.Items(static_cast<int>(i)).Key, c.want[i].first);
      // Lengths are those of the stored, still packed text, so the runs of A and B never have to
      // decode to anything.
      EXPECT_EQ(table.Items(static_cast<int>(i)).Value.size(), c.want[i].second);
    }
  }
}

TEST(LanguageTable, WithoutALanguageIdTheIdIsZero) {
  plat::Owned<TXLg> lg(plat::New<TXLg>());
  EXPECT_EQ(lg->GetLgID(), 0u);
  // Entry 1 exists here, but its text is not a number.
  auto words = Words("00000001=" + Packed("x9") + "\r\n");
  lg->LoadTexts(*words, true);
  EXPECT_EQ(lg->GetLgID(), 0u);
}

TEST(LanguageTable, AReloadReplacesTheTableWhereALoadAddsToIt) {
  plat::Owned<TXLg> lg(plat::New<TXLg>());
  auto first = Words("00000001=" + Packed("9") + "\r\n0000002B=" + Packed("old") + "\r\n");
  lg->LoadTexts(*first, true);
  auto second = Words("00000001=" + Packed("1031") + "\r\n");
  second->Seek(0, plat::TSeekOrigin::soEnd);  // a reload reads from the start all the same
  lg->ReloadFromStream(*second);
  // Since the first entry of an id wins a lookup, old entries left in place would still answer 9
  // here and "old" below.
  EXPECT_EQ(lg->GetLgID(), 1031u);
  EXPECT_EQ(lg->GetText(0x2B), "");
}

// Texts of the embedded English pack that the folders above core declare
// (two disk-image log lines, a button of the read-error question and the
// slow-disk question), asked for here by their numbers.
constexpr uint32_t kImageCreating = 0x87000101;
constexpr uint32_t kImageFinished = 0x87000105;
constexpr uint32_t kSkipThisCluster = 0x82009214;
constexpr uint32_t kSlowDiskQuestion = 0x87000201;

TEST(LanguageTable, TheCurrentLanguageTakesTheEmbeddedEnglishPack) {
  // Drops whatever an earlier test in this process left in the current language, so that the id
  // below starts from zero.
  XPulse::Lg::FinalizeUnit();
  XPulse::Lg::InitializeUnit();
  EXPECT_EQ(XPulse::Lg::CurrentLgID(), 0u);  // empty until a pack is loaded
  ASSERT_TRUE(core::test::LoadEnglish());
  EXPECT_EQ(XPulse::Lg::CurrentLgID(), 9u);
  EXPECT_EQ(XPulse::Lg::CurrentLgIDHex(), "0009");
  // The placeholder comes back untouched; filling it in is up to the caller.
  EXPECT_EQ(XPulse::Lg::GetText(kImageCreating), "Creating the disk image file %s");
  EXPECT_EQ(XPulse::Lg::GetText(kSkipThisCluster), "Skip this cluster");
  EXPECT_EQ(XPulse::Lg::GetText(kSlowDiskQuestion),
            "The disk reads very slowly and may be damaged.\r\n"
            "Do you want to stop the scan and close the program?");
  EXPECT_EQ(XPulse::Lg::GetText(0x7FFFFFFF), "");

  // A loaded pack replaces the texts; callers ask by the same id.
  plat::Owned<TXLg> german(plat::New<TXLg>());
  auto words = Words("00000001=" + Packed("7") + "\r\n87000105=" + Packed("Fertig.") + "\r\n");
  german->LoadTexts(*words, true);
  XPulse::Lg::CurrentLg()->Assign(german.get());
  EXPECT_EQ(XPulse::Lg::CurrentLgIDHex(), "0007");
  EXPECT_EQ(XPulse::Lg::GetText(kImageFinished), "Fertig.");
  // The assigned pack lacks this id, and no English text shows through: the whole table was
  // replaced, not merged.
  EXPECT_EQ(XPulse::Lg::GetText(kImageCreating), "");
  XPulse::Lg::FinalizeUnit();
  // Lookups stay possible after the unit is finalized and give an empty text.
  EXPECT_EQ(XPulse::Lg::GetText(kImageFinished), "");
}

struct LocalizedWindow {
  int localized = 0;
  void Localize() { ++localized; }
};

TEST(LanguageTable, LocalizersRunOnRegistrationAndOnEveryChange) {
  XPulse::Lg::InitializeUnit();
  LocalizedWindow a, b;
  auto pa = TXAnyProcedure::Of<&LocalizedWindow::Localize>(&a);
  auto pb = TXAnyProcedure::Of<&LocalizedWindow::Localize>(&b);
  XPulse::Lg::RegisterLocalizer(pa);
  EXPECT_EQ(a.localized, 1);
  XPulse::Lg::SuspendLocalizers();
  XPulse::Lg::RegisterLocalizer(pb);
  XPulse::Lg::RegisterLocalizer(pa);  // listed once
  EXPECT_EQ(b.localized, 0);
  // While suspended, registering only lists a procedure. Resuming with true then runs the list
  // once: a goes from 1 to 2 although it was registered twice, and b gets its first call.
  XPulse::Lg::ResumeLocalizers(true);
  EXPECT_EQ(a.localized, 2);
  EXPECT_EQ(b.localized, 1);
  auto words = Words("00000001=" + Packed("9") + "\r\n");
  XPulse::Lg::CurrentLg()->LoadTexts(*words, true);  // a change of the current language
  EXPECT_EQ(a.localized, 3);
  XPulse::Lg::UnregisterLocalizer(pa);
  XPulse::Lg::LanguageChanged();
  EXPECT_EQ(a.localized, 3);
  // One call each from the resume, the load and LanguageChanged; a missed the last because it was
  // unregistered before it.
  EXPECT_EQ(b.localized, 3);
  XPulse::Lg::FinalizeUnit();
}

TEST(LanguageTable, AFailingOrRemovedLocalizerDoesNotStopTheOthers) {
  XPulse::Lg::InitializeUnit();
  struct Windows {
    std::vector<std::string> log;
    TXAnyProcedure second;
    void First() {
      log.push_back("first");
      XPulse::Lg::UnregisterLocalizer(second);  // closes the next window
    }
    void Second() { log.push_back("second"); }
    void Failing() {
      log.push_back("failing");
      throw std::runtime_error("no caption");
    }
    void Last() { log.push_back("last"); }
  } w;
  // Must be set before the localizers run, since First unregisters by this value.
  w.second = TXAnyProcedure::Of<&Windows::Second>(&w);
  // Without the suspension each procedure would run as it is registered, and the log would not
  // show one pass over the complete list.
  XPulse::Lg::SuspendLocalizers();
  XPulse::Lg::RegisterLocalizer(TXAnyProcedure::Of<&Windows::First>(&w));
  XPulse::Lg::RegisterLocalizer(w.second);
  XPulse::Lg::RegisterLocalizer(TXAnyProcedure::Of<&Windows::Failing>(&w));
  XPulse::Lg::RegisterLocalizer(TXAnyProcedure::Of<&Windows::Last>(&w));
  XPulse::Lg::ResumeLocalizers(true);
  // "second" was removed before its turn came, and the exception from Failing ended neither the
  // pass nor the test.
  EXPECT_EQ(w.log, (std::vector<std::string>{"first", "failing", "last"}));
  XPulse::Lg::FinalizeUnit();
}

TEST(LanguageHeaders, SortPutsTheDefaultLanguageFirstAndTheRestByName) {
  TXLgHeaderList list(false);
  plat::Owned<TXLgHeader> en(plat::New<TXLgHeader>()), de(plat::New<TXLgHeader>()),
      cs(plat::New<TXLgHeader>());
  en->SetName("English");
  en->LgID = 9;
  de->SetName("deutsch");
  de->LgID = 7;
  cs->SetName("Cesky");
  cs->LgID = 5;
  plat::Owned<plat::TMemoryStream> pack(plat::New<plat::TMemoryStream>());
  cs->Stream = pack.get();
  // Added with the default language last, so Sort has to move English from index 2 to 0 and
  // "deutsch" from 0 to 2.
  for (TXLgHeader* h : {de.get(), cs.get(), en.get()}) list.Add(h);
  list.Sort();
  EXPECT_EQ(list.Items(0), en.get());
  EXPECT_EQ(list.Items(1), cs.get());
  EXPECT_EQ(list.Items(2), de.get());
  EXPECT_EQ(list.IndexOfLgID(7), 2);
  EXPECT_EQ(list.IndexOfLgID(4), -1);
  // Only cs has a stream, which is what marks a header as embedded; sorting left it at 1.
  EXPECT_EQ(list.IndexOfEmbedded(), 1);
}

TEST(LanguageDocuments, AreFoundByNameWithoutRegardToCase) {
  plat::Owned<TXLg> lg(plat::New<TXLg>());
  auto help = Words("{\\rtf1 help}");
  ASSERT_NE(lg->AddItem(".rtf", *help, "Help"), nullptr);
  plat::TMemoryStream& found = lg->GetItemStream("HELP");
  // The stream's bytes carry no terminating zero, so the length has to come from Size.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(found.Memory()), size_t(found.Size())),
            "{\\rtf1 help}");
  EXPECT_EQ(lg->GetItemStream("Licence").Size(), 0);
  // A missing name still yields a usable stream, but one shared by all missing names: anything
  // written into it would show up for the others.
  EXPECT_EQ(&lg->GetItemStream("Licence"), &lg->GetItemStream("Other"));  // the shared empty one
}

}  // namespace
