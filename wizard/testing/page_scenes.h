// The welcome, action and disk pages as scripts/screenshots shows them: the
// disk page over a made-up machine (a card, a USB stick, a system disk),
// once with the size group a card of unknown size asks for.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/stream.h"
#include "platform/testing/fake_devices.h"
#include "recovery/recovery_engine.h"
#include "wizard/dova_vlm_skin.h"

namespace wizard::testing {

// The product's skin and a recovery engine bound to it, as the program has
// them, for as long as the scene's form lives. Made before the page, so the
// form frees them after it.
class TSceneEngine : public plat::TComponent {
  PLAT_CLASS(TSceneEngine, plat::TComponent)

 public:
  TSceneEngine() = default;
  explicit TSceneEngine(plat::TComponent* owner) : plat::TComponent(owner) {}
  void Construct() override;
  TXDREngine* Engine() const { return engine_.get(); }
  TXDovaVLMSkinData* Skin() const { return skin_.get(); }

 private:
  plat::Owned<TXDovaVLMSkinData> skin_;
  plat::Owned<TXVLMEngine> engine_;
};

// The units a wizard scene needs (skins, shared fonts, the English texts,
// the core application), each started once.
void EnsureSceneUnits();

// The sample volumes' devices behind a fake layer that lasts the process, so
// that no scene opens a real device; with `card_without_size` the card
// answers no size.
plat::test::TFakeDeviceLayer& SceneDevices(bool card_without_size = false);

// A found file of `size` bytes said to lie at the end of `source`, as a
// scan lists it; made a minute after the one before it.
TXDRFileItem* AddFoundFile(TXDRFileCollection& files, plat::TMemoryStream& source,
                           const std::string& name, int64_t size);
// A found photo: `jpeg` written at the end of `source`, its thumbnail taken
// from there as the scan takes it.
TXDRFileItem* AddFoundPhoto(TXDRFileCollection& files, plat::TMemoryStream& source,
                            const std::string& name, const std::vector<uint8_t>& jpeg);

// Keeps the page scenes linked into a program that names this.
void LinkPageScenes();
// How many page scenes ("wizard_page_") there are.
int PageSceneCount();

}  // namespace wizard::testing
