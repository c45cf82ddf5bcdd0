// Scaling pictures with a windowed-sinc (Lanczos) filter. A kernel weighs a
// source pixel by its distance from the sampling point; a weight map lists,
// for every destination index of one axis, the source pixels and weights that
// make it; the resampler runs a horizontal map over the rows and a vertical
// one over the columns. Weight maps depend only on the two lengths, so a
// small process-wide cache keeps the costliest ones for the next picture of
// the same size (a list of thumbnails, repeated paints of a preview).
#pragma once

#include <cstdint>
#include <vector>

#include "core/image_geometry.h"
#include "core/object_cache.h"
#include "core/object_model.h"
#include "platform/graphics.h"
#include "platform/png.h"

// A filter kernel: Radius is the half-width of its support in source pixels.
class TXFilterKernel : public TXPersistent {
  PLAT_CLASS(TXFilterKernel, TXPersistent)

 public:
  float Radius = 1.0f;

  void DoCreate() override {
    TXPersistent::DoCreate();
    Radius = 1.0f;
  }
  // A plain kernel keeps its radius.
  virtual void SetRadius(float) {}
  // The kernel's value at distance x (a plain kernel: 1 at 0 only).
  virtual float Weight(float x) const { return x == 0 ? 1.0f : 0.0f; }
  // Takes the radius of another kernel (through SetRadius).
  bool AssignFrom(plat::TPersistent* source) override;
};

class TXSizableFilterKernel : public TXFilterKernel {
  PLAT_CLASS(TXSizableFilterKernel, TXFilterKernel)

 public:
  void DoCreate() override {
    TXFilterKernel::DoCreate();
    Radius = 3.0f;
  }
  void DoClear() override {
    TXFilterKernel::DoClear();
    Radius = 3.0f;
  }
  // Above 4 (or not a number) gives 4; exactly 0 gives 1.
  void SetRadius(float value) override;
};

class TXLanczosKernel : public TXSizableFilterKernel {
  PLAT_CLASS(TXLanczosKernel, TXSizableFilterKernel)

 public:
  // sin(p) r sin(p / r) / p^2 with p = pi |x|; 0 from the radius on.
  float Weight(float x) const override;
};

// A two-dimensional map of values, addressed Lines[row][column].
template <class T>
class TXDataMap : public TXPersistent {
 public:
  TXSize Size;
  std::vector<std::vector<T>> Lines;

  bool IsEmpty() const override { return Size.Width == 0 && Size.Height == 0; }
  // An unchanged size keeps the content; new elements are zero.
  void SetSize(int32_t width, int32_t height) {
    if (width == Size.Width && height == Size.Height) return;
    Size = {width, height};
    Allocate();
  }
  void SetSize(TXSize size) { SetSize(size.Width, size.Height); }
  // Copies a map of the same class.
  bool AssignFrom(plat::TPersistent* source) override {
    auto* map = dynamic_cast<TXDataMap*>(source);
    if (map && map != this && &map->ClassType() == &ClassType()) {
      Clear();
      if (!map->IsEmpty()) {
        SetSize(map->Size);
        CopyData(*map);
      }
    }
    return TXPersistent::AssignFrom(source);
  }

 protected:
  virtual void Allocate() {
    Lines.resize(static_cast<size_t>(std::max(Size.Height, 0)));
    for (auto& line : Lines) line.resize(static_cast<size_t>(std::max(Size.Width, 0)));
  }
  virtual void CopyData(const TXDataMap& source) { Lines = source.Lines; }
  void DoClear() override {
    TXPersistent::DoClear();
    Size = {0, 0};
    Lines.clear();
  }
};

// One alpha byte per pixel.
class TXByteMap : public TXDataMap<uint8_t> {
  PLAT_CLASS(TXByteMap, TXPersistent)
};

// One colour triple per pixel.
class TXRGBMap : public TXDataMap<TXRGBColor> {
  PLAT_CLASS(TXRGBMap, TXPersistent)
};

// The weights for scaling one axis: columns are destination indexes, rows
// tap slots; Lines[k][i] is the k-th contribution to destination i, and
// Counts[i] (never above Size.Height) says how many slots i has filled.
class TXPixWeightMap : public TXDataMap<TXPixWeight> {
  PLAT_CLASS(TXPixWeightMap, TXPersistent)

 public:
  std::vector<int32_t> Counts;

  // Fills the map for scaling source_count pixels to dest_count; empty when
  // either is below 2. Proportional: scale n / m, else (n - 1) / (m - 1), so
  // the first and last pixel centres of the two axes coincide.
  void BuildWeights(int32_t dest_count, int32_t source_count, bool proportional,
                    const TXFilterKernel& kernel);

 protected:
  void Allocate() override;
  void CopyData(const TXDataMap<TXPixWeight>& source) override;
  void DoClear() override;

 private:
  void AddTap(int32_t dest, int32_t index, float weight);
};

using IXWeightMapProvider = IXContentProvider<TXPixWeightMap>;
using TXWeightMapCache = TXObjectCache<TXSize, plat::IRef<IXWeightMapProvider>>;

namespace XMedia::Graphics::Filters {

// The mirror that folds positions outside a source of count pixels back in:
// -j below 0, 2 count - 1 - j past the end, repeated until inside.
int32_t MirrorIndex(int64_t j, int32_t count);

// The kernel that drawing routines share (Lanczos, radius 3).
TXLanczosKernel& SharedKernel();

// The weight-map cache: keyed by (destination length, source length),
// capacity 6, costliest kept.
TXWeightMapCache& WeightMapCache();

// The cache's content callback: a new provider over a map built with the
// kernel of the resampling that is running.
void CreateWeightMap(void* user_data, const TXSize& key, plat::IRef<IXWeightMapProvider>& value);

// Scales a PNG (colour with alpha) into target at width x height with two
// Lanczos passes; with a side of 3 or less on either picture it is drawn
// stretched instead. Kernel none: the shared kernel.
void ResizePngLanczos(const plat::TPngImage& source, plat::TPngImage& target, int width, int height,
                      const TXFilterKernel* kernel);

// Scales a bitmap into a 32-bit target with the platform's smooth stretch;
// kernel is accepted for symmetry.
void ResizeBitmap32(const plat::TBitmap& source, plat::TBitmap& target, int width, int height,
                    const TXFilterKernel* kernel);

}  // namespace XMedia::Graphics::Filters
