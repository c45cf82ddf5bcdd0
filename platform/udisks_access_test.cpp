#include "platform/udisks_access.h"

#include <gtest/gtest.h>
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
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "platform/testing/fake_devices.h"
#include "platform/testing/gui_application.h"
#include "platform/volumes.h"

extern char** environ;

namespace {

// What the stand-in answers to OpenDevice.
enum class TAnswer { Grant, CanObtain, NotAuthorized, Writable, Foreign, Silent };

// udisks2 as far as the client asks it: ResolveDevice names one block
// object, whose OpenDevice answers as told. Runs in a thread of its own so
// that it answers while the test waits for it.
class StandInUdisks : public QDBusVirtualObject {
 public:
  TAnswer Answer = TAnswer::Grant;
  std::string Image;    // what a granted open opens
  std::string Foreign;  // another file, for a descriptor of the wrong thing
  std::atomic<int> Opened{0};

  QString introspect(const QString&) const override { return {}; }

  bool handleMessage(const QDBusMessage& m, const QDBusConnection& bus) override {
    if (m.member() == "ResolveDevice") {
      bus.send(m.createReply(QVariant::fromValue(
          QList<QDBusObjectPath>{QDBusObjectPath("/org/freedesktop/UDisks2/block_devices/sdz")})));
      return true;
    }
    if (m.member() != "OpenDevice" || m.arguments().size() != 2) return false;
    if (Answer == TAnswer::Silent) return true;
    const bool probe = qdbus_cast<QVariantMap>(m.arguments().at(1))
                           .value("auth.no_user_interaction").toBool();
    auto error = [&](const char* name) {
      bus.send(m.createErrorReply(name, "stand-in"));
      return true;
    };
    if (m.arguments().at(0).toString() != "r") return error("org.freedesktop.UDisks2.Error.Failed");
    if (Answer == TAnswer::NotAuthorized) return error("org.freedesktop.UDisks2.Error.NotAuthorized");
    if (Answer == TAnswer::CanObtain && probe)
      return error("org.freedesktop.UDisks2.Error.NotAuthorizedCanObtain");
    const int fd = ::open((Answer == TAnswer::Foreign ? Foreign : Image).c_str(),
                          Answer == TAnswer::Writable ? O_RDWR : O_RDONLY);
    ++Opened;
    bus.send(m.createReply(QVariant::fromValue(QDBusUnixFileDescriptor(fd))));
    ::close(fd);
    return true;
  }
};

// A private message bus (dbus-daemon) that the test starts and stops, named
// as the system bus for the code under test.
class PrivateBus {
 public:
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
    char* argv[] = {const_cast<char*>("dbus-daemon"), const_cast<char*>(config_arg.c_str()),
                    const_cast<char*>("--nofork"), const_cast<char*>("--nopidfile"),
                    const_cast<char*>("--print-address=1"), nullptr};
    if (posix_spawnp(&pid_, "dbus-daemon", &actions, nullptr, argv, environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    char c;
    while (pid_ > 0 && ::read(out[0], &c, 1) == 1 && c != '\n') address_ += c;
    ::close(out[0]);
  }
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

class Udisks : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::test::EnsureGuiApplication();
    bus_ = std::make_unique<PrivateBus>(dir_.Path());
    if (bus_->Address().empty()) GTEST_SKIP() << "dbus-daemon did not start";
    previous_ = std::getenv("DBUS_SYSTEM_BUS_ADDRESS") ? std::getenv("DBUS_SYSTEM_BUS_ADDRESS") : "";
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS", bus_->Address().c_str(), 1);
    image_ = dir_.File("card.img");
    std::vector<uint8_t> bytes(64 * 1024);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7);
    plat::test::WriteFileBytes(image_, bytes);
    plat::test::WriteFileText(dir_.File("other.img"), "other");
    service_.Image = image_;
    service_.Foreign = dir_.File("other.img");
    // Each bus its own connection name: Qt keeps a name's connection once made.
    name_ = QString::fromStdString("stand-in " + bus_->Address());
    QDBusConnection bus = QDBusConnection::connectToBus(QString::fromStdString(bus_->Address()), name_);
    ASSERT_TRUE(bus.registerVirtualObject("/org/freedesktop/UDisks2", &service_,
                                          QDBusConnection::SubPath));
    // Moved after registering, so that what Qt hangs on it moves along.
    thread_.start();
    service_.moveToThread(&thread_);
    ASSERT_TRUE(bus.registerService("org.freedesktop.UDisks2"));
  }
  void TearDown() override {
    {
      QDBusConnection bus(name_);
      bus.unregisterService("org.freedesktop.UDisks2");
      bus.unregisterObject("/org/freedesktop/UDisks2", QDBusConnection::UnregisterTree);
    }
    QDBusConnection::disconnectFromBus(name_);
    thread_.quit();
    thread_.wait();
    if (!previous_.empty()) ::setenv("DBUS_SYSTEM_BUS_ADDRESS", previous_.c_str(), 1);
    else ::unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
  }

