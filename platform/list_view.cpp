/*
 * Keeps items, columns and groups as plain objects and shows them through two Qt views, a tree for
 * the report and a hand-laid grid for icons, which share one model and one selection. Changes to
 * the store are passed to the views at once or, between BeginUpdate and EndUpdate, gathered in
 * flags that SyncViews settles at the last EndUpdate. Clicks and keys go the other way, through
 * the model or the selection signal into the item setters, which raise the events. The store
 * outlives the views: CreateWidget reads it whole and DestroyWidget cuts the model loose.
 */
#include "platform/list_view.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QFont>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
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
// columns the list's columns (one when there are none). With groups shown the
// rows fall into sections, each group's header and then its items (none while
// collapsed), and the items of no group last; within a section the items keep
// the store's order. Items added to the store reach the views as inserted
// rows, so a list that fills while a scan runs never makes them start over.
class TListViewBridge : public QAbstractTableModel {
 public:
  struct TSection {
    int group = -1;  // index in the list's groups; -1: the items of no group
    bool header = false;
    bool collapsed = false;
    // Stays 0 while the section is collapsed, so row and height sums need no separate test for
    // folding.
    int items = 0;  // item rows shown
  };

  explicit TListViewBridge(TCustomListView* list, QObject* parent)
      : QAbstractTableModel(parent), list_(list) {}

