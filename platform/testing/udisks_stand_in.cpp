/*
 * Plays the UDisks2 service on a private message bus. The constructor starts a dbus-daemon, points
 * DBUS_SYSTEM_BUS_ADDRESS at it, registers the object and claims the service name; without a bus
 * address it stops at once, and Running answers false. Calls are handled on a separate thread,
 * which reads the wanted answer from the owner and counts there what it was asked. The destructor
 * withdraws the service, stops the thread and puts the environment variable back.
 */
#include "platform/testing/udisks_stand_in.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QDBusVirtualObject>
#include <QThread>
#include <QVariantMap>
#include <cstdlib>
#include <fstream>

extern char** environ;

namespace plat::test {

namespace {

// ResolveDevice names one block object, whose OpenDevice answers as the
// stand-in is told.
class Service : public QDBusVirtualObject {
 public:
  explicit Service(TUdisksStandIn& owner) : owner_(owner) {}

  QString introspect(const QString&) const override { return {}; }

  // True means the message is dealt with here, even if no reply was sent; false leaves it to Qt.
  bool handleMessage(const QDBusMessage& m, const QDBusConnection& bus) override {
    if (m.member() == "ResolveDevice") {
      bus.send(m.createReply(QVariant::fromValue(
          QList<QDBusObjectPath>{QDBusObjectPath("/org/freedesktop/UDisks2/block_devices/sdz")})));
      return true;
    }
    if (m.member() != "OpenDevice" || m.arguments().size() != 2) return false;
    // A missing option converts to false, so a call without it is not a probe. It counts as an
    // interactive ask only if the message itself allows interactive authorization.
    const bool probe =
        qdbus_cast<QVariantMap>(m.arguments().at(1)).value("auth.no_user_interaction").toBool();
    if (probe)
      ++owner_.Probes;
    else if (m.isInteractiveAuthorizationAllowed())
      ++owner_.InteractiveAsks;
    const TUdisksAnswer answer = owner_.Answer.load();
    // Claims the message without replying, so the caller waits until its own timeout.
    if (answer == TUdisksAnswer::Silent) return true;
    auto error = [&](const char* name) {
      bus.send(m.createErrorReply(name, "stand-in"));
      return true;
    };
    // Checked before the answers below, so a mode other than "r" gives Failed even when the answer
    // is NotAuthorized.
    if (m.arguments().at(0).toString() != "r") return error("org.freedesktop.UDisks2.Error.Failed");
    if (answer == TUdisksAnswer::NotAuthorized)
      return error("org.freedesktop.UDisks2.Error.NotAuthorized");
    // Refuses the probe alone. A probe followed by an interactive ask leaves Probes at 1 and
    // InteractiveAsks at 1, and the second call goes on to open the image.
    if (answer == TUdisksAnswer::CanObtain && probe)
      return error("org.freedesktop.UDisks2.Error.NotAuthorizedCanObtain");
    const std::string& file = answer == TUdisksAnswer::Foreign ? owner_.Foreign : owner_.Image;
    // Writable hands out a descriptor that can write although the caller asked for "r".
    const int fd = ::open(file.c_str(), answer == TUdisksAnswer::Writable ? O_RDWR : O_RDONLY);
    ++owner_.Opened;
    bus.send(m.createReply(QVariant::fromValue(QDBusUnixFileDescriptor(fd))));
    // QDBusUnixFileDescriptor holds a duplicate, so this one is still ours to close.
    if (fd >= 0) ::close(fd);
    return true;
  }

