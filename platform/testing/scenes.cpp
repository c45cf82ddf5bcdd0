/*
 * Keeps a program-wide list of scenes, filled by registrars, and turns a scene into a PNG: build
 * the form, show it, pump events so that it paints, run the optional Shown step, grab the window
 * with its pop-ups and save. RenderScenes gathers the errors and goes on to the next scene, while
 * RenderScenesNamed reports them to gtest and removes its scratch folder.
 */
#include "platform/testing/scenes.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QWidget>
#include <QWindow>

#include "platform/controls_qt.h"
#include "platform/testing/gui_testing.h"
#include "platform/thread_identity.h"

namespace plat::testing {

namespace {
// Made on first use, so registrars in different source files may run in whatever order static
// initialization takes. It is not deleted, so it stays valid during exit.
std::vector<TScene>& Registry() {
  static auto* scenes = new std::vector<TScene>;
  return *scenes;
}
}  // namespace

TSceneRegistrar::TSceneRegistrar(const std::string& name, TSceneBuilder build, TSceneShown shown) {
  Registry().push_back(TScene{name, std::move(build), std::move(shown)});
}

const std::vector<TScene>& Scenes() { return Registry(); }

namespace {

// The window's picture with every pop-up open over it drawn where it stands,
// the picture grown to hold them.
QImage WithPopups(QWidget& window) {
  const QImage base = window.grab().toImage();
  const QPoint origin = window.mapToGlobal(QPoint(0, 0));
  std::vector<std::pair<QRect, QImage>> popups;
  // Coordinates count from the window's top left corner and may be negative. Over a 400 by 300
  // window, a 200 by 100 pop-up at (-10, 300) grows this to 410 by 400 starting at (-10, 0); the
  // window is then drawn at (10, 0) and the pop-up at (0, 300).
  QRect all(QPoint(0, 0), base.size());
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (top == &window || !top->isVisible() || top->windowType() != Qt::Popup) continue;
    const QRect at(top->mapToGlobal(QPoint(0, 0)) - origin, top->size());
    popups.emplace_back(at, top->grab().toImage());
    all = all.united(at);
  }
  if (popups.empty()) return base;
  QImage image(all.size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.drawImage(-all.topLeft(), base);
  for (const auto& [at, picture] : popups) painter.drawImage(at.topLeft() - all.topLeft(), picture);
  return image;
}

}  // namespace

bool RenderScene(const TScene& scene, const std::string& dir, std::string* error) {
  detail::EnsureGui();
  // The builder hands the form over, and Owned frees it on every way out, the failures included.
  Owned<TCustomForm> form(scene.Build());
  if (!form) {
    if (error) *error = scene.Name + ": no form";
    return false;
  }
  form->Show();
  PumpFor(30);  // layout and the first paint
  QWidget* widget = form->WidgetOrNull();
  if (!widget) {
    if (error) *error = scene.Name + ": no window";
    return false;
  }
  // On a real display the window manager maps, places and perhaps
  // maximises the window first.
  if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
    PumpUntil([&] { return widget->windowHandle() && widget->windowHandle()->isExposed(); }, 10000);
    PumpFor(400);
  }
  if (scene.Shown) {
    scene.Shown(*form);
    // A pop-up opened by Shown needs its own round of events to paint before the grab.
    PumpFor(30);
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) PumpFor(400);
  }
  const QImage image = WithPopups(*widget);
  const std::string path = dir + "/" + scene.Name + ".png";
  if (image.isNull() || !image.save(QString::fromStdString(path), "PNG")) {
    if (error) *error = scene.Name + ": cannot write " + path;
    return false;
  }
  return true;
}

int RenderScenes(const std::string& dir, std::vector<std::string>* errors) {
  int written = 0;
  for (const TScene& scene : Scenes()) {
    std::string error;
    if (RenderScene(scene, dir, &error))
      ++written;
    else if (errors)
      errors->push_back(error);
  }
  return written;
}

// The count includes scenes that failed, so 0 means that no name matched the prefix.
int RenderScenesNamed(const std::string& prefix) {
  const auto dir = std::filesystem::temp_directory_path() /
                   ("corvane_scenes_" + std::to_string(plat::CurrentThreadId()));
  std::filesystem::create_directories(dir);
  int rendered = 0;
  for (const auto& scene : Scenes()) {
    // Searching from position 0 backwards can match only at the start, so "platform" takes
    // "platform_controls", and an empty prefix takes every scene.
    if (scene.Name.rfind(prefix, 0) != 0) continue;
    std::string error;
    EXPECT_TRUE(RenderScene(scene, dir.string(), &error)) << scene.Name << error;
    EXPECT_GT(std::filesystem::file_size(dir / (scene.Name + ".png")), 1000u) << scene.Name;
    ++rendered;
  }
  std::filesystem::remove_all(dir);
  ResetApplication();
  return rendered;
}

}  // namespace plat::testing
