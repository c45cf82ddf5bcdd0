/*
 * Tests published properties on a small component that covers most kinds, from integers to an
 * event. The tests reach its table either through the class's Properties() or by name through
 * SetPropText and GetPropText, which check the text forms. The sub-object class and the derived
 * widget show properties reached through an object property and a redeclared one. Loops over cases
 * make a new widget each time, so no case sees a value left by another.
 */
#include "platform/properties.h"

#include <gtest/gtest.h>

#include <clocale>

#include "platform/persistent.h"

namespace {

enum TShape { shNone, shBox, shRound };
enum TEdge : uint32_t { egLeft = 1, egTop = 2, egRight = 4 };

class TLevelPart : public plat::TPersistent {
  PLAT_CLASS(TLevelPart, plat::TPersistent)

 public:
  int32_t Level = 0;
  // Given only a data member, the table reads and writes Level in place, so no setter is needed.
  static void DescribeProperties(plat::TPropTable& t) { t.Integer("Level", &TLevelPart::Level); }
};

class TWidget : public plat::TComponent {
  PLAT_CLASS(TWidget, plat::TComponent)

 public:
  // The Lines case expects "a\nb\n" back exactly, so the list must join its lines with a bare line
  // feed.
  TWidget() { lines_.SetLineBreak("\n"); }

  int32_t Width() const { return width_; }
  void SetWidth(int32_t w) { width_ = w; }
  bool HasCaption() const { return !caption_.empty(); }

  int64_t Big = 0;
  bool Visible = true;
  TShape Shape = shNone;
  uint32_t Edges = 0;
  double Ratio = 0;
  std::string caption_;
  std::string on_click_;

  plat::TStringList* Lines() { return &lines_; }
  TLevelPart* Part() { return &part_; }

  static void DescribeProperties(plat::TPropTable& t) {
    t.Integer("Width", &TWidget::Width, &TWidget::SetWidth, 0);
    t.Int64("Big", &TWidget::Big);
    // The nullptr only fills the setter's place so that the default can follow. Setter() then
    // writes the data member itself, so Visible stays writable.
    t.Boolean("Visible", &TWidget::Visible, nullptr, true);
    t.Enum("Shape", {"shNone", "shBox", "shRound"}, &TWidget::Shape, nullptr, shNone);
    // Names stand for bits in order, so "[egLeft,egRight]" is 1 + 4 = 5. No default is given,
    // which leaves HasDefault false.
    t.Set("Edges", {"egLeft", "egTop", "egRight"}, &TWidget::Edges);
    t.Float("Ratio", &TWidget::Ratio);
    t.String("Caption", &TWidget::caption_).Stored(&TWidget::HasCaption);
    // Lines and Part have getter functions and no setter, so SetObj stays empty. Text for Lines
    // goes into the list that the getter answers.
    t.Strings("Lines", &TWidget::Lines);
    t.Object("Part", &TWidget::Part);
    t.Method("OnClick", &TWidget::on_click_);
  }

