#include "platform/testing/scenes.h"

#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <filesystem>

#include <gtest/gtest.h>

#include "platform/controls_qt.h"
#include "platform/testing/gui_testing.h"
#include "platform/threads.h"

namespace plat::testing {

namespace {
std::vector<TScene>& Registry() {
  static auto* scenes = new std::vector<TScene>;
  return *scenes;
}
}  // namespace

TSceneRegistrar::TSceneRegistrar(const std::string& name, TSceneBuilder build) {
  Registry().push_back(TScene{name, std::move(build)});
}

const std::vector<TScene>& Scenes() { return Registry(); }

bool RenderScene(const TScene& scene, const std::string& dir, std::string* error) {
  detail::EnsureGui();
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
  const QImage image = widget->grab().toImage();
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

int RenderScenesNamed(const std::string& prefix) {
  const auto dir = std::filesystem::temp_directory_path() /
                   ("corvane_scenes_" + std::to_string(CurrentThreadId()));
  std::filesystem::create_directories(dir);
  int rendered = 0;
  for (const auto& scene : Scenes()) {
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
