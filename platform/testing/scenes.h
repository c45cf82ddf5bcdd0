// Scenes: forms built in code to be rendered offscreen into PNG files, so
// that anyone can look at the user interface without a display. Each folder
// registers its own in its testing/ library; scripts/screenshots renders
// every registered scene, and a test renders them too.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/forms.h"

namespace plat::testing {

// Builds the form of a scene (the caller frees it).
using TSceneBuilder = std::function<TCustomForm*()>;

struct TScene {
  std::string Name;  // the PNG file's name, without ".png"
  TSceneBuilder Build;
};

// Registers a scene at start-up: `static TSceneRegistrar r("name", builder);`
class TSceneRegistrar {
 public:
  TSceneRegistrar(const std::string& name, TSceneBuilder build);
};

const std::vector<TScene>& Scenes();

// Shows the scene's form offscreen, lets it lay out and paint, and writes
// DIR/NAME.png; false (and why in `error`) when it cannot.
bool RenderScene(const TScene& scene, const std::string& dir, std::string* error = nullptr);
// For tests: renders every scene whose name starts with `prefix` into a
// temporary folder (removed afterwards), each expected to give a picture of
// some size; answers how many there were.
int RenderScenesNamed(const std::string& prefix);
// Renders every scene; answers how many were written.
int RenderScenes(const std::string& dir, std::vector<std::string>* errors = nullptr);

// Keeps the platform's own scenes linked into a program that names this.
void LinkPlatformScenes();

}  // namespace plat::testing