  // With no list the model answers with no rows, columns or data, so views that still ask it do
  // not reach the store.
  void Detach() { list_ = nullptr; }
  // The views take the whole store anew.
  void Refresh() {
    // A reset makes the selection model forget its rows without a signal. The store's selection is
    // untouched, and Reselect has to bring it back into the views.
    beginResetModel();
    Map();
    endResetModel();
  }
  // Items the views know: the store's first Known() items.
  int Known() const { return known_; }
  // The items added to the store since the views last learned of it, as rows
  // inserted at the end of their sections.
  void Append() {
    if (!list_) return;
    const int count = list_->ItemCount();
    std::vector<std::vector<int>> added(sections_.size());
    // Sorts the new store indexes by section. They are higher than those already mapped, so adding
    // them at a section's end keeps its rows ascending, as FindRow needs.
    for (int i = known_; i < count; ++i) added[SectionOf(list_->items_[i].get())].push_back(i);
    known_ = count;
    // From the last section back, so each insertion point is still right.
    for (int s = static_cast<int>(sections_.size()) - 1; s >= 0; --s) {
      // Items of a collapsed section get no row, but they count as known; unfolding the group maps
      // them through a full refresh.
      if (added[s].empty() || sections_[s].collapsed) continue;
      const int at = SectionStart(s) + sections_[s].header + sections_[s].items;
      beginInsertRows({}, at, at + static_cast<int>(added[s].size()) - 1);
      // Rows and section counts must both be right before endInsertRows, because the grid reads
      // Sections() as soon as it hears of the insertion.
      row_item_.insert(row_item_.begin() + at, added[s].begin(), added[s].end());
      sections_[s].items += static_cast<int>(added[s].size());
      endInsertRows();
    }
  }
  // An item the views know moved from the group `old_group` to its own.
  void Regroup(TListItem* item, int old_group) {
    // The item already carries its new group, so its present row can be found only through the old
    // one.
    const int from = SectionOfGroup(old_group);
    if (const int row = FindRow(from, item->Index()); row >= 0) {
      // The row goes only to come back elsewhere: the item stays selected.
      moving = true;
      // Removing the row makes the selection model report it as deselected; `moving` tells the
      // handler in CreateWidget not to pass that on to the item.
      beginRemoveRows({}, row, row);
      row_item_.erase(row_item_.begin() + row);
      --sections_[from].items;
      endRemoveRows();
      moving = false;
    }
    const int to = SectionOf(item);
    // In a folded group the item has no row but keeps its selected state in the store.
    if (sections_[to].collapsed) return;
    const int first = SectionStart(to) + sections_[to].header;
    const auto begin = row_item_.begin() + first;
    // Finds the place that keeps the section ascending: in a section holding items 2, 5 and 9,
    // item 7 goes in before 9.
    const int at = static_cast<int>(
        std::lower_bound(begin, begin + sections_[to].items, item->Index()) - row_item_.begin());
    beginInsertRows({}, at, at);
    row_item_.insert(row_item_.begin() + at, item->Index());
    ++sections_[to].items;
    endInsertRows();
    // The views lost the selection with the old row, so the new one is selected again. The item is
    // already selected, so its setter raises no second event.
    if (item->Selected() && selection)
      selection->select(index(at, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
  void RowChanged(int item) {
    if (const int row = RowOf(item); row >= 0)
      emit dataChanged(index(row, 0), index(row, std::max(0, columnCount({}) - 1)));
  }
  void AllRowsChanged() {
    if (!row_item_.empty())
      emit dataChanged(index(0, 0), index(rowCount({}) - 1, std::max(0, columnCount({}) - 1)));
  }

  // A valid parent has no rows: the tree view asks for children of each row, and this list is
  // flat.
  int rowCount(const QModelIndex& parent) const override {
    return list_ && !parent.isValid() ? static_cast<int>(row_item_.size()) : 0;
  }
  int columnCount(const QModelIndex& parent) const override {
    // Without columns one is still reported, so the captions have a place to appear.
    return list_ && !parent.isValid() ? std::max(1, list_->ColumnCount()) : 0;
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!list_ || !index.isValid()) return {};
    const TListItem* item = ItemAt(index.row());
    if (!item) {
      const int group = GroupAt(index.row());
      // A header row has content in its first column only; the other cells stay empty.
      if (group < 0 || index.column() != 0) return {};
      const TListGroup* g = list_->Groups(group);
      if (role == Qt::DisplayRole)
        return QString::fromStdString((g->Collapsed ? "+ " : "- ") + g->Header);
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
      // Sub-items start at column 1, so column 3 reads subs[2]; an item with fewer sub-items shows
      // an empty cell.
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
    // No dataChanged is sent from here: SetChecked reaches RowChanged through the owner, and an
    // unchanged state needs no signal.
    item->SetChecked(value.toInt() == Qt::Checked);
    return true;
  }
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    // Headers can be clicked but not selected, so they do not enter the selection shared by the
    // views.
    if (list_ && index.isValid() && !ItemAt(index.row()))
      return Qt::ItemIsEnabled;  // a group header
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
  const std::vector<TSection>& Sections() const { return sections_; }
  QItemSelectionModel* selection = nullptr;  // the views' shared one
  bool from_view = false;                    // the views are telling the store
  bool moving = false;                       // a row leaves only to come back

  // The store's selection into the views (a reset or code changed it).
  void Reselect() {
    // While the views are reporting a change they already show it, and selecting again from here
    // would interfere with their own update.
    if (!selection || !list_ || from_view) return;
    QItemSelection rows;
    for (int i = 0; i < known_; ++i)
      if (list_->items_[i]->Selected())
        if (const int row = RowOf(i); row >= 0)
          rows.select(index(row, 0), index(row, columnCount({}) - 1));
    // Clearing and selecting in one call gives one change signal, and the item setters ignore
    // states they already have, so this does not loop.
    selection->select(rows, QItemSelectionModel::ClearAndSelect);
  }

  // The item a row shows; none for a group header.
  TListItem* ItemAt(int row) const {
    if (!list_ || row < 0 || row >= static_cast<int>(row_item_.size())) return nullptr;
    const int item = row_item_[row];
    // The store may have shrunk during an update while the rows still hold old indexes, hence the
    // test against the current count.
    return item >= 0 && item < list_->ItemCount() ? list_->items_[item].get() : nullptr;
  }
  // The group index of a header row, else -1.
  int GroupAt(int row) const {
    if (row < 0 || row >= static_cast<int>(row_item_.size()) || row_item_[row] >= 0) return -1;
    // Headers are stored as -1 - group so that group 0 differs from item 0: -1 is group 0 and -3
    // is group 2.
    return -1 - row_item_[row];
  }
  // The row of a store item; -1 while hidden or not yet known.
  int RowOf(int item) const {
    if (!list_ || item < 0 || item >= known_) return -1;
    return FindRow(SectionOf(list_->items_[item].get()), item);
  }

 private:
  // Rebuilds the rows from the store. With items 1 and 3 in group 0, group 1 collapsed, and items
  // 0 and 2 in no group, row_item_ becomes -1, 1, 3, -2, 0, 2.
  void Map() {
    row_item_.clear();
    sections_.clear();
    const int count = list_ ? list_->ItemCount() : 0;
    known_ = count;
    const bool grouped = list_ && list_->GroupView() && list_->GroupCount() > 0;
    if (grouped)
      for (int g = 0; g < list_->GroupCount(); ++g)
        sections_.push_back({g, true, list_->groups_[g]->Collapsed, 0});
    // The section without a group is added even when it is empty or nothing is grouped, so
    // SectionOfGroup always has a last section to fall back on.
    sections_.push_back({});
    std::vector<std::vector<int>> members(sections_.size());
    for (int i = 0; i < count; ++i) members[SectionOf(list_->items_[i].get())].push_back(i);
    for (size_t s = 0; s < sections_.size(); ++s) {
      if (sections_[s].header) row_item_.push_back(-1 - sections_[s].group);
      if (sections_[s].collapsed) continue;
      row_item_.insert(row_item_.end(), members[s].begin(), members[s].end());
      sections_[s].items = static_cast<int>(members[s].size());
    }
  }
  int SectionOfGroup(int group_id) const {
    // The loop stops before the last section, whose group of -1 is no index. If two groups share
    // an id the first gets the items, and an unknown id falls through to the last section.
    for (size_t s = 0; s + 1 < sections_.size(); ++s)
      if (list_->groups_[sections_[s].group]->GroupID == group_id) return static_cast<int>(s);
    return static_cast<int>(sections_.size()) - 1;
  }
  int SectionOf(const TListItem* item) const { return SectionOfGroup(item->GroupID()); }
  int SectionStart(int section) const {
    int row = 0;
    // A header adds one row because the bool counts as 0 or 1: after a section with a header and 3
    // items and a collapsed one, the third starts at row 5.
    for (int s = 0; s < section; ++s) row += sections_[s].header + sections_[s].items;
    return row;
  }
  // Within a section the rows hold ascending store indexes.
  int FindRow(int section, int item) const {
    if (sections_[section].collapsed) return -1;
    const int first = SectionStart(section) + sections_[section].header;
    const auto begin = row_item_.begin() + first, end = begin + sections_[section].items;
    // The binary search depends on the ascending order that Map, Append and Regroup keep; a change
    // to the order of rows must keep it too.
    const auto it = std::lower_bound(begin, end, item);
    return it != end && *it == item ? static_cast<int>(it - row_item_.begin()) : -1;
  }

  TCustomListView* list_;
  std::vector<int> row_item_;  // item index, or -1 - group index for a header
  std::vector<TSection> sections_;
  // Can lag behind the store's count during an update; the difference is what Append has to
  // insert.
  int known_ = 0;
};

namespace {

enum class TCellKind { kReport, kSmall, kLarge };

// Where a cell's check box, picture and caption go: side by side in a row
// of the report and the small icons; in the icon view the picture on top,
// the check box on its corner and the caption centred below.
struct TCellLayout {
  QRect check, picture, text;
};

// Painting and hit testing both call this, so a click is tested against the same box that was
// drawn. An invalid picture size leaves no room for a picture in the side-by-side layout.
TCellLayout LayOutCell(const QRect& cell, TCellKind kind, bool checkable, QSize picture,
                       const QStyle* style) {
  TCellLayout l;
  const int box = style->pixelMetric(QStyle::PM_IndicatorWidth);
  if (kind == TCellKind::kLarge) {
    l.picture = QRect(cell.x() + (cell.width() - picture.width()) / 2, cell.y() + 4,
                      picture.width(), picture.height());
    if (checkable) l.check = QRect(l.picture.x() + 2, l.picture.y() + 2, box, box);
    // With a 48-pixel picture and a font 16 high, MeasureCell makes the cell 78 high; the caption
    // then starts 55 below its top and has 22 pixels.
    l.text = QRect(cell.x() + 2, l.picture.bottom() + 4, cell.width() - 4,
                   cell.bottom() - l.picture.bottom() - 4);
    return l;
  }
  // x moves right past each part that is present. With a box and a picture of 16 pixels each, the
  // box starts at 2, the picture at 21 and the caption at 40.
  int x = cell.x() + 2;
  if (checkable) {
    l.check = QRect(x, cell.y() + (cell.height() - box) / 2, box, box);
    x = l.check.right() + 4;
  }
  if (picture.isValid()) {
    l.picture = QRect(x, cell.y() + (cell.height() - picture.height()) / 2, picture.width(),
                      picture.height());
    x = l.picture.right() + 4;
  }
  l.text = QRect(x, cell.y(), std::max(0, cell.right() - x), cell.height());
  return l;
}

// Draws an item's first cell from the store and its picture straight from
// the image list by its index, so no icon or pixmap exists per item.
class TImageDelegate : public QStyledItemDelegate {
 public:
  TImageDelegate(TListViewBridge* bridge, TCellKind kind, QObject* parent)
      : QStyledItemDelegate(parent), bridge_(bridge), kind_(kind) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    const TListItem* item = bridge_->ItemAt(index.row());
    // Group headers and the report's other columns are ordinary text cells, so the base class
    // draws them from data().
    if (!item || index.column() != 0) {
      QStyledItemDelegate::paint(painter, option, index);
      return;
    }
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    QStyleOptionViewItem panel = option;
    initStyleOption(&panel, index);
    // Only the background and the selection are wanted from the style here; the caption and the
    // check box are drawn further down.
    panel.text.clear();
    panel.features &= ~(QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay);
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &panel, painter, widget);

    const TImageList* images = Images();
    // An index outside the image list leaves the picture out, but its space stays reserved because
    // the layout uses the list's picture size.
    const bool drawn = images && item->ImageIndex() >= 0 && item->ImageIndex() < images->Count();
    const TCellLayout l = LayOutCell(option.rect, kind_, Checkable(), PictureSize(), style);
    if (drawn) {
      // A view over the list's own bytes: nothing is copied per paint.
      const int bpp = images->BytesPerPixel();
      // The line length must be given, since QImage otherwise assumes lines padded to 4 bytes: 17
      // pixels of 3 bytes take 51 here, not 52. The view borrows the pixels and must not outlive
      // them.
      const QImage view(images->Pixels(item->ImageIndex()), images->Width(), images->Height(),
                        images->Width() * bpp,
                        bpp == 3 ? QImage::Format_RGB888 : QImage::Format_ARGB32_Premultiplied);
      painter->drawImage(l.picture.topLeft(), view);
    }
    if (Checkable()) {
      QStyleOptionViewItem check = option;
      check.rect = l.check;
      check.state = (check.state & ~QStyle::State_HasFocus) |
                    (item->Checked() ? QStyle::State_On : QStyle::State_Off);
      style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &check, painter, widget);
    }
    const bool selected = option.state & QStyle::State_Selected;
    painter->save();
    painter->setFont(option.font);
    painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    const QString caption = QString::fromStdString(item->Caption());
    const int align = kind_ == TCellKind::kLarge ? Qt::AlignHCenter | Qt::AlignTop
                                                 : Qt::AlignLeft | Qt::AlignVCenter;
    painter->drawText(l.text, align,
                      option.fontMetrics.elidedText(caption, Qt::ElideRight, l.text.width()));
    painter->restore();
  }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    // The base size covers text and check box only, so the picture and its gap are added to the
    // width and the height grows to fit it.
    if (index.column() == 0 && PictureSize().isValid())
      s = QSize(s.width() + PictureSize().width() + 4,
                std::max(s.height(), PictureSize().height() + 2));
    return s;
  }

