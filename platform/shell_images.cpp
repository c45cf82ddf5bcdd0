/*
 * Turns files, folders and drives into indexes in two shared image lists, filling each list as
 * pictures are first asked for. A lookup settles on a theme icon name and a fallback icon;
 * CachedIndex then finds the name or paints the icon and appends it. The two lists fill
 * independently, so an index belongs only to the list of the size it was asked for. No lock guards
 * the cache.
 */
#include "platform/shell_images.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QMimeDatabase>
#include <QPainter>
#include <QStyle>

#include <map>

#include "platform/graphics.h"

namespace plat {

namespace {

struct TShellImageCache {
  TImageList list;
  std::map<std::string, int> index_by_name;
};

TShellImageCache& Cache(bool large) {
  // Made on the first call and never deleted, so no picture is torn down at exit, when the
  // application may already be gone.
  static TShellImageCache* caches = [] {
    auto* c = new TShellImageCache[2];
    c[0].list.SetSize(16, 16);
    c[1].list.SetSize(32, 32);
    return c;
  }();
  return caches[large ? 1 : 0];
}

QIcon StandardIcon(QStyle::StandardPixmap which) {
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  return app ? QApplication::style()->standardIcon(which) : QIcon();
}

QIcon FallbackIcon(bool folder, bool open) {
  return StandardIcon(folder ? (open ? QStyle::SP_DirOpenIcon : QStyle::SP_DirIcon)
                             : QStyle::SP_FileIcon);
}

// Keeps the icon under `theme_name` in the list once; the first icon stored
// under a name stays.
int CachedIndex(bool large, const std::string& theme_name, const QIcon& fallback) {
  auto& cache = Cache(large);
  if (auto it = cache.index_by_name.find(theme_name); it != cache.index_by_name.end())
    return it->second;
  QIcon icon = QIcon::fromTheme(QString::fromStdString(theme_name));
  if (icon.isNull()) icon = fallback;
  int size = cache.list.Width();
  TBitmap bitmap;
  bitmap.SetPixelFormat(TPixelFormat::pf32bit);
  bitmap.SetSize(size, size);
  QImage& image = bitmap.Image();
  image.fill(Qt::transparent);
  // With neither a theme icon nor a fallback (no QApplication, say) the picture stays transparent
  // but is still stored, so the caller gets a usable index.
  if (!icon.isNull()) {
    QPainter painter(&image);
    icon.paint(&painter, 0, 0, size, size);
  }
  int index = cache.list.Add(bitmap);
  cache.index_by_name.emplace(theme_name, index);
  return index;
}

}  // namespace

TImageList& ShellImages(bool large) { return Cache(large).list; }

int ShellImageIndex(const std::string& path, bool large, bool open) {
  QFileInfo info(QString::fromStdString(path));
  // A path that does not exist is no folder and gets a file's picture.
  bool folder = info.isDir();
  std::string theme_name;
  if (folder) {
    theme_name = open ? "folder-open" : "folder";
  } else {
    QMimeType type = QMimeDatabase().mimeTypeForFile(info);
    theme_name = type.iconName().toStdString();
    // The generic name covers a whole family: where the theme lacks "image-png", a PNG file falls
    // back to "image-x-generic" and shares that entry with other image types.
    if (!QIcon::hasThemeIcon(type.iconName())) theme_name = type.genericIconName().toStdString();
  }
  return CachedIndex(large, theme_name, FallbackIcon(folder, open));
}

int DriveImageIndex(TVolumeKind kind, bool large) {
  switch (kind) {
    case TVolumeKind::Removable:
      return CachedIndex(large, "drive-removable-media", StandardIcon(QStyle::SP_DriveFDIcon));
    case TVolumeKind::CDRom:
      return CachedIndex(large, "drive-optical", StandardIcon(QStyle::SP_DriveCDIcon));
    case TVolumeKind::Remote:
      return CachedIndex(large, "folder-remote", StandardIcon(QStyle::SP_DriveNetIcon));
    case TVolumeKind::RamDisk:
    case TVolumeKind::Fixed: break;
  }
  return CachedIndex(large, "drive-harddisk", StandardIcon(QStyle::SP_DriveHDIcon));
}

}  // namespace plat
