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

// Runs once the scene's form is shown and laid out: what only a shown
// window can do (drop a list down, open a menu).
using TSceneShown = std::function<void(TCustomForm& form)>;

struct TScene {
  std::string Name;  // the PNG file's name, without ".png"
  TSceneBuilder Build;
  TSceneShown Shown;  // may be empty
};

// Registers a scene at start-up: `static TSceneRegistrar r("name", builder);`
class TSceneRegistrar {
 public:
  TSceneRegistrar(const std::string& name, TSceneBuilder build, TSceneShown shown = {});
};

const std::vector<TScene>& Scenes();

// Shows the scene's form offscreen, lets it lay out and paint, and writes
// DIR/NAME.png, with any pop-up window open over it (a dropped-down list)
// drawn where it stands; false (and why in `error`) when it cannot.
bool RenderScene(const TScene& scene, const std::string& dir, std::string* error = nullptr);
// Renders every scene; answers how many were written.
int RenderScenes(const std::string& dir, std::vector<std::string>* errors = nullptr);

// Renders, into a scratch folder, every scene whose name starts with
// `prefix`; a scene that gives no picture fails the running test. Answers
// how many there were, and leaves the program-wide objects reset.
int RenderScenesNamed(const std::string& prefix);
// Keeps the platform's own scenes linked into a program that names this.
void LinkPlatformScenes();

}  // namespace plat::testing