  // A click on the check box or the space key toggles it.
  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override {
    if (index.column() != 0 || !Checkable() || !bridge_->ItemAt(index.row()))
      return QStyledItemDelegate::editorEvent(event, model, option, index);
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    // The box is laid out from the same cell and picture size as in paint, so the two must keep
    // using the same inputs.
    const QRect box = LayOutCell(option.rect, kind_, true, PictureSize(), style).check;
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton || !box.contains(mouse->position().toPoint()))
          return false;
        // A press or double click on the box is consumed without a change; the toggle comes with
        // the release, so one click toggles once.
        if (event->type() != QEvent::MouseButtonRelease) return true;
        break;
      }
      case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Space && key != Qt::Key_Select) return false;
        break;
      }
      default: return false;
    }
    const bool on = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    // The change goes through the model, so it takes the same path as SetChecked from code and
    // raises the same event.
    return model->setData(index, on ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
  }

  void SetKind(TCellKind kind) { kind_ = kind; }
  TCellKind Kind() const { return kind_; }
  // Invalid when the list has no images for this kind of cell, which callers must test before
  // using the numbers.
  QSize PictureSize() const {
    const TImageList* images = Images();
    return images ? QSize(images->Width(), images->Height()) : QSize();
  }

 private:
  bool Checkable() const { return bridge_->List() && bridge_->List()->Checkboxes(); }
  const TImageList* Images() const {
    TCustomListView* list = bridge_->List();
    if (!list) return nullptr;
    return kind_ == TCellKind::kLarge ? list->LargeImages() : list->SmallImages();
  }

  TListViewBridge* bridge_;
  TCellKind kind_;
};