  plat::TUdisksResult Open(bool interactive, int& fd, const std::atomic<bool>* cancel = nullptr) {
    plat::TUdisksRequest request;
    request.Interactive = interactive;
    request.Cancel = cancel;
    request.ProbeTimeoutMs = 500;
    return plat::OpenWithUdisks(image_, request, fd);
  }

  plat::test::TTempDir dir_;
  std::unique_ptr<PrivateBus> bus_;
  std::string previous_;
  QString name_;
  std::string image_;
  StandInUdisks service_;
  QThread thread_;
};

TEST_F(Udisks, AGrantedDescriptorIsReadThroughTheNormalStream) {
  int fd = -1;
  ASSERT_EQ(Open(true, fd), plat::TUdisksResult::Opened);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(::fcntl(fd, F_GETFL) & O_ACCMODE, O_RDONLY);
  plat::TDeviceStream stream(plat::DeviceFileForDescriptor(fd, image_));
  EXPECT_EQ(stream.GetSize(), 64 * 1024);
  uint8_t buffer[16];
  stream.Seek(1000, plat::TSeekOrigin::soBeginning);
  ASSERT_EQ(stream.Read(buffer, 16), 16);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(buffer[i], static_cast<uint8_t>((1000 + i) * 7));
}

TEST_F(Udisks, AnswersBecomeResults) {
  struct Case {
    const char* what;
    TAnswer answer;
    bool interactive;
    plat::TUdisksResult want;
    int opened;
  };
  using R = plat::TUdisksResult;
  const Case cases[] = {
      {"a probe the desktop could authorise", TAnswer::CanObtain, false, R::CanObtain, 0},
      {"a read it authorises", TAnswer::CanObtain, true, R::Opened, 1},
      {"not authorised", TAnswer::NotAuthorized, true, R::Refused, 0},
      {"a writable descriptor", TAnswer::Writable, true, R::Refused, 1},
      {"a descriptor of another file", TAnswer::Foreign, true, R::Refused, 1},
      {"a silent service, probed", TAnswer::Silent, false, R::Unavailable, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    service_.Answer = c.answer;
    service_.Opened = 0;
    int fd = -1;
    EXPECT_EQ(Open(c.interactive, fd), c.want);
    EXPECT_EQ(service_.Opened.load(), c.opened);
    EXPECT_EQ(fd >= 0, c.want == R::Opened);
    if (fd >= 0) ::close(fd);
  }
}

TEST_F(Udisks, AReadWaitingOnASilentServiceEndsOnCancel) {
  service_.Answer = TAnswer::Silent;
  std::atomic<bool> cancel{false};
  std::thread stopper([&] {
    QThread::msleep(100);
    cancel = true;
  });
  int fd = -1;
  EXPECT_EQ(Open(true, fd, &cancel), plat::TUdisksResult::Cancelled);
  stopper.join();
  EXPECT_EQ(fd, -1);
}

TEST_F(Udisks, ABusWithoutTheServiceIsUnavailable) {
  QDBusConnection(name_).unregisterService("org.freedesktop.UDisks2");
  int fd = -1;
  EXPECT_EQ(Open(false, fd), plat::TUdisksResult::Unavailable);
  EXPECT_EQ(service_.Opened.load(), 0);
}

TEST(UdisksWithoutService, NoBusIsUnavailable) {
  plat::test::TTempDir dir;
  const char* previous = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
  const std::string keep = previous ? previous : "";
  ::setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + dir.File("none")).c_str(), 1);
  int fd = -1;
  plat::TUdisksRequest request;
  request.ProbeTimeoutMs = 500;
  EXPECT_EQ(plat::OpenWithUdisks("/dev/sdz", request, fd), plat::TUdisksResult::Unavailable);
  if (previous) ::setenv("DBUS_SYSTEM_BUS_ADDRESS", keep.c_str(), 1);
  else ::unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
}

}  // namespace
