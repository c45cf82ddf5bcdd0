/*
 * Keeps the screen's resolution, a table of scaled sizes and the first 100 system metrics in one
 * shared record. The metric functions reach it through Read, which compares plat::ScreenChanges()
 * with the count the record was filled for and refills it when they differ. GetSpecialFolder is
 * independent of that record: it maps a folder number to a platform folder and creates it when
 * needed.
 */
#include "core/screen_metrics.h"

#include <array>
#include <atomic>
#include <mutex>

#include "platform/file_utils.h"
#include "platform/known_folders.h"
#include "platform/screen.h"

namespace XCore::Screen {

namespace {

struct Metrics {
  int ppi_x = 96;
  int ppi_y = 96;
  std::array<int, 101> scaled{};  // index n: ScaleByDPI(n) for the listed n
  std::array<int, 100> system{};
};

// Adds half the divisor before dividing, on the positive value because integer division cuts
// toward zero: at 120, 75 gives 9048 / 96 = 94 and -7 gives -(888 / 96) = -9. The product is taken
// in long long so that it cannot overflow.
int MulDiv96(int n, int ppi) {
  long long num = static_cast<long long>(n) * ppi;
  return static_cast<int>(num >= 0 ? (num + 48) / 96 : -((-num + 48) / 96));
}

// Entries of the table for other numbers stay 0, so Scaled must ask here before it indexes; listed
// numbers also lie within the table.
bool IsListed(int n) {
  return (n >= 1 && n <= 24) || n == 32 || n == 48 || n == 64 || n == 75 || n == 100;
}

std::mutex g_mutex;
Metrics g_metrics;
// The screen switch the figures were worked out for; none yet.
std::atomic<long long> g_read_for{-1};

const Metrics& Read() {
  const long long now = plat::ScreenChanges();
  if (g_read_for.load(std::memory_order_acquire) == now) return g_metrics;
  std::lock_guard<std::mutex> lock(g_mutex);
  // Another thread may have refilled the record while this one waited for the lock.
  if (g_read_for.load(std::memory_order_relaxed) != now) {
    // The resolution has to be read before the table, which is worked out from ppi_y.
    g_metrics.ppi_x = plat::ScreenPixelsPerInchX();
    g_metrics.ppi_y = plat::ScreenPixelsPerInchY();
    for (int n = 1; n <= 100; ++n)
      if (IsListed(n)) g_metrics.scaled[size_t(n)] = MulDiv96(n, g_metrics.ppi_y);
    for (int i = 0; i < int(g_metrics.system.size()); ++i)
      g_metrics.system[size_t(i)] = plat::GetSystemMetrics(i);
    // Stored last, so a thread that sees the new count also sees the figures written before it.
    g_read_for.store(now, std::memory_order_release);
  }
  return g_metrics;
}

}  // namespace

int PixelsPerInchX() { return Read().ppi_x; }
int PixelsPerInchY() { return Read().ppi_y; }
bool IsScaledScreen() { return Read().ppi_x != 96 || Read().ppi_y != 96; }

int ScaleByDPI(int n) { return MulDiv96(n, Read().ppi_y); }

int Scaled(int n) { return IsListed(n) ? Read().scaled[size_t(n)] : ScaleByDPI(n); }

int SystemMetric(int index) {
  if (index < 0 || index >= int(Read().system.size())) return plat::GetSystemMetrics(index);
  return Read().system[size_t(index)];
}

bool IsWindows6OrLater() { return true; }

std::string GetSpecialFolder(int csidl) {
  std::string folder;
  switch (csidl) {
    case CSIDL_DESKTOP:
    case CSIDL_DESKTOPDIRECTORY: folder = plat::UserDirFolder(plat::TUserDir::Desktop); break;
    case CSIDL_PROGRAMS: folder = plat::ProgramsFolder(); break;
    case CSIDL_PERSONAL: folder = plat::UserDirFolder(plat::TUserDir::Documents); break;
    case CSIDL_STARTUP: folder = plat::ConfigHomeFolder() + "autostart/"; break;
    case CSIDL_MYMUSIC: folder = plat::UserDirFolder(plat::TUserDir::Music); break;
    case CSIDL_MYVIDEO: folder = plat::UserDirFolder(plat::TUserDir::Videos); break;
    case CSIDL_MYPICTURES: folder = plat::UserDirFolder(plat::TUserDir::Pictures); break;
    case CSIDL_APPDATA:
    case CSIDL_LOCAL_APPDATA: folder = plat::DataHomeFolder(); break;
    case CSIDL_PROGRAM_FILES: folder = plat::ProgramFilesFolder(); break;
    case CSIDL_PROFILE: folder = plat::HomeFolder(); break;
    case CSIDL_WINDOWS: return plat::WindowsFolder();  // the system's: never made by us
    case CSIDL_SYSTEM: return plat::SystemFolder();
    default: return {};
  }
  if (!plat::ForceDirectories(folder)) return {};
  return plat::IncludeTrailingPathDelimiter(folder);
}

// Only fills the record early; the functions above would do so on first use.
void InitializeUnit() { Read(); }

}  // namespace XCore::Screen
