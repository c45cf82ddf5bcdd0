/*
 * Scales PNG pictures in two passes, first along the rows into an intermediate picture of target
 * width and source height, then down its columns into the target. ResizePngLanczos asks the cache
 * for one weight map per axis; on a miss the cache calls CreateWeightMap, which runs BuildWeights
 * with the kernel left in g_current_kernel. That pointer must therefore be set before the first
 * lookup, and it is cleared when the resize ends. ResizeBitmap32, and pictures with a side of 3 or
 * less, use the platform's stretch instead.
 */
#include "core/resampling.h"

#include <algorithm>
#include <cmath>

bool TXFilterKernel::AssignFrom(plat::TPersistent* source) {
  // SetRadius is virtual, so the receiving class applies its own limits to the copied radius. A
  // null source or one that is no kernel fails the cast and goes on to the base class.
  if (auto* k = dynamic_cast<TXFilterKernel*>(source)) SetRadius(k->Radius);
  return TXPersistent::AssignFrom(source);
}

void TXSizableFilterKernel::SetRadius(float value) {
  // Negated because comparisons with NaN are false: NaN lands here and becomes 4, where value > 4
  // would let it through.
  if (!(value <= 4.0f))
    Radius = 4.0f;
  else if (value == 0.0f)
    Radius = 1.0f;
  else
    Radius = value;
}

float TXLanczosKernel::Weight(float x) const {
  // Zero must be answered first, as the formula below would divide 0 by 0.
  if (x == 0) return 1.0f;
  const float a = std::fabs(x);
  if (a >= Radius) return 0.0f;
  const float p = 3.1415927f * a;
  const double r = Radius;
  return static_cast<float>(std::sin(static_cast<double>(p)) * r * std::sin(p / r) /
                            (static_cast<double>(p) * static_cast<double>(p)));
}

// --- TXPixWeightMap

void TXPixWeightMap::Allocate() {
  TXDataMap<TXPixWeight>::Allocate();
  // The base class resizes its lines and so keeps surviving old taps; setting every count to 0
  // puts them out of use.
  Counts.assign(static_cast<size_t>(std::max(Size.Width, 0)), 0);
}

void TXPixWeightMap::CopyData(const TXDataMap<TXPixWeight>& source) {
  TXDataMap<TXPixWeight>::CopyData(source);
  if (auto* m = dynamic_cast<const TXPixWeightMap*>(&source)) Counts = m->Counts;
}

void TXPixWeightMap::DoClear() {
  TXDataMap<TXPixWeight>::DoClear();
  Counts.clear();
}

void TXPixWeightMap::AddTap(int32_t dest, int32_t index, float weight) {
  int32_t& count = Counts[static_cast<size_t>(dest)];
  // Rounding at the ends of the support may offer one tap more than the
  // slots; the weights are normalised afterwards, so it is left out.
  if (count >= Size.Height) return;
  // The slots of one destination fill from 0 without gaps. Mirroring can bring the same index
  // twice; such taps stay separate and add up in the passes.
  Lines[static_cast<size_t>(count)][static_cast<size_t>(dest)] = {index, weight};
  ++count;
}

