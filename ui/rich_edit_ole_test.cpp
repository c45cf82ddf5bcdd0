/*
 * Checks the OLE side of the rich edit: the info objects behind the object and link property
 * pages, and the callback object the edit hands out. The fixture supplies a fresh edit, a
 * temporary directory and a message box that records its text instead of showing it. Tests load
 * RTF with generated PNG pictures, build an info object for a character position and compare its
 * answers with what the edit itself reports. An object takes one character position, so the
 * picture after a single letter is at 1.
 */
#include "ui/rich_edit_ole.h"

#include <gtest/gtest.h>

#include "platform/forms.h"
#include "platform/testing/media_builders.h"
#include "ui/message_box_proc.h"
#include "ui/rich_edit.h"
#include "ui/testing/style_skins_fixture.h"

namespace {

// Writes the high half of a byte first, so 0x1F becomes "1f", the form in which RTF carries
// picture data.
std::string Hex(const std::vector<uint8_t>& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (const uint8_t b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

// The space after \pich ends that control word. Without it the first hex digits would be read as
// part of the height.
std::string PngPicture(int width, int height) {
  return "{\\pict\\pngblip\\picw" + std::to_string(width) + "\\pich" + std::to_string(height) +
         " " + Hex(plat::test::MakeOpaquePng(width, height, plat::clRed)) + "}";
}

// An RTF path: backslashes doubled inside the field's quotes, and again for RTF.
std::string FieldPath(const std::string& path) {
  std::string out;
  // The literal is four backslashes: RTF reading halves them to two and the field's quoting halves
  // those to one.
  for (const char c : path) out += c == '\\' ? std::string("\\\\\\\\") : std::string(1, c);
  return out;
}

// Box is installed by its address with no object behind it, so the record has to be static. It
// therefore outlives a test, and SetUp empties it.
struct TMessages {
  static inline std::vector<std::pair<std::string, std::string>> seen;
  static int Box(const std::string& text, const std::string& caption, const TXMessageIcon&,
                 int default_tag, const plat::TClass&) {
    seen.emplace_back(text, caption);
    // Answering with the default tag lets the caller carry on as if the default button had been
    // pressed.
    return default_tag;
  }
};

class RichEditOle : public ui::testing::TWithStyleSkins {
 protected:
  void SetUp() override {
    TWithStyleSkins::SetUp();
    saved_box_ = MessageBoxProc;
    MessageBoxProc = &TMessages::Box;
    TMessages::seen.clear();
    dir_ = plat::test::MakeTempDir();
    edit_.reset(plat::New<TXRichEdit>());
  }
  void TearDown() override {
    // The edit goes first, while the recording box is still installed, so a message raised during
    // its destruction would not open a real box.
    edit_.reset();
    MessageBoxProc = saved_box_;
    TWithStyleSkins::TearDown();
  }
  // "a", a picture linked to `file` (made 6 x 3), then "b": the object is at 1.
  void LoadLinked(const std::string& file) {
    plat::test::WriteFile(file, plat::test::MakeOpaquePng(6, 3, plat::clBlue));
    // The doubled backslash before d leaves a single one once the RTF is read, which makes it a
    // field switch.
    edit_->SetRichText("{\\rtf1 a{\\field{\\*\\fldinst INCLUDEPICTURE \"" + FieldPath(file) +
                       "\" \\\\d}{\\fldrslt " + PngPicture(4, 2) + "}}b}");
    // Loading must not count as a change: the tests read Modified() to see what the info object's
    // calls did.
    edit_->SetModified(false);
  }
  TXReObject Record(int position) const {
    plat::TMemoObject object;
    // An ASSERT cannot be used in a function that returns a value, so after a failure the test
    // goes on with a default object.
    EXPECT_TRUE(edit_->ObjectAt(position, object));
    return TXReObject{position, edit_.get(), object.Aspect, object.Linked ? kReoLink : 0u};
  }

  TXMessageBoxProc saved_box_ = nullptr;
  std::string dir_;
  plat::Owned<TXRichEdit> edit_;
};

TEST_F(RichEditOle, TheObjectLocationNamesTheTitleWhenThereIsOne) {
  // The application title is shared by the whole process, so it is kept here and put back at the
  // end.
  const std::string saved = plat::Application().Title();
  plat::Application().SetTitle("Keldane");
  TXRichEditOleUIObjInfo info(edit_.get(), TXReObject{});
  EXPECT_EQ(info.GetObjectLocation(), "Keldane");
  edit_->SetTitle("Readme");
  // The same info object gives the new answer, so the title is read at the time of the call and
  // not when the object is built.
  EXPECT_EQ(info.GetObjectLocation(), "Readme - Keldane");
  EXPECT_EQ(info.GetObjectSize(), -1);
  plat::Application().SetTitle(saved);
}

TEST_F(RichEditOle, TheGeneralPageReadsThePictureAnRtfObjectShows) {
  edit_->SetRichText("{\\rtf1 x{\\object\\objemb{\\*\\objclass Paint.Picture}{\\result " +
                     PngPicture(4, 2) + "}}" + PngPicture(2, 2) + "}");
  edit_->HandleNeeded();
  // "x" is at 0, the embedded object at 1 and the plain picture at 2. The first takes its type
  // from \objclass, the second from its picture format.
  ASSERT_EQ(edit_->ObjectPositions(), (std::vector<int>{1, 2}));
  struct Case {
    int position;
    const char* type;
    const char* short_type;
    const char* class_id;
  };
  for (const Case c :
       {Case{1, "Paint.Picture", "Paint", "Paint.Picture"}, Case{2, "PNG Picture", "PNG", "PNG"}}) {
    TXRichEditOleUIObjInfo info(edit_.get(), Record(c.position));
    int size = 0;
    std::string type, short_type, location, class_id;
    EXPECT_EQ(info.GetObjectInfo(0, size, type, short_type, location), kOleOk);
    EXPECT_EQ(size, -1);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(short_type, c.short_type);
    EXPECT_EQ(info.GetConvertInfo(0, class_id), kOleOk);
    EXPECT_EQ(class_id, c.class_id);
    EXPECT_EQ(info.ConvertObject(0, "Other"), kOleNotImpl);
  }
  // The arguments are start and length: 1 and 2 cover both objects, while 0 and 2 cover the letter
  // and one object, which is why stMultiObject is then missing.
  edit_->Select(1, 2);
  EXPECT_EQ(edit_->SelectionType(), stObject | stMultiObject);
  edit_->Select(0, 2);
  EXPECT_EQ(edit_->SelectionType(), stText | stObject);
  plat::TMemoObject one;
  // A selection that mixes text with an object does not count as one selected object.
  EXPECT_FALSE(edit_->SelectedObject(one));
  edit_->Select(2, 1);
  EXPECT_TRUE(edit_->SelectedObject(one));
  EXPECT_EQ(one.Position, 2);
}

TEST_F(RichEditOle, IconViewAndBackKeepsTheModifiedFlag) {
  edit_->SetRichText("{\\rtf1 a" + PngPicture(40, 20) + "}");
  edit_->SetModified(false);
  TXRichEditOleUIObjInfo info(edit_.get(), Record(1));
  plat::TBitmap icon;
  // Starting at -1 shows that the expected 0 was really written by the call.
  int aspect = 0, scale = -1;
  EXPECT_EQ(info.GetViewInfo(0, &icon, aspect, scale), kOleOk);
  EXPECT_EQ(aspect, plat::kAspectContent);
  EXPECT_EQ(scale, 0);
  EXPECT_EQ(icon.Width(), 32);
  ASSERT_EQ(info.SetViewInfo(0, &icon, plat::kAspectIcon, 0, false), kOleOk);
  plat::TMemoObject object;
  ASSERT_TRUE(edit_->ObjectAt(1, object));
  EXPECT_EQ(object.Aspect, plat::kAspectIcon);
  // The object now takes the icon's width of 32 in place of the picture's 40.
  EXPECT_EQ(object.Size.cx, 32);
  EXPECT_EQ(info.GetViewAspect(), plat::kAspectIcon);
  // No icon is needed on the way back. The picture was kept, so the width returns to 40.
  ASSERT_EQ(info.SetViewInfo(0, nullptr, plat::kAspectContent, 0, false), kOleOk);
  ASSERT_TRUE(edit_->ObjectAt(1, object));
  EXPECT_EQ(object.Aspect, plat::kAspectContent);
  EXPECT_EQ(object.Size.cx, 40);
  EXPECT_FALSE(edit_->Modified());
  // 7 is neither the content nor the icon aspect.
  EXPECT_EQ(info.SetViewInfo(0, nullptr, 7, 0, false), kOleFail);
}

TEST_F(RichEditOle, TheLinkPageReadsAndChangesTheOneLink) {
  const std::string file = dir_ + "/linked.png";
  LoadLinked(file);
  plat::IRef<TXRichEditOleUILinkInfo> info(new TXRichEditOleUILinkInfo(edit_.get(), Record(1)));
  // The walk over links starts with 0, which yields the edit, and passing 1 ends it.
  EXPECT_EQ(info->GetNextLink(0), edit_.get());
  EXPECT_EQ(info->GetNextLink(1), nullptr);
  std::string name, full, short_type;
  uint32_t file_length = 0;
  ASSERT_EQ(info->GetLinkSource(0, name, file_length, full, short_type), kOleOk);
  EXPECT_EQ(name, file);
  // This is the length of the path text, not the size of the file on disk.
  EXPECT_EQ(file_length, file.size());
  EXPECT_EQ(full, "PNG Picture");
  uint32_t update = 0;
  EXPECT_EQ(info->GetLinkUpdateOptions(0, update), kOleOk);
  EXPECT_EQ(update, kOleUpdateAlways);
  EXPECT_FALSE(edit_->Modified());

  // Only link changes mark the document modified.
  EXPECT_EQ(info->SetLinkUpdateOptions(0, kOleUpdateOnCall), kOleOk);
  EXPECT_EQ(info->GetLinkUpdateOptions(0, update), kOleOk);
  EXPECT_EQ(update, kOleUpdateOnCall);
  EXPECT_TRUE(edit_->Modified());

  // Updating reads the file again: its picture is 6 x 3, so the height follows.
  edit_->SetModified(false);
  EXPECT_EQ(info->UpdateLink(0, false, false), kOleOk);
  plat::TMemoObject object;
  ASSERT_TRUE(edit_->ObjectAt(1, object));
  // Cross-multiplying compares the proportions 6 : 3 without rounding, whatever unit the sizes are
  // in.
  EXPECT_EQ(object.Size.cy * 6, object.Size.cx * 3);
  EXPECT_TRUE(edit_->Modified());

  const std::string other = dir_ + "/other.png";
  plat::test::WriteFile(other, plat::test::MakeOpaquePng(8, 8, plat::clGreen));
  uint32_t eaten = 0;
  EXPECT_EQ(info->SetLinkSource(0, other, eaten, true), kOleOk);
  EXPECT_EQ(eaten, other.size());
  ASSERT_TRUE(edit_->ObjectAt(1, object));
  EXPECT_EQ(object.LinkSource, other);
  // The new file is 8 x 8, so equal sides show that the picture was read from it.
  EXPECT_EQ(object.Size.cy, object.Size.cx);
  EXPECT_TRUE(TMessages::seen.empty());

  // Opening the source selects the linked object, one character at position 1.
  EXPECT_EQ(info->OpenLinkSource(0), kOleOk);
  EXPECT_EQ(edit_->SelStart(), 1);
  EXPECT_EQ(edit_->SelLength(), 1);
}

TEST_F(RichEditOle, AnInvalidSourceAndBreakingTheLinkAreRefusedWithTheirMessages) {
  const std::string file = dir_ + "/linked.png";
  LoadLinked(file);
  const std::string before = [&] {
    std::string rtf;
    edit_->GetRichText(rtf);
    return rtf;
  }();
  plat::IRef<TXRichEditOleUILinkInfo> info(new TXRichEditOleUILinkInfo(edit_.get(), Record(1)));
  uint32_t eaten = 0;
  // No file of this name was written, so the source is refused and the old link stays.
  EXPECT_EQ(info->SetLinkSource(0, dir_ + "/elsewhere.png", eaten, false), kOleFail);
  EXPECT_EQ(info->CancelLink(0), kOleNotImpl);
  using Seen = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(TMessages::seen, (Seen{{"Cannot link to an invalid source.", "Link Properties"},
                                   {"Break link operation is not supported.", "Link Properties"}}));
  std::string after;
  edit_->GetRichText(after);
  // Comparing the whole RTF shows that neither refusal touched the document.
  EXPECT_EQ(after, before);
  EXPECT_FALSE(edit_->Modified());
}

TEST_F(RichEditOle, TheCallbackGivesStorageAndTheFormAsTheInPlaceFrame) {
  TXRichEditOleCallback& callback = edit_->OleCallback();
  plat::Owned<plat::TStream> storage;
  EXPECT_EQ(callback.GetNewStorage(storage), kOleOk);
  EXPECT_NE(storage, nullptr);
  plat::TCustomForm *frame = nullptr, *doc = nullptr;
  TXOleInPlaceFrameInfo info;
  EXPECT_EQ(callback.GetInPlaceContext(frame, doc, info), kOleNotImpl);  // no form
  EXPECT_EQ(callback.ShowContainerUI(false), kOleNotImpl);

  plat::Owned<plat::TForm> form(plat::New<plat::TForm>());
  edit_->SetParent(form.get());
  edit_->SetAllowInPlace(false);
  EXPECT_EQ(callback.GetInPlaceContext(frame, doc, info), kOleNotImpl);
  edit_->SetAllowInPlace(true);
  ASSERT_EQ(callback.GetInPlaceContext(frame, doc, info), kOleOk);
  EXPECT_EQ(frame, form.get());
  EXPECT_EQ(doc, form.get());
  EXPECT_FALSE(info.MDIApp);
  EXPECT_EQ(info.Frame, form.get());
  // The frame obtained by GetInPlaceContext is what makes these calls succeed. Showing the
  // container's own UI again lets go of it, so a second true finds none.
  EXPECT_EQ(callback.ShowContainerUI(false), kOleOk);
  EXPECT_EQ(callback.ShowContainerUI(true), kOleOk);
  EXPECT_EQ(callback.ShowContainerUI(true), kOleNotImpl);  // the frame is released

  EXPECT_EQ(callback.QueryInsertObject(0), kOleOk);
  EXPECT_EQ(callback.DeleteObject(0), kOleOk);
  EXPECT_EQ(callback.QueryAcceptData(false), kOleOk);
  EXPECT_EQ(callback.ContextSensitiveHelp(true), kOleOk);
  EXPECT_EQ(callback.GetClipboardData(), kOleNotImpl);
  EXPECT_EQ(callback.GetDragDropEffect(), kOleNotImpl);
  EXPECT_EQ(callback.GetContextMenu(), kOleNotImpl);
  // Its count never frees it: the rich edit does.
  EXPECT_EQ(callback._AddRef(), 1);
  EXPECT_EQ(callback._Release(), 0);
  // The form is local and is destroyed before TearDown resets the edit, so the edit must leave it
  // first.
  edit_->SetParent(nullptr);
}

TEST_F(RichEditOle, WithoutObjectsLoadedPicturesAreLeftOut) {
  const std::string rtf = "{\\rtf1 a" + PngPicture(4, 2) + "b}";
  edit_->SetRichText(rtf);
  EXPECT_EQ(edit_->ObjectCount(), 1);
  edit_->SetAllowObjects(false);
  // The setting acts while loading, so the same RTF is loaded again. The letters close up to "ab"
  // where the picture was.
  edit_->SetRichText(rtf);
  EXPECT_EQ(edit_->ObjectCount(), 0);
  EXPECT_EQ(edit_->Lines().Text(), "ab\r\n");
  // Objects are allowed again so that the stream mode alone accounts for the second zero.
  edit_->SetAllowObjects(true);
  edit_->SetStreamMode(smNoObjects);
  edit_->SetRichText(rtf);
  EXPECT_EQ(edit_->ObjectCount(), 0);
}

}  // namespace
