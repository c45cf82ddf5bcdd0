/*
 * Shows the file system's folders in a QTreeView over a QFileSystemModel and keeps path_ in step
 * with the current row. SetPath stores the path and then selects its row; a move made in the
 * widget comes back through currentChanged; both end in PathChanged when the path differs. path_
 * and shown_ keep their values while there is no widget, and InitWidget applies them once it
 * exists. Since the model reads folders in the background, TFollowSelection scrolls the selected
 * row back into view as rows arrive.
 */
#include "platform/shell_tree_view.h"

#include <QEvent>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QScrollBar>
#include <QTimer>
#include <QTreeView>

#include <filesystem>
#include <functional>

namespace plat {

namespace {

// Null for a null tree as well, so callers test the model alone to cover the case without a
// widget.
QFileSystemModel* ModelOf(QTreeView* tree) {
  return tree ? qobject_cast<QFileSystemModel*>(tree->model()) : nullptr;
}

// Gives different spellings of a folder one form, so that paths can be compared as strings:
// "/a/b/../c/" becomes "/a/c", while "/" keeps its slash. The work is on the text alone; symbolic
// links are not resolved.
std::string Normalized(const std::string& folder) {
  std::string path = std::filesystem::path(folder).lexically_normal().string();
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// Brings the selection back into view when the tree is shown and while the
// folders above it are still being read (the model reads them in the
// background, and every row that arrives above the selection pushes it
// down), until the user takes over with the mouse, the wheel or the keys.
constexpr const char* kFollowing = "corvaneFollowSelection";

// A child of the tree, deleted with it. Whether to follow is kept as a property on the tree, which
// SelectInWidget turns on and the event filter turns off.
class TFollowSelection : public QObject {
 public:
  TFollowSelection(QTreeView* tree, std::function<void()> scroll)
      : QObject(tree), tree_(tree), scroll_(std::move(scroll)) {
    // Three filters, because keys and the show event reach the tree, clicks and the wheel on the
    // rows reach the viewport, and a drag of the scroll bar reaches the bar.
    tree->installEventFilter(this);
    tree->viewport()->installEventFilter(this);
    tree->verticalScrollBar()->installEventFilter(this);
    auto* model = ModelOf(tree);
    QObject::connect(model, &QFileSystemModel::directoryLoaded, this, [this] { Later(); });
    QObject::connect(model, &QAbstractItemModel::layoutChanged, this, [this] { Later(); });
    QObject::connect(model, &QAbstractItemModel::rowsInserted, this, [this] { Later(); });
  }

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    switch (e->type()) {
      case QEvent::Show: Later(); break;
      case QEvent::MouseButtonPress:
      case QEvent::Wheel:
      case QEvent::KeyPress: tree_->setProperty(kFollowing, false); break;
      default: break;
    }
    // The event is only watched; the widget still handles it.
    return false;
  }

 private:
  // Folds a burst of signals into one scroll, run when control is back in the event loop.
  // Following is tested again there, since the user may have clicked in between.
  void Later() {
    if (!Following() || pending_) return;
    pending_ = true;
    QTimer::singleShot(0, this, [this] {
      pending_ = false;
      if (Following() && tree_->isVisible()) scroll_();
    });
  }
  bool Following() const { return tree_->property(kFollowing).toBool(); }
  QTreeView* tree_;
  std::function<void()> scroll_;
  bool pending_ = false;
};

}  // namespace

bool TShellTreeView::SetPath(const std::string& folder) {
  std::error_code ec;
  // The error_code form makes a folder that cannot be examined count as none instead of throwing.
  if (folder.empty() || folder.front() != '/' || !std::filesystem::is_directory(folder, ec))
    return false;
  std::string path = Normalized(folder);
  bool changed = path != path_;
  path_ = path;
  // Done even for an unchanged path, which brings the row back into view without an event. It
  // comes before PathChanged, so that a handler finds the tree already on the new folder.
  SelectInWidget();
  if (changed) PathChanged();
  return true;
}

void TShellTreeView::ShowFolder(const std::string& folder) {
  shown_ = Normalized(folder);
  auto* tree = qobject_cast<QTreeView*>(WidgetOrNull());
  auto* model = ModelOf(tree);
  if (!model) return;
  QModelIndex index = model->index(QString::fromStdString(shown_));
  if (!index.isValid()) return;
  for (QModelIndex p = index.parent(); p.isValid(); p = p.parent()) tree->expand(p);
  tree->scrollTo(index);
}

void TShellTreeView::Refresh(const std::string& folder) {
  auto* tree = qobject_cast<QTreeView*>(WidgetOrNull());
  auto* model = ModelOf(tree);
  if (!model) return;
  // Without a watcher the model learns of new entries only when asked for them.
  QModelIndex index = model->index(QString::fromStdString(Normalized(folder)));
  if (!index.isValid()) return;
  if (model->canFetchMore(index)) model->fetchMore(index);
  tree->expand(index);
}

bool TShellTreeView::SelectionVisible() const {
  auto* tree = qobject_cast<QTreeView*>(WidgetOrNull());
  auto* model = ModelOf(tree);
  if (!model || path_.empty()) return true;
  QModelIndex index = model->index(QString::fromStdString(path_));
  if (!index.isValid()) return false;
  // A partly shown row counts as visible; a row in a closed branch has an empty rectangle and does
  // not.
  return tree->viewport()->rect().intersects(tree->visualRect(index));
}

void TShellTreeView::SelectInWidget() {
  auto* tree = qobject_cast<QTreeView*>(WidgetOrNull());
  auto* model = ModelOf(tree);
  if (!model || path_.empty()) return;
  QModelIndex index = model->index(QString::fromStdString(path_));
  if (!index.isValid()) return;
  // setCurrentIndex emits currentChanged before it returns; the flag makes the handler ignore it,
  // leaving the report to SetPath.
  selecting_ = true;
  for (QModelIndex p = index.parent(); p.isValid(); p = p.parent()) tree->expand(p);
  tree->setCurrentIndex(index);
  tree->scrollTo(index, QAbstractItemView::PositionAtCenter);
  selecting_ = false;
  tree->setProperty(kFollowing, true);
}

// Moves only the scroll position, not the current row or the open branches, so it can be repeated
// while folders load.
void TShellTreeView::ScrollToSelection() {
  auto* tree = qobject_cast<QTreeView*>(WidgetOrNull());
  auto* model = ModelOf(tree);
  if (!model || path_.empty()) return;
  QModelIndex index = model->index(QString::fromStdString(path_));
  if (index.isValid()) tree->scrollTo(index, QAbstractItemView::PositionAtCenter);
}

QWidget* TShellTreeView::CreateWidget(QWidget* parent) {
  auto* tree = new QTreeView(parent);
  auto* model = new QFileSystemModel(tree);
  model->setOption(QFileSystemModel::DontWatchForChanges, true);
  model->setFilter(QDir::AllDirs | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
  model->setReadOnly(true);
  model->setRootPath("/");
  model->sort(0, Qt::AscendingOrder);
  tree->setModel(model);
  // The empty path gives the invalid index, the model's root, so "/" itself appears as the top
  // row.
  tree->setRootIndex(model->index(""));
  for (int column = 1; column < model->columnCount(); ++column) tree->hideColumn(column);
  tree->header()->hide();
  tree->setIndentation(19);
  tree->setRootIsDecorated(true);
  tree->setSelectionMode(QAbstractItemView::SingleSelection);
  tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
  return tree;
}

void TShellTreeView::InitWidget() {
  auto* tree = static_cast<QTreeView*>(WidgetOrNull());
  TWinControl::InitWidget();
  new TFollowSelection(tree, [this] { ScrollToSelection(); });
  // The starting place comes first and the selection second, so that the selected folder decides
  // the final scroll when both are set.
  if (!shown_.empty()) ShowFolder(shown_);
  SelectInWidget();
  QObject::connect(tree->selectionModel(), &QItemSelectionModel::currentChanged, tree,
                   [this, tree](const QModelIndex& current, const QModelIndex&) {
                     if (selecting_ || !current.isValid()) return;
                     // Exceptions must not travel through Qt's signal code, so whatever a handler
                     // throws stops here.
                     try {
                       std::string path =
                           Normalized(ModelOf(tree)->filePath(current).toStdString());
                       if (path == path_) return;
                       path_ = path;
                       PathChanged();
                     } catch (...) {
                       HandleControlException(std::current_exception());
                     }
                   });
}

void TShellTreeView::PathChanged() {
  if (OnPathChanged) OnPathChanged(this, path_);
}

}  // namespace plat
