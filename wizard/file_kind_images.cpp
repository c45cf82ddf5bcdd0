#include "wizard/file_kind_images.h"

#include <algorithm>
#include <exception>

#include "core/image_drawing.h"
#include "platform/themes.h"
#include "recovery/scan_format.h"

namespace wizard {

namespace {

namespace draw = XMedia::VCL::Graphics;

// The list index where each kind's extensions start.
struct TKindStarts {
  int video;
  int audio;
};

TKindStarts KindStarts() {
  const int video = 3 + static_cast<int>(ImageExtensions().size());
  return {video, video + static_cast<int>(VideoExtensions().size())};
}

const TXImageObject* FindImage(TXImageCollection* images, const std::string& name) {
  if (!images) return nullptr;
  TXImageItem* item = images->FindByName(name);
  return item ? item->Data() : nullptr;
}

void AddBitmap(TXImageCollection& images, const std::string& name, plat::TBitmap& bitmap) {
  TXImageItem* item = images.Add();
  item->SetName(name);
  item->Data()->LoadFromObject(&bitmap);
}

// The two bitmaps both builders draw with: the kind's background and the
// entry being made.
class TKindPainter {
 public:
  TKindPainter(int width, int height, plat::TColor background)
      : all_(plat::Rect(0, 0, width, height)), colour_(background) {
    for (plat::TBitmap* bitmap : {&background_, &work_}) {
      bitmap->SetPixelFormat(plat::TPixelFormat::pf32bit);
      bitmap->SetSize(width, height);
    }
  }

  // The background becomes the colour with the picture drawn over it.
  void SetBackground(const TXImageObject* picture, bool stretched) {
    background_.Canvas().Brush.Color = colour_;
    background_.Canvas().FillRect(all_);
    Draw(background_, picture, stretched);
  }
  plat::TBitmap& Background() { return background_; }

  // The background with the picture over it.
  plat::TBitmap& Entry(const TXImageObject* picture, bool stretched) {
    draw::CopyBitmap(work_, background_);
    Draw(work_, picture, stretched);
    return work_;
  }

 private:
  void Draw(plat::TBitmap& bitmap, const TXImageObject* picture, bool stretched) {
    if (!picture) return;
    if (stretched)
      draw::DrawStreamImageStretched(bitmap.Canvas(), all_, picture,
                                     &XMedia::Graphics::Filters::SharedKernel());
    else
      draw::DrawStreamImage(bitmap.Canvas(), 0, 0, picture);
  }

  plat::TRect all_;
  plat::TColor colour_;
  plat::TBitmap background_;
  plat::TBitmap work_;
};

// Entries 3 on: each extension over its kind's background, which is
// changed where the video and the audio extensions start.
void AddExtensionEntries(TXImageCollection& images, TXImageCollection* overlays,
                         TKindPainter& painter, TXImageCollection* kinds, const char* video,
                         const char* audio, bool stretched) {
  const auto& list = FileKindExtensions();
  const TKindStarts starts = KindStarts();
  for (int i = 3; i < static_cast<int>(list.size()); ++i) {
    if (i == starts.video) painter.SetBackground(FindImage(kinds, video), stretched);
    if (i == starts.audio) painter.SetBackground(FindImage(kinds, audio), stretched);
    AddBitmap(images, list[i], painter.Entry(FindImage(overlays, list[i]), stretched));
  }
}

}  // namespace

const std::vector<std::string>& FileKindExtensions() {
  static const std::vector<std::string> list = [] {
    std::vector<std::string> out(3);
    for (auto group : {ImageExtensions(), VideoExtensions(), AudioExtensions()})
      for (const char* ext : group) out.emplace_back(ext);
    return out;
  }();
  return list;
}

int FileKindIndex(std::string_view extension) {
  if (extension.empty()) return kKindUnknown;
  const std::string lower = recovery::ascii_lower(extension);
  const auto& list = FileKindExtensions();
  const auto it = std::find(list.begin() + 3, list.end(), lower);
  return it == list.end() ? kKindUnknown : static_cast<int>(it - list.begin());
}

plat::TColor FileKindBackground() {
  // The style services know only the system style, whose list colour is
  // the window colour.
  return plat::TStyleManager::IsCustomStyleActive()
             ? plat::StyleServices().GetSystemColor(plat::clWindow)
             : plat::clWindow;
}

void BuildSmallExtImages(IXDRSkin& skin, TXImageCollection& images, int width, int height,
                         plat::TColor background) {
  images.Clear();
  try {
    TXImageCollection* overlays = skin.GetSmallExtImages();
    // The arrows keep their own size: the list's column headers draw them.
    for (int i = 0; i < 2; ++i) {
      TXImageItem* item = images.Add();
      if (overlays && i < overlays->Count()) item->Assign(overlays->Items(i));
    }
    TKindPainter painter(width, height, background);
    TXImageCollection* kinds = skin.GetImages();
    painter.SetBackground(FindImage(kinds, "simage"), false);
    AddBitmap(images, "", painter.Background());
    AddExtensionEntries(images, overlays, painter, kinds, "svideo", "saudio", false);
  } catch (const std::exception&) {
    // The list keeps what was made; the results show a missing entry's
    // kind icon as nothing.
  }
}

void BuildLargeExtImages(IXDRSkin& skin, TXImageCollection& images, int width, int height,
                         plat::TColor background) {
  images.Clear();
  try {
    TKindPainter painter(width, height, background);
    painter.SetBackground(nullptr, true);
    AddBitmap(images, "", painter.Background());
    AddBitmap(images, "", painter.Background());
    TXImageCollection* kinds = skin.GetImages();
    painter.SetBackground(FindImage(kinds, "image"), true);
    AddBitmap(images, "", painter.Background());
    AddExtensionEntries(images, skin.GetLargeExtImages(), painter, kinds, "video", "audio", true);
  } catch (const std::exception&) {
    // As above: what was made stays.
  }
}

}  // namespace wizard