// The icon and small-icon views: cells of one size in lines that wrap at the
// view's width, each group's header a band across the whole width. Where a
// row lies follows from the sections' sizes alone, so tens of thousands of
// items cost no layout when more arrive; only the visible cells are painted.
class TGridView : public QAbstractItemView {
 public:
  TGridView(TListViewBridge* bridge, QWidget* parent)
      : QAbstractItemView(parent),
        bridge_(bridge),
        delegate_(new TImageDelegate(bridge, TCellKind::kLarge, this)) {
    setItemDelegate(delegate_);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  }

  void SetKind(TCellKind kind) {
    delegate_->SetKind(kind);
    Relayout();
  }
  TCellKind Kind() const { return delegate_->Kind(); }

  void setModel(QAbstractItemModel* model) override {
    // The base class resets the view here, and the reset override measures the cells for the first
    // time.
    QAbstractItemView::setModel(model);
    connect(model, &QAbstractItemModel::rowsRemoved, this, [this] { Relayout(); });
    connect(model, &QAbstractItemModel::layoutChanged, this, [this] { Relayout(); });
  }

  QRect visualRect(const QModelIndex& index) const override {
    if (!index.isValid()) return {};
    // ContentRect knows nothing of scrolling, so the offset is taken off here and added back
    // wherever a viewport point or area is looked up.
    return ContentRect(index.row()).translated(0, -verticalOffset());
  }

  void scrollTo(const QModelIndex& index, ScrollHint hint) override {
    const QRect r = visualRect(index);
    if (r.isEmpty()) return;
    QScrollBar* bar = verticalScrollBar();
    if (hint == PositionAtTop || (hint == EnsureVisible && r.top() < 0))
      bar->setValue(bar->value() + r.top());
    else if (hint == PositionAtBottom ||
             (hint == EnsureVisible && r.bottom() > viewport()->height()))
      bar->setValue(bar->value() + r.bottom() - viewport()->height() + 1);
    else if (hint == PositionAtCenter)
      bar->setValue(bar->value() + r.center().y() - viewport()->height() / 2);
  }

  QModelIndex indexAt(const QPoint& point) const override {
    const int row = RowAt(point.x(), point.y() + verticalOffset());
    return row >= 0 ? model()->index(row, 0) : QModelIndex();
  }

