// The glyph group: a non-visual skin component through which the controls
// of a group share one set of glyph images, taken by name from the skin
// data of their form (the online catalogue's panels use one).
#pragma once

#include <string>

#include "ui/skin_data.h"

// The skin data that holds a glyph group's images.
class TXCustomGlyphGroupSkinData : public TXSkinData {
  PLAT_CLASS(TXCustomGlyphGroupSkinData, TXSkinData)

 public:
  TXCustomGlyphGroupSkinData() = default;
  explicit TXCustomGlyphGroupSkinData(plat::TComponent* owner) : TXSkinData(owner) {}
};

class TXGlyphGroup : public TXSkinComponent {
  PLAT_CLASS(TXGlyphGroup, TXSkinComponent)

 public:
  TXGlyphGroup() = default;
  explicit TXGlyphGroup(plat::TComponent* owner) : TXSkinComponent(owner) {}
  void Construct() override;

  TXCustomGlyphGroupSkinData* GroupSkinData() const {
    return static_cast<TXCustomGlyphGroupSkinData*>(SkinData());
  }
  // Takes the images of the data (not owned) and repaints the members.
  void SetGroupSkinData(TXCustomGlyphGroupSkinData* data) { SetSkinData(data); }

  // The size of one glyph.
  int Width() const { return width_; }
  void SetWidth(int value) { width_ = value; }
  int Height() const { return height_; }
  void SetHeight(int value) { height_ = value; }
  // Kept for the member controls: whether they stay down, and one at a time.
  bool Toggle() const { return toggle_; }
  void SetToggle(bool value) { toggle_ = value; }
  bool Exclusive() const { return exclusive_; }
  void SetExclusive(bool value) { exclusive_ = value; }

  // The components that draw with the group's glyphs; a member freed
  // elsewhere leaves the list.
  const plat::TComponentList& Members() const { return *members_; }
  void AddMember(plat::TComponent* member);
  void RemoveMember(plat::TComponent* member);

  // A name finds the glyph group data of that name on the form's skin
  // (none when there is none); an empty name changes nothing.
  void SkinDataNameChanged() override;
  // Repaints every member that is a control.
  void SkinDataChanged() override;

  static void DescribeProperties(plat::TPropTable& t);

 private:
  int width_ = 24;
  int height_ = 24;
  bool toggle_ = false;
  bool exclusive_ = false;
  plat::Owned<plat::TComponentList> members_;
};