 private:
  TUdisksStandIn& owner_;
};

// A message bus of the system kind, listening in a folder of the test's.
class PrivateBus {
 public:
  // Writes the configuration, starts the daemon and reads the address it prints. If the pipe or
  // the start fails, the address stays empty, which is what Running tests.
  explicit PrivateBus(const std::string& dir) {
    const std::string config = dir + "/bus.conf";
    std::ofstream(config)
        << "<busconfig><type>system</type><listen>unix:dir=" << dir << "</listen>"
        << "<auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\"/>"
        << "<allow receive_sender=\"*\"/><allow own=\"*\"/></policy></busconfig>\n";
    int out[2];
    if (::pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string config_arg = "--config-file=" + config;
    char* argv[] = {const_cast<char*>("dbus-daemon"),       const_cast<char*>(config_arg.c_str()),
                    const_cast<char*>("--nofork"),          const_cast<char*>("--nopidfile"),
                    const_cast<char*>("--print-address=1"), nullptr};
    if (posix_spawnp(&pid_, "dbus-daemon", &actions, nullptr, argv, environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    // Waits for the daemon's line, so a client cannot come before there is an address. Should the
    // daemon exit first, the read ends, since our copy of the write end is closed.
    char c;
    while (pid_ > 0 && ::read(out[0], &c, 1) == 1 && c != '\n') address_ += c;
    ::close(out[0]);
  }
  // Waiting after the signal reaps the daemon, so no zombie stays behind.
  ~PrivateBus() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& Address() const { return address_; }

 private:
  pid_t pid_ = -1;
  std::string address_;
};

}  // namespace

// Members go in reverse order, so the service is destroyed before the daemon is stopped. The
// thread must have finished by then, because destroying a running QThread aborts the program.
struct TUdisksStandIn::Impl {
  explicit Impl(TUdisksStandIn& owner, const std::string& dir) : bus(dir), service(owner) {}
  PrivateBus bus;
  Service service;
  QThread thread;
  QString name;
  bool registered = false;
};

TUdisksStandIn::TUdisksStandIn(const std::string& dir) : impl_(std::make_unique<Impl>(*this, dir)) {
  if (!Running()) return;
  const char* previous = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
  // Tells an unset variable from an empty one. The value is copied before setenv, which may
  // invalidate the pointer.
  had_address_ = previous != nullptr;
  if (previous) previous_address_ = previous;
  ::setenv("DBUS_SYSTEM_BUS_ADDRESS", Address().c_str(), 1);
  // Each bus its own connection name: Qt keeps a name's connection once made.
  impl_->name = QString::fromStdString("stand-in " + Address());
  QDBusConnection bus =
      QDBusConnection::connectToBus(QString::fromStdString(Address()), impl_->name);
  if (!bus.registerVirtualObject("/org/freedesktop/UDisks2", &impl_->service,
                                 QDBusConnection::SubPath))
    return;
  // Moved after registering, so that what Qt hangs on it moves along; the
  // service answers on its own thread while the test waits for it.
  impl_->thread.start();
  impl_->service.moveToThread(&impl_->thread);
  // The name is claimed last, so a client that finds the service also finds its object in place
  // and its thread started.
  impl_->registered = bus.registerService("org.freedesktop.UDisks2");
}

// An empty name means the constructor never got as far as connecting. Quitting and waiting do no
// harm to a thread that was not started.
TUdisksStandIn::~TUdisksStandIn() {
  if (!impl_->name.isEmpty()) {
    {
      // Lives in its own block so that this handle is gone before the connection is closed by
      // name.
      QDBusConnection bus(impl_->name);
      bus.unregisterService("org.freedesktop.UDisks2");
      bus.unregisterObject("/org/freedesktop/UDisks2", QDBusConnection::UnregisterTree);
    }
    QDBusConnection::disconnectFromBus(impl_->name);
  }
  impl_->thread.quit();
  impl_->thread.wait();
  if (Running()) {
    if (had_address_)
      ::setenv("DBUS_SYSTEM_BUS_ADDRESS", previous_address_.c_str(), 1);
    else
      ::unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
  }
}

bool TUdisksStandIn::Running() const { return !impl_->bus.Address().empty(); }

std::string TUdisksStandIn::Address() const { return impl_->bus.Address(); }

// Gives up the service name but leaves the daemon, the connection and the object, so clients meet
// a working bus with no UDisks2 on it.
void TUdisksStandIn::Withdraw() {
  if (!impl_->name.isEmpty())
    QDBusConnection(impl_->name).unregisterService("org.freedesktop.UDisks2");
}

}  // namespace plat::test