 protected:
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers) override {
    const int rows = model() ? model()->rowCount() : 0;
    if (rows == 0) return {};
    int row = currentIndex().isValid() ? currentIndex().row() : -1;
    // Moves by delta rows and then on in the same direction past group headers, which cannot be
    // current. If that runs off either end the starting row is returned, so the cursor stays where
    // it was.
    auto step = [&](int from, int delta) {
      int r = from + delta;
      while (r >= 0 && r < rows && !bridge_->ItemAt(r)) r += delta > 0 ? 1 : -1;
      return r >= 0 && r < rows ? r : from;
    };
    const int across = Columns();
    // A page is the number of whole lines that fit, at least one, times the cells in a line.
    const int page = std::max(1, viewport()->height() / CellSize().height()) * across;
    switch (action) {
      case MoveLeft:
      case MovePrevious: row = step(row, -1); break;
      case MoveRight:
      case MoveNext: row = step(row, 1); break;
      case MoveUp: row = step(row, -across); break;
      case MoveDown: row = step(row, across); break;
      case MovePageUp: row = step(row, -page); break;
      case MovePageDown: row = step(row, page); break;
      // Home and End start just outside the rows, so that a header at the edge is skipped by the
      // same step.
      case MoveHome: row = step(-1, 1); break;
      case MoveEnd: row = step(rows, -1); break;
    }
    return row >= 0 ? model()->index(row, 0) : QModelIndex();
  }
  int horizontalOffset() const override { return 0; }
  int verticalOffset() const override { return verticalScrollBar()->value(); }
  bool isIndexHidden(const QModelIndex&) const override { return false; }

  void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override {
    // A rubber band may be drawn upwards or to the left, so it is normalized before it is moved
    // into content coordinates.
    const QRect area = rect.normalized().translated(0, verticalOffset());
    QItemSelection selection;
    const int last = model()->columnCount() - 1;
    // RowsBetween narrows the search to whole lines; the test of each cell below then leaves out
    // those beside the area.
    auto [first_row, last_row] = RowsBetween(area.top(), area.bottom());
    for (int row = first_row; row <= last_row; ++row)
      if (bridge_->ItemAt(row) && ContentRect(row).intersects(area))
        selection.select(model()->index(row, 0), model()->index(row, last));
    selectionModel()->select(selection, command);
  }

  QRegion visualRegionForSelection(const QItemSelection& selection) const override {
    QRegion region;
    // Limited to the lines on show, so a large selection does not cost a rectangle for every
    // selected row.
    auto [first, last] = RowsBetween(verticalOffset(), verticalOffset() + viewport()->height());
    for (const QItemSelectionRange& range : selection)
      for (int row = std::max(first, range.top()); row <= std::min(last, range.bottom()); ++row)
        region += visualRect(model()->index(row, 0));
    return region;
  }

  void paintEvent(QPaintEvent* event) override {
    QPainter painter(viewport());
    if (!model()) return;
    const QRect area = event->rect().translated(0, verticalOffset());
    // Only rows of lines that touch the exposed area are visited, which keeps painting independent
    // of the length of the list.
    auto [first, last] = RowsBetween(area.top(), area.bottom());
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QModelIndex current = currentIndex();
    // Every picture on show stays ready while the view is painted again.
    if (TCustomListView* list = bridge_->List())
      if (TImageList* images =
              delegate_->Kind() == TCellKind::kLarge ? list->LargeImages() : list->SmallImages())
        images->EnsureReady(last - first + 1);
    for (int row = first; row <= last; ++row) {
      const QModelIndex index = model()->index(row, 0);
      const QRect cell = visualRect(index);
      // The range covers whole lines and can include cells beside the exposed area, so each one is
      // tested again.
      if (!cell.intersects(event->rect())) continue;
      if (!bridge_->ItemAt(row)) {
        PaintHeader(painter, index, cell);
        continue;
      }
      QStyleOptionViewItem o = option;
      o.rect = cell;
      if (selectionModel()->isSelected(index)) o.state |= QStyle::State_Selected;
      if (hasFocus() && index == current) o.state |= QStyle::State_HasFocus;
      delegate_->paint(&painter, o, index);
    }
  }

  void updateGeometries() override {
    const int height = ContentHeight();
    verticalScrollBar()->setSingleStep(std::max(1, CellSize().height() / 3));
    verticalScrollBar()->setPageStep(viewport()->height());
    // The bar runs over the part that does not fit: content of 500 in a viewport of 200 gives 0 to
    // 300, and content that fits gives 0.
    verticalScrollBar()->setRange(0, std::max(0, height - viewport()->height()));
    QAbstractItemView::updateGeometries();
  }

  // Rows arriving below the visible part move nothing shown: only the
  // scroll range grows. A list that fills while a scan runs mostly grows there.
  void rowsInserted(const QModelIndex& parent, int start, int end) override {
    // The model has already counted the new rows, so ContentRect gives their final place.
    if (ContentRect(start).top() > verticalOffset() + viewport()->height())
      updateGeometries();
    else
      Relayout();
    QAbstractItemView::rowsInserted(parent, start, end);
  }
  void changeEvent(QEvent* event) override {
    QAbstractItemView::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) Relayout();
  }
  void reset() override {
    QAbstractItemView::reset();
    Relayout();
  }
  void resizeEvent(QResizeEvent* event) override {
    QAbstractItemView::resizeEvent(event);
    // A new width changes the number of columns and so the content's height, but not the size of a
    // cell; nothing is measured again.
    updateGeometries();
  }

 private:
  static constexpr int kMargin = 4;

  void Relayout() {
    // Measuring comes before updateGeometries, which works out the content's height from the new
    // cell and header sizes.
    cell_ = MeasureCell();
    header_ = QFontMetrics(font()).height() + 10;
    updateGeometries();
    viewport()->update();
  }
  // Measured once per layout: a view asks for thousands of rectangles.
  QSize CellSize() const { return cell_; }
  QSize MeasureCell() const {
    const QFontMetrics fm(font());
    const QSize picture = delegate_->PictureSize();
    const int box = style()->pixelMetric(QStyle::PM_IndicatorWidth) + 4;
    const bool checks = bridge_->List() && bridge_->List()->Checkboxes();
    if (delegate_->Kind() == TCellKind::kLarge) {
      // Without images a 32 by 32 place is assumed, so icon cells keep a usable size.
      const QSize p = picture.isValid() ? picture : QSize(32, 32);
      return QSize(std::max(p.width() + 24, fm.averageCharWidth() * 12),
                   p.height() + fm.height() + 14);
    }
    // The tallest of text, picture and check box sets the line. A font 16 high, a 16-pixel picture
    // and an indicator of 16, which counts as 20 with its gap, give 24.
    const int line = std::max({fm.height(), picture.isValid() ? picture.height() : 0, box}) + 4;
    const int text = fm.averageCharWidth() * 10;
    return QSize((checks ? box : 0) + (picture.isValid() ? picture.width() + 4 : 0) + text + 8,
                 line);
  }
  int HeaderHeight() const { return header_; }
  int Columns() const {
    // At least one column, even in a viewport narrower than a cell, since other methods divide by
    // this. A width of 408 and cells of 100 give (408 - 8) / 100 = 4.
    return std::max(1, (viewport()->width() - 2 * kMargin) / CellSize().width());
  }
  int Lines(const TListViewBridge::TSection& s) const {
    // Rounds up so that a part-filled line counts: 10 items in 4 columns give (10 + 3) / 4 = 3
    // lines.
    return (s.items + Columns() - 1) / Columns();
  }
  int SectionHeight(const TListViewBridge::TSection& s) const {
    // With a header of 26, cells 20 high and 10 items in 4 columns, the height is 26 + 60 + 4 =
    // 90; a collapsed group is just its header. RowAt and RowsBetween rely on the same sum.
    return (s.header ? HeaderHeight() : 0) + Lines(s) * CellSize().height() +
           (s.items ? kMargin : 0);
  }
  int ContentHeight() const {
    int h = kMargin;
    for (const auto& s : bridge_->Sections()) h += SectionHeight(s);
    return h;
  }
  // A row's place in the content, scrolling aside.
  QRect ContentRect(int row) const {
    // Walks the sections, adding up rows and heights, until one holds the row. The cost grows with
    // the number of groups, not of items.
    int first = 0, top = kMargin;
    const QSize cell = CellSize();
    for (const auto& s : bridge_->Sections()) {
      const int rows = s.header + s.items;
      if (row < first + rows) {
        if (s.header && row == first) return QRect(0, top, viewport()->width(), HeaderHeight());
        const int k = row - first - s.header;
        const int y = top + (s.header ? HeaderHeight() : 0) + k / Columns() * cell.height();
        return QRect(kMargin + k % Columns() * cell.width(), y, cell.width(), cell.height());
      }
      first += rows;
      top += SectionHeight(s);
    }
    return {};
  }
  int RowAt(int x, int y) const {
    // The reverse of ContentRect: it finds the section from y first, then the line and column
    // within it. The two must change together.
    int first = 0, top = kMargin;
    const QSize cell = CellSize();
    for (const auto& s : bridge_->Sections()) {
      const int height = SectionHeight(s);
      if (y >= top && y < top + height) {
        int inner = y - top;
        if (s.header) {
          if (inner < HeaderHeight()) return first;
          inner -= HeaderHeight();
        }
        const int column = (x - kMargin) / cell.width();
        // The margin and the strip to the right of the last column belong to no row; a header,
        // tested above, answers across the full width.
        if (x < kMargin || column >= Columns()) return -1;
        const int k = inner / cell.height() * Columns() + column;
        return k < s.items ? first + s.header + k : -1;
      }
      first += s.header + s.items;
      top += height;
    }
    return -1;
  }
  // The rows whose lines reach into [top, bottom] of the content; rows run
  // down the content in order.
  std::pair<int, int> RowsBetween(int top_y, int bottom_y) const {
    // The starting values make an empty range: with no section reached the result is 0 to -2, and
    // the callers' loops do not run.
    int first = 0, top = kMargin, from = -1, to = -2;
    const QSize cell = CellSize();
    for (const auto& s : bridge_->Sections()) {
      const int height = SectionHeight(s);
      const int rows = s.header + s.items;
      if (top + height > top_y && top <= bottom_y && rows > 0) {
        const int items_top = top + (s.header ? HeaderHeight() : 0);
        int a = first, b = first + rows - 1;
        if (s.items > 0) {
          const int line_from = std::max(0, (top_y - items_top) / cell.height());
          const int line_to = std::max(0, (bottom_y - items_top) / cell.height());
          // The header row stays in the range if the area starts above the items. Otherwise the
          // range begins with the first cell of the first line reached.
          if (!s.header || top_y >= items_top)
            a = first + s.header + std::min(s.items - 1, line_from * Columns());
          b = first + s.header + std::min(s.items - 1, (line_to + 1) * Columns() - 1);
        }
        if (from < 0) from = a;
        to = b;
      }
      first += rows;
      top += height;
    }
    return {std::max(from, 0), to};
  }
  void PaintHeader(QPainter& painter, const QModelIndex& index, const QRect& band) {
    painter.save();
    QFont bold = font();
    bold.setBold(true);
    painter.setFont(bold);
    painter.setPen(palette().color(QPalette::WindowText));
    const QRect text = band.adjusted(kMargin + 2, 2, -kMargin, -4);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, index.data().toString());
    const int width = QFontMetrics(bold).horizontalAdvance(index.data().toString());
    const int y = text.center().y();
    painter.setPen(palette().color(QPalette::Mid));
    // The rule after the title is drawn only where there is room for it, so a long title is not
    // struck through.
    if (text.left() + width + 8 < text.right())
      painter.drawLine(text.left() + width + 8, y, text.right(), y);
    painter.restore();
  }

  TListViewBridge* bridge_;
  TImageDelegate* delegate_;
  // Columns and paging divide by this size, so it must not be zero even before the first Relayout.
  QSize cell_{1, 1};
  int header_ = 1;
};

}  // namespace