void TXPixWeightMap::BuildWeights(int32_t n, int32_t m, bool proportional,
                                  const TXFilterKernel& kernel) {
  // SetSize does nothing for an unchanged size, so without this a second build would append to the
  // old counts.
  Clear();
  if (m < 2 || n < 2) return;
  const float scale = proportional ? static_cast<float>(n) / static_cast<float>(m)
                                   : static_cast<float>(n - 1) / static_cast<float>(m - 1);
  // For 8 from 4 the scale is 7/3, and i = 7 samples at c = 3, the last source pixel; proportional
  // gives scale 2 and c = 3.5.
  const float step = 1.0f / scale;
  const bool enlarging = scale >= 1.0f;
  const float r = kernel.Radius;
  // Reducing widens the support by step, so that source pixels between two sampling points still
  // count: 4 from 10 with radius 3 gives step 3, e = 9 and 19 slots.
  const float e = enlarging ? r : r * step;
  // A radius of 0 or less has no support beyond the centre.
  const double span = std::floor(2.0 * static_cast<double>(e) + 1.0);
  // The lower bound keeps a slot for the centre, the upper one keeps the cast within int32_t.
  const int32_t taps = static_cast<int32_t>(std::clamp(span, 1.0, 1e7));
  SetSize(n, taps);
  for (int32_t i = 0; i < n; ++i) {
    const float c = static_cast<float>(i) * step;
    float sum = 0;
    const int64_t first = static_cast<int64_t>(std::floor(c - e));
    const int64_t last = static_cast<int64_t>(std::ceil(c + e));
    for (int64_t j = first; j <= last; ++j) {
      const float d = c - static_cast<float>(j);
      const float w = enlarging ? kernel.Weight(d) : scale * kernel.Weight(scale * d);
      if (w == 0) continue;
      AddTap(i, XMedia::Graphics::Filters::MirrorIndex(j, m), w);
      sum += w;
    }
    if (sum != 0 && sum != 1) {
      const float f = 1.0f / sum;
      for (int32_t k = 0; k < Counts[static_cast<size_t>(i)]; ++k)
        Lines[static_cast<size_t>(k)][static_cast<size_t>(i)].Weight *= f;
    }
  }
}

namespace XMedia::Graphics::Filters {

namespace {

// The kernel of the resampling that is running, for CreateWeightMap.
const TXFilterKernel* g_current_kernel = nullptr;

// The cache's user data: a token of this unit.
struct xFilters {};
xFilters g_token;

inline uint8_t ClampByte(float v) {
  const float r = std::nearbyint(v);
  return static_cast<uint8_t>(r < 0 ? 0 : (r > 255 ? 255 : r));
}

plat::IRef<IXWeightMapProvider> MapFor(int32_t dest, int32_t source) {
  plat::IRef<IXWeightMapProvider> provider;
  WeightMapCache().Get(TXSize{dest, source}, provider);
  return provider;
}

}  // namespace

// The two ends fold differently: -1 gives 1, while count gives count - 1. For length 10, position
// 25 goes to -6 and then to 6. Lengths up to 1 return early, since with 0 no position is inside
// and the loop could not end.
int32_t MirrorIndex(int64_t j, int32_t count) {
  if (count <= 1) return 0;
  // One reflection covers the supports of radius 3 over lengths of 4 and
  // more; larger radii and strong reductions need it repeated.
  while (j < 0 || j >= count) {
    if (j < 0)
      j = -j;
    else
      j = 2 * int64_t{count} - 1 - j;
  }
  return static_cast<int32_t>(j);
}

TXLanczosKernel& SharedKernel() {
  static TXLanczosKernel* kernel = plat::New<TXLanczosKernel>();
  return *kernel;
}

TXWeightMapCache& WeightMapCache() {
  static TXWeightMapCache cache(6, std::make_unique<TXCacheLTEComparer>(), &CreateWeightMap,
                                &g_token);
  return cache;
}

// The key is no picture size: Width holds the destination length and Height the source length of
// one axis, as MapFor packs them.
void CreateWeightMap(void*, const TXSize& key, plat::IRef<IXWeightMapProvider>& value) {
  auto map = plat::MakeOwned<TXPixWeightMap>();
  map->BuildWeights(key.Width, key.Height, false,
                    g_current_kernel ? *g_current_kernel : SharedKernel());
  value = plat::IRef<IXWeightMapProvider>(
      plat::New<core::content_container<TXPixWeightMap>>(std::move(map)));
}

void ResizePngLanczos(const plat::TPngImage& source, plat::TPngImage& target, int width, int height,
                      const TXFilterKernel* kernel) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  // The target is blanked before the source is read, so the two must be different objects.
  target.CreateBlank(width, height, true);
  const int sw = source.Width(), sh = source.Height();
  if (width == 0 || height == 0 || sw == 0 || sh == 0) return;
  if (sw <= 3 || sh <= 3 || width <= 3 || height <= 3) {
    plat::TBitmap canvas;
    canvas.SetPixelFormat(plat::TPixelFormat::pf32bit);
    canvas.SetAlphaFormat(plat::TAlphaFormat::afDefined);
    canvas.SetSize(width, height);
    canvas.Erase(0);
    canvas.Canvas().StretchDraw(plat::Rect(0, 0, width, height), source);
    target.Assign(canvas);
    return;
  }

