#include "platform/list_view.h"

#include <QAbstractTableModel>
#include <QFont>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QListView>
#include <QPainter>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTreeView>

#include <algorithm>

#include "platform/exceptions.h"

namespace plat {

namespace {

[[noreturn]] void RaiseIndex(int index) {
  throw EListError("List index out of bounds (" + std::to_string(index) + ")");
}

}  // namespace

// The one model the views share: rows are the store's items in its order,
// columns the list's columns (one when there are none).
class TListViewBridge : public QAbstractTableModel {
 public:
  explicit TListViewBridge(TCustomListView* list, QObject* parent)
      : QAbstractTableModel(parent), list_(list) {}

  void Detach() { list_ = nullptr; }
  // Views learn of the store's rows only here, so an update block never shows
  // them a row count that changed without notice.
  void Refresh() {
    beginResetModel();
    Map();
    endResetModel();
  }
  void RowChanged(int item) {
    const int row = item < static_cast<int>(item_row_.size()) ? item_row_[item] : -1;
    if (row < 0) return;
    emit dataChanged(index(row, 0), index(row, std::max(0, columnCount({}) - 1)));
  }

  int rowCount(const QModelIndex& parent) const override {
    return list_ && !parent.isValid() ? static_cast<int>(row_item_.size()) : 0;
  }
  int columnCount(const QModelIndex& parent) const override {
    return list_ && !parent.isValid() ? std::max(1, list_->ColumnCount()) : 0;
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!list_ || !index.isValid()) return {};
    const TListItem* item = ItemAt(index.row());
    if (!item) {
      const int group = GroupAt(index.row());
      if (group < 0 || index.column() != 0) return {};
      const TListGroup* g = list_->Groups(group);
      if (role == Qt::DisplayRole) return QString::fromStdString((g->Collapsed ? "+ " : "- ") + g->Header);
      if (role == Qt::FontRole) {
        QFont bold;
        bold.setBold(true);
        return bold;
      }
      return {};
    }
    const int column = index.column();
    if (role == Qt::DisplayRole) {
      if (column == 0) return QString::fromStdString(item->Caption());
      const auto& subs = item->SubItems();
      return column - 1 < static_cast<int>(subs.size()) ? QString::fromStdString(subs[column - 1])
                                                         : QString();
    }
    if (role == Qt::CheckStateRole && column == 0 && list_->Checkboxes())
      return item->Checked() ? Qt::Checked : Qt::Unchecked;
    return {};
  }
  bool setData(const QModelIndex& index, const QVariant& value, int role) override {
    if (!list_ || role != Qt::CheckStateRole || !index.isValid()) return false;
    TListItem* item = ItemAt(index.row());
    if (!item) return false;
    item->SetChecked(value.toInt() == Qt::Checked);
    return true;
  }
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    if (list_ && index.isValid() && !ItemAt(index.row())) return Qt::ItemIsEnabled;  // a group header
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (list_ && list_->Checkboxes() && index.column() == 0) f |= Qt::ItemIsUserCheckable;
    return f;
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (!list_ || orientation != Qt::Horizontal || section >= list_->ColumnCount()) return {};
    const TListColumn* column = list_->columns_[section].get();
    if (role == Qt::DisplayRole) return QString::fromStdString(column->Caption);
    if (role == Qt::DecorationRole && list_->ColumnImages() && column->ImageIndex >= 0 &&
        column->ImageIndex < list_->ColumnImages()->Count())
      return list_->ColumnImages()->Bitmap(column->ImageIndex)->Image();
    return {};
  }

  TCustomListView* List() const { return list_; }
  QItemSelectionModel* selection = nullptr;  // the views' shared one
  bool from_view = false;                     // the views are telling the store

  // The store's selection into the views (a reset or code changed it).
  void Reselect() {
    if (!selection || !list_ || from_view) return;
    QItemSelection rows;
    for (int row = 0; row < static_cast<int>(row_item_.size()); ++row)
      if (const TListItem* item = ItemAt(row); item && item->Selected())
        rows.select(index(row, 0), index(row, columnCount({}) - 1));
    selection->select(rows, QItemSelectionModel::ClearAndSelect);
  }

  // The item a row shows; none for a group header.
  TListItem* ItemAt(int row) const {
    if (!list_ || row < 0 || row >= static_cast<int>(row_item_.size())) return nullptr;
    const int item = row_item_[row];
    return item >= 0 && item < list_->ItemCount() ? list_->items_[item].get() : nullptr;
  }
  // The group index of a header row, else -1.
  int GroupAt(int row) const {
    if (row < 0 || row >= static_cast<int>(row_item_.size()) || row_item_[row] >= 0) return -1;
    return -1 - row_item_[row];
  }

 private:
  // Rows in store order; with groups shown, each group's header and then
  // its items (none while collapsed), and the items of no group last.
  void Map() {
    row_item_.clear();
    const int count = list_ ? list_->ItemCount() : 0;
    item_row_.assign(count, -1);
    if (!list_ || !list_->GroupView() || list_->GroupCount() == 0) {
      for (int i = 0; i < count; ++i) row_item_.push_back(item_row_[i] = i);
      return;
    }
    std::vector<std::vector<int>> members(list_->GroupCount() + 1);
    for (int i = 0; i < count; ++i) {
      int g = list_->GroupCount();
      for (int k = 0; k < list_->GroupCount(); ++k)
        if (list_->groups_[k]->GroupID == list_->items_[i]->GroupID()) {
          g = k;
          break;
        }
      members[g].push_back(i);
    }
    for (int g = 0; g <= list_->GroupCount(); ++g) {
      const bool real = g < list_->GroupCount();
      if (real) row_item_.push_back(-1 - g);
      if (real && list_->groups_[g]->Collapsed) continue;
      for (int i : members[g]) {
        item_row_[i] = static_cast<int>(row_item_.size());
        row_item_.push_back(i);
      }
    }
  }

  TCustomListView* list_;
  std::vector<int> row_item_;  // item index, or -1 - group index for a header
  std::vector<int> item_row_;  // row of each item, -1 while hidden
};