// --- Items

void TListItem::SetCaption(const std::string& caption) {
  caption_ = caption;
  // An item without an owner only stores the value; there are no views to tell.
  if (owner_) owner_->ItemChanged(this);
}

void TListItem::SetChecked(bool checked) {
  // Setting the same state again raises no event and repaints nothing.
  if (checked == checked_) return;
  checked_ = checked;
  if (owner_) owner_->ItemChecked(this);
}

void TListItem::SetSelected(bool selected) {
  // This test also ends the round trip between store and views: when Reselect changes the views,
  // their signal comes back here with the state already set.
  if (selected == selected_) return;
  selected_ = selected;
  if (owner_) owner_->ItemSelected(this, selected);
}

void TListItem::SetGroupID(int id) {
  // The old id is kept because the views can find the item's row only through the group it is
  // leaving.
  const int old = group_id_;
  group_id_ = id;
  if (!owner_ || old == id) return;
  // Shown in groups, the item moves to another place in the views.
  if (owner_->GroupView())
    owner_->ItemRegrouped(this, old);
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
  SetDialogCode(DLGC_WANTCHARS | DLGC_WANTARROWS);
}

// Raises EListError for an index outside the list. The pointer survives sorting and adding, since
// the store moves only the owning pointers, and ends with the item's deletion.
TListItem* TCustomListView::Items(int index) const {
  if (index < 0 || index >= ItemCount()) RaiseIndex(index);
  return items_[index].get();
}