 private:
  int32_t width_ = 0;
  plat::TStringList lines_;
  TLevelPart part_;
};

TEST(Properties, AreListedInDeclarationOrderAfterTheInheritedOnes) {
  std::vector<std::string> names;
  for (const auto& p : TWidget::StaticClass().Properties().All()) names.push_back(p.Name);
  EXPECT_EQ(names,
            (std::vector<std::string>{"Name", "Tag", "Width", "Big", "Visible", "Shape", "Edges",
                                      "Ratio", "Caption", "Lines", "Part", "OnClick"}));
  EXPECT_EQ(TWidget::StaticClass().Properties().Find("wIdTh")->Name, "Width");
  EXPECT_EQ(TWidget::StaticClass().Properties().Find("Height"), nullptr);
}

TEST(Properties, EveryKindRoundTripsThroughItsText) {
  struct Case {
    const char* name;
    std::string text;
  };
  // -9000000000 needs more than 32 bits, 0.1 has no exact double and must still come back short,
  // and the caption's quote and # pass through unescaped.
  const Case cases[] = {
      {"Width", "-17"},     {"Big", "-9000000000"},        {"Visible", "False"},
      {"Shape", "shRound"}, {"Edges", "[egLeft,egRight]"}, {"Edges", "[]"},
      {"Ratio", "0.1"},     {"Ratio", "-2.5e+300"},        {"Caption", "it's #1"},
      {"Lines", "a\nb\n"},  {"OnClick", "ButtonClick"},    {"Tag", "42"},
  };
  for (const auto& c : cases) {
    auto w = plat::MakeOwned<TWidget>(nullptr);
    plat::SetPropText(*w, c.name, c.text);
    EXPECT_EQ(plat::GetPropText(*w, c.name), c.text) << c.name;
  }
}

TEST(Properties, TextReadingIsLenientAboutCaseBlanksAndHex) {
  struct Case {
    const char* name;
    std::string in, out;
  };
  // Output is in one fixed form: names as declared, set elements in bit order whatever the input
  // order, $10 read as hex 16, and a whole float without a point.
  const Case cases[] = {
      {"Visible", "true", "True"}, {"Visible", "0", "False"},
      {"Shape", "SHBOX", "shBox"}, {"Edges", "[ egTop , egleft ]", "[egLeft,egTop]"},
      {"Width", " $10 ", "16"},    {"Ratio", "3", "3"},
  };
  for (const auto& c : cases) {
    auto w = plat::MakeOwned<TWidget>(nullptr);
    plat::SetPropText(*w, c.name, c.in);
    EXPECT_EQ(plat::GetPropText(*w, c.name), c.out) << c.name << " " << c.in;
  }
}

TEST(Properties, TextThatDoesNotFitRaises) {
  struct Case {
    const char* name;
    std::string text;
  };
  // 4294967296 is 2^32, which would turn into 0 if it were cut to 32 bits instead of refused. A
  // set needs its brackets, and Part, which has no setter, takes no text.
  const Case cases[] = {
      {"Width", "12a"},    {"Width", "4294967296"}, {"Visible", "maybe"}, {"Shape", "shOval"},
      {"Edges", "egLeft"}, {"Edges", "[egBottom]"}, {"Ratio", "1,5"},     {"Part", "x"},
  };
  for (const auto& c : cases) {
    auto w = plat::MakeOwned<TWidget>(nullptr);
    EXPECT_THROW(plat::SetPropText(*w, c.name, c.text), plat::EPropertyError) << c.name;
  }
  auto w = plat::MakeOwned<TWidget>(nullptr);
  EXPECT_THROW(plat::GetPropText(*w, "Height"), plat::EPropertyError);
}

TEST(Properties, FloatsUseAPointWhateverTheLocale) {
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  // Copied because a later setlocale call may overwrite the string that the pointer refers to.
  const std::string saved = old ? old : "C";
  // A failed setlocale leaves the locale as it was, so skipping here needs no restore.
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) GTEST_SKIP() << "no German locale";
  auto w = plat::MakeOwned<TWidget>(nullptr);
  plat::SetPropText(*w, "Ratio", "1.25");
  EXPECT_EQ(w->Ratio, 1.25);
  EXPECT_EQ(plat::GetPropText(*w, "Ratio"), "1.25");
  // The locale belongs to the whole process. The checks above are EXPECTs, so a failed comparison
  // still gets here.
  std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(Properties, DefaultsAndStoredConditionsDecideWhatIsWritten) {
  auto w = plat::MakeOwned<TWidget>(nullptr);
  const auto& t = TWidget::StaticClass().Properties();
  EXPECT_TRUE(t.Find("Width")->IsDefault(*w));
  EXPECT_TRUE(t.Find("Visible")->IsDefault(*w));
  EXPECT_FALSE(t.Find("Edges")->IsDefault(*w));  // no declared default: always written
  // Float declares a default of 0 when none is given, unlike Set.
  EXPECT_TRUE(t.Find("Ratio")->IsDefault(*w));
  // The stored condition is separate from the default: HasCaption is false while the caption is
  // empty.
  EXPECT_FALSE(t.Find("Caption")->IsStored(*w));
  EXPECT_FALSE(t.Find("Name")->IsStored(*w));
  w->SetWidth(3);
  w->Visible = false;
  w->caption_ = "x";
  EXPECT_FALSE(t.Find("Width")->IsDefault(*w));
  EXPECT_FALSE(t.Find("Visible")->IsDefault(*w));
  EXPECT_TRUE(t.Find("Caption")->IsStored(*w));
}

TEST(Properties, ObjectPropertiesGiveTheSubObject) {
  auto w = plat::MakeOwned<TWidget>(nullptr);
  const plat::TPropInfo& p = plat::GetPropInfo(*w, "Part");
  EXPECT_EQ(p.Kind, plat::TTypeKind::tkClass);
  EXPECT_EQ(p.ObjClass, &TLevelPart::StaticClass());
  EXPECT_FALSE(p.Writable());
  plat::TObject* part = plat::GetObjectProp(*w, p);
  // ASSERT stops the test here, before a wrong pointer is written through.
  ASSERT_EQ(part, w->Part());
  // part is only a TObject here, so Level has to be found through the object's actual class.
  plat::SetPropText(*part, "Level", "7");
  EXPECT_EQ(w->Part()->Level, 7);
}

class TWideWidget : public TWidget {
  PLAT_CLASS(TWideWidget, TWidget)

 public:
  // The constructor must set the same value as the declared default. Writers skip a Width of 100,
  // and a newly made object then has to start at 100 for the value to survive.
  TWideWidget() { SetWidth(100); }
  static void DescribeProperties(plat::TPropTable& t) {
    t.Integer("Width", &TWidget::Width, &TWidget::SetWidth, 100);
  }
};

TEST(Properties, ARedeclaredPropertyKeepsItsPlaceAndTakesTheNewDefault) {
  const auto& t = TWideWidget::StaticClass().Properties();
  EXPECT_EQ(t.Count(), TWidget::StaticClass().Properties().Count());
  // Index 2 because the inherited Name and Tag come first.
  EXPECT_EQ(t.All()[2].Name, "Width");
  EXPECT_EQ(t.All()[2].DefaultOrd, 100);
}

TEST(Properties, BooleanTextRule) {
  struct Case {
    const char* text;
    bool ok, value;
  };
  const Case cases[] = {{"True", true, true}, {"FALSE", true, false}, {"-1", true, true},
                        {"0", true, false},   {"yes", false, false},  {"", false, false}};
  for (const auto& c : cases) {
    bool v = false;
    EXPECT_EQ(plat::TryStrToBool(c.text, v), c.ok) << c.text;
    // The value is compared only when the text was accepted; after a refusal nothing is expected
    // of it.
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
}

}  // namespace
