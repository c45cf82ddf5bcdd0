/*
 * Puts a folder tree on a shown form, sends a right click to the row of one folder and checks that
 * the path and the event follow. The handler is attached after SetPath, so that the recorded paths
 * come from the click alone.
 */
#include "platform/shell_tree_view.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QFileSystemModel>
#include <QMouseEvent>
#include <QTreeView>

#include "platform/forms.h"
#include "platform/testing/fake_devices.h"
#include "platform/testing/gui_testing.h"

namespace plat {
namespace {

TEST(ShellTreeView, ARightClickSelectsTheFolderUnderIt) {
  test::TTempDir dir;
  ::mkdir(dir.File("photos").c_str(), 0755);
  ::mkdir(dir.File("photos/2024").c_str(), 0755);
  ::mkdir(dir.File(".hidden").c_str(), 0755);
  {
    Owned<TForm> form(New<TForm>(nullptr));
    form->SetClientSize(320, 320);
    auto* tree = New<TShellTreeView>(form.get());
    tree->SetParent(form.get());
    tree->SetAlign(TAlign::alClient);
    struct Paths {
      std::vector<std::string> seen;
      void On(TObject*, const std::string& path) { seen.push_back(path); }
    } paths;
    form->Show();
    ASSERT_TRUE(tree->SetPath(dir.Path()));
    tree->OnPathChanged = TPathChangedEvent::Of<&Paths::On>(&paths);
    auto* view = static_cast<QTreeView*>(tree->EnsureWidget());
    auto* model = static_cast<QFileSystemModel*>(view->model());
    // The folder's entries arrive from the model's reader.
    QRect row;
    // The expand is repeated in each round, as the row exists only once the entries have been
    // read. The wait ends when the row's center lies inside the viewport, where the click can hit
    // it.
    ASSERT_TRUE(testing::PumpUntil([&] {
      view->expand(model->index(QString::fromStdString(dir.Path())));
      row = view->visualRect(model->index(QString::fromStdString(dir.File("photos"))));
      return row.isValid() && view->viewport()->rect().contains(row.center());
    }));
    for (auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      QMouseEvent e(type, QPointF(row.center()),
                    QPointF(view->viewport()->mapToGlobal(row.center())), Qt::RightButton,
                    type == QEvent::MouseButtonPress ? Qt::RightButton : Qt::NoButton,
                    Qt::NoModifier);
      // sendEvent delivers before it returns, so the path can be checked without pumping.
      QApplication::sendEvent(view->viewport(), &e);
    }
    EXPECT_EQ(tree->Path(), dir.File("photos"));
    // A single entry shows that press and release together raise the event once.
    EXPECT_EQ(paths.seen, std::vector<std::string>{dir.File("photos")});
  }
  testing::ResetApplication();
}

}  // namespace
}  // namespace plat