namespace {

// Draws an item's picture straight from the image list by its index, so no
// icon or pixmap exists per item.
class TImageDelegate : public QStyledItemDelegate {
 public:
  TImageDelegate(TListViewBridge* bridge, bool large, QObject* parent)
      : QStyledItemDelegate(parent), bridge_(bridge), large_(large) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    const TImageList* images = Images();
    const TListItem* item = Item(index);
    if (!images || !item || index.column() != 0 || item->ImageIndex() < 0 ||
        item->ImageIndex() >= images->Count()) {
      QStyledItemDelegate::paint(painter, option, index);
      return;
    }
    QStyleOptionViewItem text = option;
    const QSize size(images->Width(), images->Height());
    QRect picture;
    if (large_) {
      picture = QRect(option.rect.x() + (option.rect.width() - size.width()) / 2, option.rect.y(),
                      size.width(), size.height());
      text.rect.setTop(picture.bottom() + 2);
    } else {
      picture = QRect(option.rect.topLeft(), size);
      text.rect.setLeft(picture.right() + 3);
    }
    // A view over the list's own bytes: nothing is copied per paint.
    const int bpp = images->BytesPerPixel();
    const QImage view(images->Pixels(item->ImageIndex()), size.width(), size.height(),
                      size.width() * bpp,
                      bpp == 3 ? QImage::Format_RGB888 : QImage::Format_ARGB32_Premultiplied);
    painter->drawImage(picture.topLeft(), view);
    QStyledItemDelegate::paint(painter, text, index);
  }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    if (const TImageList* images = Images(); images && index.column() == 0) {
      if (large_)
        s = QSize(std::max(s.width(), images->Width() + 16), s.height() + images->Height() + 2);
      else
        s = QSize(s.width() + images->Width() + 3, std::max(s.height(), images->Height()));
    }
    return s;
  }

 private:
  const TImageList* Images() const {
    TCustomListView* list = bridge_->List();
    if (!list) return nullptr;
    return large_ ? list->LargeImages() : list->SmallImages();
  }
  const TListItem* Item(const QModelIndex& index) const {
    TCustomListView* list = bridge_->List();
    return list ? bridge_->ItemAt(index.row()) : nullptr;
  }

  TListViewBridge* bridge_;
  bool large_;
};

}  // namespace

