// The item panels showing the online catalogue: one panel per entry with its
// picture, its rich text rendered to a picture and a link or check box per
// action; one group panel per catalogue group. A click on an action runs it,
// and what the panels cannot handle goes to the dialog's OnTocAction.
#pragma once

#include <string>
#include <vector>

#include "online/catalogue.h"
#include "online/item_panels.h"
#include "ui/glyph_group.h"
#include "ui/images.h"

using TXTocActionEvent =
    plat::TMethod<void(plat::TObject* sender, TXTocItem* entry, TXTocActionItem* action)>;

// Where the action controls start: below the picture at the margin, or
// below the text at the text's left.
enum class TXTocLinkAlign { talImage, talText };

// The rich text's picture is never taller than this.
inline constexpr int kTocRtfMaxHeight = 600;

class TXITocPanel;

class TXITocPanels : public TXICustomPanels {
  PLAT_CLASS(TXITocPanels, TXICustomPanels)

 public:
  TXITocPanels() = default;
  explicit TXITocPanels(plat::TComponent* owner) { PreConstruct(owner); }
  // With the glyph group "TocGlyphGroup".
  void Construct() override;

  TXTocLinkAlign LinkAlign = TXTocLinkAlign::talImage;
  TXGlyphGroup* GlyphGroup() const { return glyph_group_; }
  TXTocActionEvent OnTocAction;
  // The catalogue shown by the last ShowItems (not owned).
  TXTocCollection* Catalogue() const { return catalogue_; }

  // Rebuilds every group and panel from the catalogue. Without groups they
  // come from the catalogue's "group" entries (which leave it), else from
  // the distinct GroupName values; hidden entries and entries of unknown
  // groups are not shown, and groups left empty go.
  void ShowItems(TXTocCollection* catalogue, TXTocGroupCollection* groups,
                 TXTocActionEvent on_action, plat::TNotifyEvent on_hide, bool show_groups);

  // The action with its argument in the current language run; logged when
  // handled.
  virtual void TocAction(TXITocPanel* panel, TXTocItem* entry, bool& handled,
                         TXTocActionItem* action);
  // TocAction, and OnTocAction when nothing handled it.
  void DoTocAction(TXITocPanel* panel, TXTocItem* entry, TXTocActionItem* action);

 private:
  TXGlyphGroup* glyph_group_ = nullptr;  // owned as a component
  TXTocCollection* catalogue_ = nullptr;
};

class TXITocPanel : public TXIPanel {
  PLAT_CLASS(TXITocPanel, TXIPanel)

 public:
  TXITocPanel() = default;
  explicit TXITocPanel(plat::TComponent* owner) : TXIPanel(owner) {}
  ~TXITocPanel() override;
  // The picture and the rich-text picture; 97 high, white.
  void Construct() override;

  TXTocItem* Entry() const;
  TXImage* Picture() const { return picture_; }
  plat::TImage* RtfPicture() const { return rtf_picture_; }
  const std::string& Rtf() const { return rtf_; }
  // One control per action, in the actions' order.
  const std::vector<plat::TControl*>& ActionControls() const { return action_controls_; }
  // The action a click on the picture runs; none.
  TXTocActionItem* ImageAction() const { return image_action_; }

  // The picture (when it decodes), the text and the action controls of the entry.
  void UpdateContent() override;
  // Places the content, then the panels of the list from this one on.
  void Arrange() override;
  // Places picture, text and action controls and sets the height.
  void Layout();

 protected:
  // As wide as the scroll box.
  void Resize() override;

 private:
  void ImageClick(plat::TObject* sender);
  void ActionClick(plat::TObject* sender);
  void RunAction(TXTocActionItem* action, bool hide_after);
  void RenderRtf(int width);

  TXImage* picture_ = nullptr;           // owned as a component
  plat::TImage* rtf_picture_ = nullptr;  // owned as a component
  plat::Owned<TXImageObject> picture_data_;
  std::string rtf_;
  int rendered_width_ = -1;
  std::vector<plat::TControl*> action_controls_;  // owned as components
  TXTocActionItem* image_action_ = nullptr;
  bool in_resize_ = false;
};

namespace XPulse::Online {

// A copy of the picture when its bytes decode as its class, with the size
// they decode to; none otherwise.
plat::Owned<TXImageObject> DecodedPicture(TXImageObject* image);

}  // namespace XPulse::Online
