/*
 * Checks opening through UDisks2 against a fake service whose answer each test chooses. The Udisks
 * fixture calls OpenWithUdisks directly, while RefusedDevice makes the direct open fail so that
 * the system device layer has to turn to the service. The service's counters show what was asked
 * of it and what it opened, apart from the result the caller sees. The last test does without the
 * fixture and points the bus address at a socket that does not exist.
 */
#include "platform/udisks_access.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QThread>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <thread>

#include "platform/testing/fake_devices.h"
#include "platform/testing/gui_application.h"
#include "platform/testing/udisks_stand_in.h"
#include "platform/volumes.h"

namespace {

using TAnswer = plat::test::TUdisksAnswer;

class Udisks : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::test::EnsureGuiApplication();
    service_ = std::make_unique<plat::test::TUdisksStandIn>(dir_.Path());
    if (!service_->Running()) GTEST_SKIP() << "dbus-daemon did not start";
    image_ = dir_.File("card.img");
    std::vector<uint8_t> bytes(64 * 1024);
    // The pattern makes a byte tell its offset modulo 256: offset 1000 holds 7000 % 256 = 88. A
    // read from the wrong place therefore shows up in the values.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7);
    plat::test::WriteFileBytes(image_, bytes);
    plat::test::WriteFileText(dir_.File("other.img"), "other");
    service_->Image = image_;
    service_->Foreign = dir_.File("other.img");
  }

  plat::TUdisksResult Open(bool interactive, int& fd, const std::atomic<bool>* cancel = nullptr) {
    plat::TUdisksRequest request;
    request.Interactive = interactive;
    request.Cancel = cancel;
    // Half a second keeps the silent probe short; the default would be 5000 ms.
    request.ProbeTimeoutMs = 500;
    return plat::OpenWithUdisks(image_, request, fd);
  }

  plat::test::TTempDir dir_;
  std::unique_ptr<plat::test::TUdisksStandIn> service_;
  std::string image_;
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
    // Counts what the service opened, not what the caller kept: the writable and the foreign
    // descriptor count 1 although the result is Refused.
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
    service_->Answer = c.answer;
    // One service serves all the cases, so its count starts again for each.
    service_->Opened = 0;
    int fd = -1;
    EXPECT_EQ(Open(c.interactive, fd), c.want);
    EXPECT_EQ(service_->Opened.load(), c.opened);
    // A descriptor may come out only with Opened; in the other cases fd must still be -1.
    EXPECT_EQ(fd >= 0, c.want == R::Opened);
    if (fd >= 0) ::close(fd);
  }
}

TEST_F(Udisks, AReadWaitingOnASilentServiceEndsOnCancel) {
  service_->Answer = TAnswer::Silent;
  std::atomic<bool> cancel{false};
  // Cancels from a second thread after 100 ms, because Open blocks this one; an interactive wait
  // could otherwise last up to an hour.
  std::thread stopper([&] {
    QThread::msleep(100);
    cancel = true;
  });
  int fd = -1;
  EXPECT_EQ(Open(true, fd, &cancel), plat::TUdisksResult::Cancelled);
  // The thread holds cancel by reference, so it must end before that variable does.
  stopper.join();
  EXPECT_EQ(fd, -1);
}

TEST_F(Udisks, ABusWithoutTheServiceIsUnavailable) {
  service_->Withdraw();
  int fd = -1;
  EXPECT_EQ(Open(false, fd), plat::TUdisksResult::Unavailable);
  EXPECT_EQ(service_->Opened.load(), 0);
}

// The system layer as a desktop user meets it: the kernel refuses the
// direct open of the card (a refusal stands in for it, the tests being root).
int RefuseTheCard(const std::string& path) {
  // Compares the last eight characters, the length of "card.img": a path ending so gives EACCES,
  // while one ending in "other.img" gives 0 and opens as usual.
  return path.size() >= 8 && path.compare(path.size() - 8, 8, "card.img") == 0 ? EACCES : 0;
}

