// The toolkit's own item view and item model, filled as a list view is
// filled: what the list-view benchmark measures our list against, in the
// same run. Nothing in the programs uses it.
#pragma once

#include <memory>
#include <string>

#include "platform/graphics.h"

namespace plat {

class TPlainItemView {
 public:
  // A window of that size on show, its view in icon mode with pictures of
  // `icon_size` pixels, every item of the same size.
  TPlainItemView(int width, int height, int icon_size);
  ~TPlainItemView();
  TPlainItemView(const TPlainItemView&) = delete;
  TPlainItemView& operator=(const TPlainItemView&) = delete;

  // One row: the caption with a check box and the picture as its icon, and
  // a second column with the sub-item.
  void AddItem(const std::string& caption, const std::string& sub_item, const TBitmap& picture,
               bool checked);
  int Count() const;

 private:
  struct TImpl;
  std::unique_ptr<TImpl> impl_;
};

}  // namespace plat