// --- Items

void TListItem::SetCaption(const std::string& caption) {
  caption_ = caption;
  if (owner_) owner_->ItemChanged(this);
}

void TListItem::SetChecked(bool checked) {
  if (checked == checked_) return;
  checked_ = checked;
  if (owner_) owner_->ItemChecked(this);
}

void TListItem::SetSelected(bool selected) {
  if (selected == selected_) return;
  selected_ = selected;
  if (owner_) owner_->ItemSelected(this, selected);
}

void TListItem::SetGroupID(int id) {
  group_id_ = id;
  if (!owner_) return;
  // Shown in groups, the item moves to another place in the views.
  if (owner_->GroupView())
    owner_->StoreChanged();
  else
    owner_->ItemChanged(this);
}

void TListItem::SetImageIndex(int index) {
  image_index_ = index;
  if (owner_) owner_->ItemChanged(this);
}

// --- List view

TCustomListView::~TCustomListView() = default;

void TCustomListView::Construct() {
  TWinControl::Construct();
  SetBounds(0, 0, 250, 150);
  SetTabStop(true);
}

TListItem* TCustomListView::Items(int index) const {
  if (index < 0 || index >= ItemCount()) RaiseIndex(index);
  return items_[index].get();
}

TListItem* TCustomListView::AddItem(const std::string& caption) {
  auto item = std::make_unique<TListItem>();
  item->owner_ = this;
  item->caption_ = caption;
  item->creation_ = next_creation_++;
  item->index_ = ItemCount();
  items_.push_back(std::move(item));
  StoreChanged();
  return items_.back().get();
}

void TCustomListView::DeleteItem(int index) {
  if (index < 0 || index >= ItemCount()) RaiseIndex(index);
  items_.erase(items_.begin() + index);
  Reindex(index);
  StoreChanged();
}

void TCustomListView::ClearItems() {
  items_.clear();
  StoreChanged();
}

void TCustomListView::BeginUpdate() { ++update_count_; }

void TCustomListView::EndUpdate() {
  if (update_count_ == 0) return;
  if (--update_count_ == 0 && store_dirty_) StoreChanged();
}

void TCustomListView::StoreChanged() {
  if (update_count_ > 0) {
    store_dirty_ = true;
    return;
  }
  store_dirty_ = false;
  ++refreshes_;
  if (bridge_) {
    bridge_->Refresh();
    bridge_->Reselect();
  }
}

void TCustomListView::ItemChanged(TListItem* item) {
  if (update_count_ > 0) {
    store_dirty_ = true;
    return;
  }
  if (bridge_) bridge_->RowChanged(item->index_);
}

void TCustomListView::ItemChecked(TListItem* item) {
  ItemChanged(item);
  if (OnItemChecked) OnItemChecked(this, item);
}

void TCustomListView::ItemSelected(TListItem* item, bool selected) {
  if (selected && !multi_select_)
    for (auto& other : items_)
      if (other.get() != item && other->selected_) {
        other->selected_ = false;
        if (OnSelectItem) OnSelectItem(this, other.get(), false);
      }
  ItemChanged(item);
  if (bridge_ && !Updating()) bridge_->Reselect();
  if (OnSelectItem) OnSelectItem(this, item, selected);
}

void TCustomListView::Reindex(int from) {
  for (int i = from; i < ItemCount(); ++i) items_[i]->index_ = i;
}

