/*
 * Wraps a Qt list view in icon mode and the standard item model that feeds it. The constructor
 * joins the two and shows the window; each item added becomes a model row, which the view picks up
 * by itself.
 */
#include "platform/plain_item_view.h"

#include <QIcon>
#include <QListView>
#include <QPixmap>
#include <QStandardItemModel>

namespace plat {

struct TPlainItemView::TImpl {
  QStandardItemModel model;
  QListView view;
};

TPlainItemView::TPlainItemView(int width, int height, int icon_size)
    : impl_(std::make_unique<TImpl>()) {
  QListView& view = impl_->view;
  view.setViewMode(QListView::IconMode);
  view.setIconSize(QSize(icon_size, icon_size));
  view.setResizeMode(QListView::Adjust);
  view.setUniformItemSizes(true);
  view.setModel(&impl_->model);
  view.resize(width, height);
  view.show();
}

// The view lets go of the model before either is destroyed.
TPlainItemView::~TPlainItemView() { impl_->view.setModel(nullptr); }

void TPlainItemView::AddItem(const std::string& caption, const std::string& sub_item,
                             const TBitmap& picture, bool checked) {
  auto* item = new QStandardItem(QIcon(QPixmap::fromImage(picture.Image())),
                                 QString::fromStdString(caption));
  item->setCheckable(true);
  item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
  item->setEditable(false);
  auto* sub = new QStandardItem(QString::fromStdString(sub_item));
  sub->setEditable(false);
  // The model takes ownership of both items. The view shows column 0, so the sub-item is only
  // stored.
  impl_->model.appendRow({item, sub});
}

int TPlainItemView::Count() const { return impl_->model.rowCount(); }

}  // namespace plat