TListItem* TCustomListView::AddItem(const std::string& caption) {
  auto item = std::make_unique<TListItem>();
  item->owner_ = this;
  // The fields are set directly rather than through the setters, which would report a change for
  // an item not yet in the store.
  item->caption_ = caption;
  // A running number that ClearItems does not restart and Reindex does not touch, unlike index_,
  // which follows the present position.
  item->creation_ = next_creation_++;
  item->index_ = ItemCount();
  items_.push_back(std::move(item));
  // Reaches the views as an inserted row, at once or when the update ends.
  if (update_count_ == 0) SyncViews();
  return items_.back().get();
}

void TCustomListView::DeleteItem(int index) {
  if (index < 0 || index >= ItemCount()) RaiseIndex(index);
  items_.erase(items_.begin() + index);
  // The items behind the gap move up by one, and their stored indexes must follow before the views
  // look anything up by index.
  Reindex(index);
  StoreChanged();
}

void TCustomListView::ClearItems() {
  items_.clear();
  StoreChanged();
}

void TCustomListView::BeginUpdate() { ++update_count_; }

void TCustomListView::EndUpdate() {
  // An EndUpdate without its BeginUpdate is ignored, so the count cannot fall below zero. In
  // nested updates only the outermost one reaches the views.
  if (update_count_ == 0) return;
  if (--update_count_ == 0) SyncViews();
}

void TCustomListView::StoreChanged() {
  store_dirty_ = true;
  if (update_count_ == 0) SyncViews();
}

void TCustomListView::SyncViews() {
  // Additions need no flag of their own: they show as a store longer than what the views know.
  const bool appended = bridge_ && bridge_->Known() < ItemCount();
  if (!store_dirty_ && !rows_dirty_ && !appended && !selection_dirty_) return;
  ++refreshes_;
  if (bridge_) {
    if (store_dirty_) {
      // A full refresh covers appended and changed rows too. The selection is put back after it,
      // because the reset cleared it in the views.
      bridge_->Refresh();
      bridge_->Reselect();
    } else {
      // New rows go in first, so that the repaint and the selection below include them.
      if (appended) bridge_->Append();
      if (rows_dirty_) bridge_->AllRowsChanged();
      if (selection_dirty_) bridge_->Reselect();
    }
  }
  // Cleared even without views, since CreateWidget reads the whole store and InitWidget restores
  // the selection.
  store_dirty_ = rows_dirty_ = selection_dirty_ = false;
}

void TCustomListView::ItemChanged(TListItem* item) {
  // Items the views do not know yet are read whole when they arrive.
  if (!bridge_ || item->index_ >= bridge_->Known()) return;
  if (update_count_ > 0)
    rows_dirty_ = true;
  else
    bridge_->RowChanged(item->index_);
}

void TCustomListView::ItemRegrouped(TListItem* item, int old_group) {
  if (!bridge_ || item->index_ >= bridge_->Known()) return;
  // A single row can be moved only while the rows match the store; during an update they may lag
  // behind it, so a full refresh takes over.
  if (update_count_ > 0 || store_dirty_)
    StoreChanged();
  else
    bridge_->Regroup(item, old_group);
}

void TCustomListView::ItemChecked(TListItem* item) {
  // The views are told before the handler runs, so it finds them up to date unless an update is
  // open.
  ItemChanged(item);
  if (OnItemChecked) OnItemChecked(this, item);
}

void TCustomListView::ItemSelected(TListItem* item, bool selected) {
  // With single selection the others are cleared first, each with its own event, so handlers hear
  // of the items that lost the selection before the one that gained it. The fields are written
  // directly to avoid coming back into this method.
  if (selected && !multi_select_)
    for (auto& other : items_)
      if (other.get() != item && other->selected_) {
        other->selected_ = false;
        if (OnSelectItem) OnSelectItem(this, other.get(), false);
      }
  ItemChanged(item);
  if (Updating())
    selection_dirty_ = true;
  else if (bridge_)
    bridge_->Reselect();
  if (OnSelectItem) OnSelectItem(this, item, selected);
}

void TCustomListView::Reindex(int from) {
  for (int i = from; i < ItemCount(); ++i) items_[i]->index_ = i;
}

void TCustomListView::CustomSort(TLVCompare routine, intptr_t data) {
  if (!routine && !OnCompare) return;
  // A stable sort keeps items that compare equal in their present order, so sorting by one column
  // and then another keeps the first order within ties. The routine wins over OnCompare, and the
  // comparison must be consistent, as std::stable_sort requires.
  std::stable_sort(items_.begin(), items_.end(),
                   [&](const std::unique_ptr<TListItem>& a, const std::unique_ptr<TListItem>& b) {
                     // Starts at 0, so a handler that leaves it alone declares the two items
                     // equal.
                     int c = 0;
                     if (routine)
                       c = routine(a.get(), b.get(), data);
                     else
                       OnCompare(this, a.get(), b.get(), data, c);
                     return c < 0;
                   });
  // Any item may have moved, so all indexes are rewritten before the views map the store again.
  Reindex(0);
  StoreChanged();
}

void TCustomListView::CheckAll(bool checked) {
  BeginUpdate();
  // Each item that changes still raises its own event; the update only joins the repaints. A
  // handler must not add or delete items, because the loop is walking the store.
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
  // Columns checks the index and raises on a bad one before anything is changed.
  Columns(index)->ImageIndex = image;
  if (bridge_) emit bridge_->headerDataChanged(Qt::Horizontal, index, index);
}

void TCustomListView::ClickColumn(int index) { ColumnClick(Columns(index)); }