void TCustomListView::CustomSort(TLVCompare routine, intptr_t data) {
  if (!routine && !OnCompare) return;
  std::stable_sort(items_.begin(), items_.end(),
                   [&](const std::unique_ptr<TListItem>& a, const std::unique_ptr<TListItem>& b) {
                     int c = 0;
                     if (routine)
                       c = routine(a.get(), b.get(), data);
                     else
                       OnCompare(this, a.get(), b.get(), data, c);
                     return c < 0;
                   });
  Reindex(0);
  StoreChanged();
}

void TCustomListView::CheckAll(bool checked) {
  BeginUpdate();
  for (auto& item : items_) item->SetChecked(checked);
  EndUpdate();
}

void TCustomListView::CheckGroup(int group_id, bool checked) {
  BeginUpdate();
  for (auto& item : items_)
    if (item->group_id_ == group_id) item->SetChecked(checked);
  EndUpdate();
}

TListColumn* TCustomListView::Columns(int index) const {
  if (index < 0 || index >= ColumnCount()) RaiseIndex(index);
  return columns_[index].get();
}

TListColumn* TCustomListView::AddColumn(const std::string& caption, int width) {
  auto column = std::make_unique<TListColumn>();
  column->Caption = caption;
  column->Width = width;
  columns_.push_back(std::move(column));
  ColumnsChanged();
  return columns_.back().get();
}

void TCustomListView::SetColumnImage(int index, int image) {
  Columns(index)->ImageIndex = image;
  if (bridge_) emit bridge_->headerDataChanged(Qt::Horizontal, index, index);
}

void TCustomListView::ClickColumn(int index) { ColumnClick(Columns(index)); }

void TCustomListView::ColumnClick(TListColumn* column) {
  if (OnColumnClick) OnColumnClick(this, column);
}

void TCustomListView::ColumnsChanged() {
  StoreChanged();
  ViewChanged();
}

void TCustomListView::SetGroupView(bool on) {
  group_view_ = on;
  StoreChanged();
}

TListGroup* TCustomListView::AddGroup(int group_id, const std::string& header) {
  auto group = std::make_unique<TListGroup>();
  group->GroupID = group_id;
  group->Header = header;
  groups_.push_back(std::move(group));
  StoreChanged();
  return groups_.back().get();
}

TListGroup* TCustomListView::Groups(int index) const {
  if (index < 0 || index >= GroupCount()) RaiseIndex(index);
  return groups_[index].get();
}

TListGroup* TCustomListView::FindGroup(int group_id) const {
  for (auto& g : groups_)
    if (g->GroupID == group_id) return g.get();
  return nullptr;
}

void TCustomListView::SetGroupCollapsed(int group_id, bool collapsed) {
  if (TListGroup* g = FindGroup(group_id)) {
    g->Collapsed = collapsed;
    StoreChanged();
  }
}

void TCustomListView::SetViewStyle(TViewStyle style) {
  view_style_ = style;
  ViewChanged();
}

void TCustomListView::SetMultiSelect(bool on) {
  multi_select_ = on;
  ViewChanged();
}

void TCustomListView::SetCheckboxes(bool on) {
  checkboxes_ = on;
  StoreChanged();
}

TListItem* TCustomListView::Selected() const {
  for (auto& item : items_)
    if (item->selected_) return item.get();
  return nullptr;
}

int TCustomListView::SelCount() const {
  return static_cast<int>(std::count_if(items_.begin(), items_.end(),
                                        [](auto& item) { return item->selected_; }));
}

void TCustomListView::ClearSelection() {
  BeginUpdate();
  for (auto& item : items_) item->SetSelected(false);
  EndUpdate();
}

void TCustomListView::SetLargeImages(TImageList* images) {
  large_images_ = images;
  StoreChanged();
}

void TCustomListView::SetSmallImages(TImageList* images) {
  small_images_ = images;
  StoreChanged();
}

void TCustomListView::SetColumnImages(TImageList* images) {
  column_images_ = images;
  if (bridge_) bridge_->Refresh();
}

// --- Views