class RefusedDevice : public Udisks {
 protected:
  void SetUp() override {
    // A skip inside the base SetUp returns only from that function, so the refusal is set even
    // then. TearDown runs for skipped tests too and puts the previous one back.
    Udisks::SetUp();
    previous_ = plat::SetDirectOpenRefusal(&RefuseTheCard);
  }
  void TearDown() override { plat::SetDirectOpenRefusal(previous_); }
  plat::TDirectOpenRefusal previous_ = nullptr;
};

TEST_F(RefusedDevice, AProbeIsOpenableWithoutOpeningAndAReadLetsTheDesktopAsk) {
  service_->Answer = TAnswer::CanObtain;
  int err = 0;
  std::unique_ptr<plat::TDeviceFile> probe = plat::SystemDeviceLayer().Open(image_, err);
  ASSERT_NE(probe, nullptr);
  // The size is known although the service has opened nothing, as the counters below confirm.
  EXPECT_EQ(probe->Size(), 64 * 1024);
  EXPECT_EQ(service_->Probes.load(), 1);
  EXPECT_EQ(service_->Opened.load(), 0);

  std::atomic<bool> cancel{false};
  {
    plat::TScopedDeviceAsking asking(&cancel);
    plat::TDeviceStream stream(plat::SystemDeviceLayer().Open(image_, err));
    uint8_t bytes[4] = {};
    stream.Seek(100, plat::TSeekOrigin::soBeginning);
    ASSERT_EQ(stream.Read(bytes, 4), 4);
    // Offset 100 plus index 3 is byte 103, and 103 * 7 = 721 is stored as 209.
    EXPECT_EQ(bytes[3], static_cast<uint8_t>(103 * 7));
  }
  // Counted after the read, so the test leaves open whether the open or the read puts the
  // question.
  EXPECT_EQ(service_->InteractiveAsks.load(), 1);
  EXPECT_EQ(service_->Opened.load(), 1);
  // Past the asking's scope, an open is a probe again.
  EXPECT_NE(plat::SystemDeviceLayer().Open(image_, err), nullptr);
  EXPECT_EQ(service_->Probes.load(), 2);
  EXPECT_EQ(service_->Opened.load(), 1);
}

TEST_F(RefusedDevice, NotAuthorisedOrNoServiceGivesTheAccessCode) {
  std::atomic<bool> cancel{false};
  auto code_of_query = [&](bool asking) {
    // The pointer lets the scope be optional yet last until the lambda returns, so it covers
    // QueryVolume.
    std::unique_ptr<plat::TScopedDeviceAsking> scope;
    if (asking) scope = std::make_unique<plat::TScopedDeviceAsking>(&cancel);
    plat::TVolumeInfo info;
    int32_t code = 0;
    int err = 0;
    EXPECT_FALSE(plat::QueryVolume(image_, info, code, err));
    return code;
  };
  service_->Answer = TAnswer::NotAuthorized;
  EXPECT_EQ(code_of_query(false), 10);
  EXPECT_EQ(code_of_query(true), 10);
  service_->Withdraw();
  // An absent service must give the same code as a refusal, with or without asking.
  EXPECT_EQ(code_of_query(false), 10);
  EXPECT_EQ(service_->Opened.load(), 0);
}

TEST(UdisksWithoutService, NoBusIsUnavailable) {
  plat::test::TTempDir dir;
  const char* previous = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
  // Copied, since a later setenv may invalidate the pointer getenv returned.
  const std::string keep = previous ? previous : "";
  ::setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + dir.File("none")).c_str(), 1);
  int fd = -1;
  plat::TUdisksRequest request;
  request.ProbeTimeoutMs = 500;
  // The connection fails before the path is used, so no such device is needed. The new address has
  // its own entry in the connection map, so an earlier test's connection cannot answer.
  EXPECT_EQ(plat::OpenWithUdisks("/dev/sdz", request, fd), plat::TUdisksResult::Unavailable);
  // An unset variable is removed again rather than left empty, because the default address applies
  // only when the variable is absent.
  if (previous)
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS", keep.c_str(), 1);
  else
    ::unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
}

}  // namespace