void TCustomListView::ColumnClick(TListColumn* column) {
  if (OnColumnClick) OnColumnClick(this, column);
}

void TCustomListView::ColumnsChanged() {
  // Outside an update the views learn of the column first, so it exists in the report when
  // ViewChanged sets its width.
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
  // An unknown id is ignored. Folding changes which items have rows, so the rows are mapped again.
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
  return static_cast<int>(
      std::count_if(items_.begin(), items_.end(), [](auto& item) { return item->selected_; }));
}

void TCustomListView::ClearSelection() {
  BeginUpdate();
  // Raises an event for each item that was selected, and shows the result once at the end.
  for (auto& item : items_) item->SetSelected(false);
  EndUpdate();
}

// Scrolls the view on show and tells whether either bar moved, which is false at the end of the
// range because a scroll bar clamps its value.
bool TCustomListView::Scroll(int dx, int dy) {
  auto* stack = qobject_cast<QStackedWidget*>(EnsureWidget());
  auto* view = stack ? qobject_cast<QAbstractItemView*>(stack->currentWidget()) : nullptr;
  if (!view) return false;
  // A report view scrolls by lines: pixels are turned into lines of its height.
  int line = 1;
  if (auto* report = qobject_cast<QTreeView*>(view);
      report && report->verticalScrollMode() == QAbstractItemView::ScrollPerItem)
    line = std::max(1, report->sizeHintForRow(0));
  bool moved = false;
  for (auto [bar, delta] :
       {std::pair{view->horizontalScrollBar(), dx}, {view->verticalScrollBar(), dy / line}}) {
    const int before = bar->value();
    bar->setValue(before + delta);
    moved = moved || bar->value() != before;
  }
  return moved;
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
  // The stack owns the model, so bridge_ is a borrowed pointer that DestroyWidget must clear.
  bridge_ = new TListViewBridge(this, stack);
  // The rows and sections must be mapped before a view attaches or an item is looked up, since the
  // lookups rely on at least one section.
  bridge_->Refresh();

  auto* report = new QTreeView(stack);
  report->setRootIsDecorated(false);
  report->setUniformRowHeights(true);
  report->setModel(bridge_);
  report->setItemDelegate(new TImageDelegate(bridge_, TCellKind::kReport, report));
  report->setEditTriggers(QAbstractItemView::NoEditTriggers);
  report->header()->setSectionsClickable(true);
  QObject::connect(report->header(), &QHeaderView::sectionClicked, stack, [this](int section) {
    // A list without columns still has section 0 in the model, and ClickColumn would raise for it.
    if (section < ColumnCount()) ClickColumn(section);
  });

  auto* icons = new TGridView(bridge_, stack);
  icons->setModel(bridge_);
  // Must follow setModel, which gives the view a selection model of its own. Sharing the report's
  // keeps both views on one selection and lets a single signal handler serve them.
  icons->setSelectionModel(report->selectionModel());

  bridge_->selection = report->selectionModel();
  // A click on a group's header folds or unfolds it.
  for (QAbstractItemView* view :
       {static_cast<QAbstractItemView*>(report), static_cast<QAbstractItemView*>(icons)})
    QObject::connect(view, &QAbstractItemView::clicked, stack, [this](const QModelIndex& index) {
      // An item row gives -1, so a click on it folds nothing.
      const int group = bridge_ ? bridge_->GroupAt(index.row()) : -1;
      if (group >= 0) SetGroupCollapsed(groups_[group]->GroupID, !groups_[group]->Collapsed);
    });
  stack->addWidget(report);
  stack->addWidget(icons);

  QObject::connect(report->selectionModel(), &QItemSelectionModel::selectionChanged, stack,
                   [this](const QItemSelection& on, const QItemSelection& off) {
                     if (bridge_->moving) return;
                     // Set while the items are updated, so that ItemSelected does not write the
                     // selection back into views that are still changing it.
                     bridge_->from_view = true;
                     // The items that lose the selection are handled first; in single selection
                     // the old item is then already clear when the new one is set.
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
  // View style, widths and selection may have been set before the widget existed; they are applied
  // now.
  ViewChanged();
  if (bridge_) bridge_->Reselect();
}

void TCustomListView::DestroyWidget() {
  // The bridge goes with the stack, so it is detached before the widgets are destroyed and the
  // pointer is cleared for later changes to the store.
  if (bridge_) bridge_->Detach();
  bridge_ = nullptr;
  TWinControl::DestroyWidget();
}

void TCustomListView::ViewChanged() {
  auto* stack = qobject_cast<QStackedWidget*>(WidgetOrNull());
  // Before the widget exists there is nothing to apply; InitWidget calls this again.
  if (!stack) return;
  // The casts depend on the order of addWidget in CreateWidget: page 0 is the report and page 1
  // the grid.
  auto* report = static_cast<QTreeView*>(stack->widget(0));
  auto* icons = static_cast<TGridView*>(stack->widget(1));
  const auto mode =
      multi_select_ ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection;
  report->setSelectionMode(mode);
  icons->setSelectionMode(mode);
  report->setSelectionBehavior(QAbstractItemView::SelectRows);
  for (int i = 0; i < ColumnCount(); ++i) report->setColumnWidth(i, columns_[i]->Width);
  report->setHeaderHidden(ColumnCount() == 0);
  if (view_style_ == TViewStyle::vsReport) {
    stack->setCurrentIndex(0);
    return;
  }
  // The list view is shown as small icons too: nothing here uses it.
  icons->SetKind(view_style_ == TViewStyle::vsIcon ? TCellKind::kLarge : TCellKind::kSmall);
  stack->setCurrentIndex(1);
}

}  // namespace plat