QWidget* TCustomListView::CreateWidget(QWidget* parent) {
  auto* stack = new QStackedWidget(parent);
  bridge_ = new TListViewBridge(this, stack);
  bridge_->Refresh();

  auto* report = new QTreeView(stack);
  report->setRootIsDecorated(false);
  report->setUniformRowHeights(true);
  report->setModel(bridge_);
  report->setItemDelegate(new TImageDelegate(bridge_, false, report));
  report->header()->setSectionsClickable(true);
  QObject::connect(report->header(), &QHeaderView::sectionClicked, stack, [this](int section) {
    if (section < ColumnCount()) ClickColumn(section);
  });

  auto* icons = new QListView(stack);
  icons->setModel(bridge_);
  icons->setSelectionModel(report->selectionModel());
  icons->setResizeMode(QListView::Adjust);
  icons->setUniformItemSizes(true);
  (new TImageDelegate(bridge_, true, icons))->setObjectName("large");
  (new TImageDelegate(bridge_, false, icons))->setObjectName("small");

  bridge_->selection = report->selectionModel();
  // A click on a group's header folds or unfolds it.
  for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(report),
                                  static_cast<QAbstractItemView*>(icons)})
    QObject::connect(view, &QAbstractItemView::clicked, stack, [this](const QModelIndex& index) {
      const int group = bridge_ ? bridge_->GroupAt(index.row()) : -1;
      if (group >= 0) SetGroupCollapsed(groups_[group]->GroupID, !groups_[group]->Collapsed);
    });
  stack->addWidget(report);
  stack->addWidget(icons);

  QObject::connect(report->selectionModel(), &QItemSelectionModel::selectionChanged, stack,
                   [this](const QItemSelection& on, const QItemSelection& off) {
                     bridge_->from_view = true;
                     for (const QModelIndex& i : off.indexes())
                       if (TListItem* item = bridge_->ItemAt(i.row()); item && i.column() == 0)
                         item->SetSelected(false);
                     for (const QModelIndex& i : on.indexes())
                       if (TListItem* item = bridge_->ItemAt(i.row()); item && i.column() == 0)
                         item->SetSelected(true);
                     bridge_->from_view = false;
                   });
  return stack;
}

void TCustomListView::InitWidget() {
  TWinControl::InitWidget();
  ViewChanged();
  if (bridge_) bridge_->Reselect();
}

void TCustomListView::DestroyWidget() {
  if (bridge_) bridge_->Detach();
  bridge_ = nullptr;
  TWinControl::DestroyWidget();
}

void TCustomListView::ViewChanged() {
  auto* stack = qobject_cast<QStackedWidget*>(WidgetOrNull());
  if (!stack) return;
  auto* report = static_cast<QTreeView*>(stack->widget(0));
  auto* icons = static_cast<QListView*>(stack->widget(1));
  const auto mode = multi_select_ ? QAbstractItemView::ExtendedSelection
                                  : QAbstractItemView::SingleSelection;
  report->setSelectionMode(mode);
  icons->setSelectionMode(mode);
  report->setSelectionBehavior(QAbstractItemView::SelectRows);
  for (int i = 0; i < ColumnCount(); ++i) report->setColumnWidth(i, columns_[i]->Width);
  report->setHeaderHidden(ColumnCount() == 0);
  switch (view_style_) {
    case TViewStyle::vsReport:
      stack->setCurrentIndex(0);
      break;
    case TViewStyle::vsIcon:
      icons->setViewMode(QListView::IconMode);
      icons->setItemDelegate(icons->findChild<TImageDelegate*>("large"));
      stack->setCurrentIndex(1);
      break;
    case TViewStyle::vsSmallIcon:
    case TViewStyle::vsList:
      icons->setViewMode(QListView::ListMode);
      icons->setFlow(view_style_ == TViewStyle::vsSmallIcon ? QListView::LeftToRight
                                                            : QListView::TopToBottom);
      icons->setWrapping(true);
      icons->setItemDelegate(icons->findChild<TImageDelegate*>("small"));
      stack->setCurrentIndex(1);
      break;
  }
  // Laid out now, so the switched view is right on its next paint.
  if (stack->currentWidget() == icons) icons->doItemsLayout();
}

}  // namespace plat