  g_current_kernel = kernel ? kernel : &SharedKernel();
  // The destructor also runs when an exception leaves the function, so the global never keeps
  // pointing at a kernel its caller may destroy.
  struct Restore {
    ~Restore() { g_current_kernel = nullptr; }
  } restore;
  auto rgb = plat::MakeOwned<TXRGBMap>();
  auto alpha = plat::MakeOwned<TXByteMap>();
  rgb->SetSize(width, sh);
  alpha->SetSize(width, sh);

  // Horizontal pass: every source row into width columns.
  const plat::IRef<IXWeightMapProvider> hp = MapFor(width, sw);
  const TXPixWeightMap& h = *hp->GetContent();
  for (int y = 0; y < sh; ++y) {
    const uint32_t* row = source.ScanLine(y);
    TXRGBColor* out = rgb->Lines[static_cast<size_t>(y)].data();
    uint8_t* out_alpha = alpha->Lines[static_cast<size_t>(y)].data();
    for (int x = 0; x < width; ++x) {
      float b = 0, g = 0, r = 0, a = 0;
      const int32_t count = h.Counts[static_cast<size_t>(x)];
      for (int32_t k = 0; k < count; ++k) {
        const TXPixWeight& t = h.Lines[static_cast<size_t>(k)][static_cast<size_t>(x)];
        if (t.Weight == 0) continue;
        const uint32_t p = row[t.Index];
        b += t.Weight * static_cast<float>(p & 0xFF);
        g += t.Weight * static_cast<float>((p >> 8) & 0xFF);
        r += t.Weight * static_cast<float>((p >> 16) & 0xFF);
        a += t.Weight * static_cast<float>(p >> 24);
      }
      // Lanczos weights can be negative, so a sum may leave 0 to 255: -3.2 is stored as 0 and
      // 260.4 as 255.
      out[x] = {ClampByte(b), ClampByte(g), ClampByte(r)};
      out_alpha[x] = ClampByte(a);
    }
  }

  // Vertical pass: every column of the intermediate maps into height rows.
  const plat::IRef<IXWeightMapProvider> vp = MapFor(height, sh);
  const TXPixWeightMap& v = *vp->GetContent();
  std::vector<uint32_t*> rows(static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) rows[static_cast<size_t>(y)] = target.ScanLine(y);
  for (int x = 0; x < width; ++x) {
    for (int y = 0; y < height; ++y) {
      float b = 0, g = 0, r = 0, a = 0;
      const int32_t count = v.Counts[static_cast<size_t>(y)];
      for (int32_t k = 0; k < count; ++k) {
        const TXPixWeight& t = v.Lines[static_cast<size_t>(k)][static_cast<size_t>(y)];
        if (t.Weight == 0) continue;
        // The map v was built for source length sh, so t.Index stays below the sh rows of both
        // intermediate maps.
        const TXRGBColor& c = rgb->Lines[static_cast<size_t>(t.Index)][static_cast<size_t>(x)];
        b += t.Weight * c.Blue;
        g += t.Weight * c.Green;
        r += t.Weight * c.Red;
        a += t.Weight * alpha->Lines[static_cast<size_t>(t.Index)][static_cast<size_t>(x)];
      }
      rows[static_cast<size_t>(y)][x] = (uint32_t{ClampByte(a)} << 24) |
                                        (uint32_t{ClampByte(r)} << 16) |
                                        (uint32_t{ClampByte(g)} << 8) | ClampByte(b);
    }
  }
}

void ResizeBitmap32(const plat::TBitmap& source, plat::TBitmap& target, int width, int height,
                    const TXFilterKernel*) {
  target.SetPixelFormat(plat::TPixelFormat::pf32bit);
  target.SetSize(width, height);
  // The platform's stretch serves both the small and the general case.
  target.Canvas().StretchDraw(plat::Rect(0, 0, width, height), source);
}

}  // namespace XMedia::Graphics::Filters
