#include "platform/system_metrics.h"

#include <QFontDatabase>

#include <algorithm>
#include <atomic>

#include "platform/graphics_qt.h"
#include "platform/screen.h"
#include "platform/text.h"

namespace plat {

namespace {

TLogFont DesktopFont(QFontDatabase::SystemFont which, int ppi) {
  const QFont f = QFontDatabase::systemFont(which);
  TLogFont lf;
  lf.FaceName = f.family().toStdString();
  lf.Height = -MulDiv(9, ppi, 72);
  // A desktop without a font setting of its own names no installed face (the
  // toolkit's generic "Sans Serif"): the windows then get the face and size
  // the forms were laid out in, the original platform's dialog font.
  if (!QFontDatabase::hasFamily(f.family())) {
    lf.FaceName = "Tahoma";
    lf.Height = -MulDiv(8, ppi, 72);
  }
  lf.Weight = f.bold() ? FW_BOLD : FW_NORMAL;
  lf.Italic = f.italic();
  return lf;
}

class DesktopSource : public TSystemMetricsSource {
 public:
  bool NonClientMetrics(TNonClientMetrics& m) override {
    if (!detail::HasGuiApplication()) return false;
    const int ppi = ScreenPixelsPerInchY();
    // The sizes of window parts, as the system metrics give them (the
    // caption and menu heights here leave out the border line below them).
    m.BorderWidth = GetSystemMetrics(SM_CXBORDER);
    m.ScrollWidth = GetSystemMetrics(SM_CXVSCROLL);
    m.ScrollHeight = GetSystemMetrics(SM_CYHSCROLL);
    m.CaptionWidth = GetSystemMetrics(SM_CXSIZE);
    m.CaptionHeight = GetSystemMetrics(SM_CYCAPTION) - 1;
    m.SmCaptionWidth = GetSystemMetrics(SM_CXSMSIZE);
    m.SmCaptionHeight = GetSystemMetrics(SM_CYSMCAPTION) - 1;
    m.MenuWidth = GetSystemMetrics(SM_CXMENUSIZE);
    m.MenuHeight = GetSystemMetrics(SM_CYMENU) - 1;
    m.PaddedBorderWidth = GetSystemMetrics(SM_CXPADDEDBORDER);
    m.MessageFont = m.StatusFont = m.MenuFont = DesktopFont(QFontDatabase::GeneralFont, ppi);
    m.CaptionFont = m.SmCaptionFont = DesktopFont(QFontDatabase::TitleFont, ppi);
    return true;
  }

  std::vector<std::string> FontNames() override {
    std::vector<std::string> names;
    if (!detail::HasGuiApplication()) return names;
    for (const QString& family : QFontDatabase::families()) names.push_back(family.toStdString());
    return names;
  }
};

DesktopSource g_desktop;
std::atomic<TSystemMetricsSource*> g_source{&g_desktop};

}  // namespace

TSystemMetricsSource* SetSystemMetricsSource(TSystemMetricsSource* source) {
  TSystemMetricsSource* old = g_source.exchange(source ? source : &g_desktop);
  return old == &g_desktop ? nullptr : old;
}

bool GetNonClientMetrics(TNonClientMetrics& metrics) {
  metrics = TNonClientMetrics{};
  if (g_source.load()->NonClientMetrics(metrics)) return true;
  metrics = TNonClientMetrics{};
  return false;
}

std::vector<std::string> ScreenFontNames() {
  std::vector<std::string> names = g_source.load()->FontNames();
  std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return CompareText(a, b) < 0;
  });
  names.erase(std::unique(names.begin(), names.end(),
                          [](const std::string& a, const std::string& b) {
                            return CompareText(a, b) == 0;
                          }),
              names.end());
  return names;
}

}  // namespace plat
