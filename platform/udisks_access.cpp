/*
 * Obtains a read-only descriptor of a device from the UDisks2 service over D-Bus. OpenWithUdisks
 * finds or makes a bus connection, then Ask resolves the path to a block object, calls OpenDevice
 * on it and checks the descriptor before handing it out. A failure at any step becomes a
 * TUdisksResult and leaves fd at -1. A separate per-thread request tells device opens whether they
 * may question the user; it starts as a probe.
 */
#include "platform/udisks_access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusUnixFileDescriptor>
#include <QMap>
#include <QThread>
#include <QVariantMap>

#include <mutex>

namespace plat {

namespace {

// Kept per thread, so a worker that lets the desktop ask does not change what opens on other
// threads do.
thread_local TUdisksRequest t_request;

const char kService[] = "org.freedesktop.UDisks2";
const char kManagerPath[] = "/org/freedesktop/UDisks2/Manager";

// Waits for `call`, the worker's cancel ending an interactive wait.
bool WaitForReply(QDBusPendingCall& call, const TUdisksRequest& request) {
  while (!call.isFinished()) {
    // Cancel is polled, so it takes effect within about 20 ms; with no Cancel the wait ends only
    // when the call finishes or times out.
    if (request.Cancel && request.Cancel->load()) return false;
    QThread::msleep(20);
  }
  return true;
}

TUdisksResult ResultOfError(const QDBusMessage& reply) {
  const QString name = reply.errorName();
  // This name also matches the prefix tested below, so it has to come first. Errors from outside
  // that prefix, such as a timeout or an absent service, end as Unavailable.
  if (name == "org.freedesktop.UDisks2.Error.NotAuthorizedCanObtain")
    return TUdisksResult::CanObtain;
  if (name.startsWith("org.freedesktop.UDisks2.Error.")) return TUdisksResult::Refused;
  return TUdisksResult::Unavailable;
}

// Only a read-only descriptor of the very node asked for is kept: the
// service must not hand over a writable one, or another device.
bool IsDescriptorOf(int fd, const std::string& path) {
  struct stat want {};
  struct stat got {};
  const int flags = ::fcntl(fd, F_GETFL);
  // stat follows symbolic links, so a linked path is compared by the node it leads to. Block nodes
  // must also agree in device number.
  return flags >= 0 && (flags & O_ACCMODE) == O_RDONLY && ::stat(path.c_str(), &want) == 0 &&
         ::fstat(fd, &got) == 0 && got.st_dev == want.st_dev && got.st_ino == want.st_ino &&
         (!S_ISBLK(want.st_mode) || got.st_rdev == want.st_rdev);
}

TUdisksResult Ask(QDBusConnection& bus, const std::string& path, const TUdisksRequest& request,
                  int& fd) {
  QDBusMessage resolve = QDBusMessage::createMethodCall(
      kService, kManagerPath, "org.freedesktop.UDisks2.Manager", "ResolveDevice");
  QVariantMap spec;
  spec["path"] = QString::fromStdString(path);
  resolve << spec << QVariantMap();
  const QDBusMessage resolved = bus.call(resolve, QDBus::Block, request.ProbeTimeoutMs);
  if (resolved.type() != QDBusMessage::ReplyMessage) return ResultOfError(resolved);
  if (resolved.arguments().isEmpty()) return TUdisksResult::Unavailable;
  const auto objects = qdbus_cast<QList<QDBusObjectPath>>(resolved.arguments().at(0));
  if (objects.isEmpty()) return TUdisksResult::Unavailable;

  QDBusMessage open = QDBusMessage::createMethodCall(kService, objects.first().path(),
                                                     "org.freedesktop.UDisks2.Block", "OpenDevice");
  QVariantMap options;
  // A probe forbids questions twice, by this option and by the message flag below.
  if (!request.Interactive) options["auth.no_user_interaction"] = true;
  open << QString("r") << options;
  open.setInteractiveAuthorizationAllowed(request.Interactive);
  // A user may take a while over the desktop's question: a read waits until
  // it is answered or the worker stops.
  QDBusPendingCall call =
      bus.asyncCall(open, request.Interactive ? 3600 * 1000 : request.ProbeTimeoutMs);
  if (!WaitForReply(call, request)) return TUdisksResult::Cancelled;
  const QDBusMessage reply = call.reply();
  if (reply.type() != QDBusMessage::ReplyMessage) return ResultOfError(reply);
  if (reply.arguments().isEmpty()) return TUdisksResult::Refused;
  const auto handle = qvariant_cast<QDBusUnixFileDescriptor>(reply.arguments().at(0));
  if (!handle.isValid()) return TUdisksResult::Refused;
  // The handle closes its descriptor when it goes away, so the caller gets a duplicate, closed on
  // exec so that started programs do not inherit it.
  const int own = ::fcntl(handle.fileDescriptor(), F_DUPFD_CLOEXEC, 0);
  if (own < 0) return TUdisksResult::Refused;
  if (!IsDescriptorOf(own, path)) {
    ::close(own);
    return TUdisksResult::Refused;
  }
  fd = own;
  return TUdisksResult::Opened;
}

}  // namespace

TUdisksResult OpenWithUdisks(const std::string& path, const TUdisksRequest& request, int& fd) {
  fd = -1;
  // One connection for each address the environment names, kept: libdbus
  // does not take back a bus connection it handed out.
  static std::mutex lock;
  static std::atomic<int> serial{0};
  QString name;
  {
    // The lock spans both lookup and connect, so two threads cannot each open a connection for the
    // same address.
    std::lock_guard<std::mutex> guard(lock);
    // Read here each time: libdbus reads the environment only once.
    const QString address = qEnvironmentVariable("DBUS_SYSTEM_BUS_ADDRESS",
                                                 "unix:path=/var/run/dbus/system_bus_socket");
    static QMap<QString, QString> names;
    name = names.value(address);
    // A lost connection is replaced under a fresh serial, because Qt returns the existing
    // connection for a name it already knows.
    if (name.isEmpty() || !QDBusConnection(name).isConnected()) {
      name = QString("corvane-udisks-%1").arg(serial.fetch_add(1));
      names[address] = name;
      QDBusConnection::connectToBus(address, name);
    }
  }
  QDBusConnection bus(name);
  if (!bus.isConnected()) return TUdisksResult::Unavailable;
  return Ask(bus, path, request, fd);
}

// The old request is saved before it is changed, so nested scopes restore one another in turn. The
// cancel flag is kept by pointer and must outlive the scope.
TScopedDeviceAsking::TScopedDeviceAsking(const std::atomic<bool>* cancel) : previous_(t_request) {
  t_request.Interactive = true;
  t_request.Cancel = cancel;
}

// Has to run on the thread that created the object, since t_request is that thread's own.
TScopedDeviceAsking::~TScopedDeviceAsking() { t_request = previous_; }

const TUdisksRequest& CurrentUdisksRequest() { return t_request; }

}  // namespace plat
