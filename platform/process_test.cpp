/*
 * Runs small real programs (touch, true, false, sleep) to check how processes are started, waited
 * for and reaped, and how parameter texts are split. Where a child must have ended but not been
 * reaped, waitid with WNOWAIT waits for it and leaves it for the call under test. One test puts a
 * recording launcher in place, so its opens and prints are noted instead of carried out.
 */
#include "platform/process.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "platform/testing/recording_launcher.h"

namespace plat {
namespace {

namespace fs = std::filesystem;

TEST(Process, ArgumentsReachTheProgramVerbatim) {
  std::string tmpl = (fs::temp_directory_path() / "process-XXXXXX").string();
  // mkdtemp writes the final name into tmpl, so the path is taken from it afterwards.
  ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
  const fs::path dir = tmpl;
  // Each argument is a file name for touch: what arrives is what is created.
  const std::vector<std::string> names = {
      "two words", "semi;colon", "it's", "\"quoted\"", "$(echo x)", "*", "a|b&c>d", "back\\slash",
  };
  TProcessID pid = StartProcess("touch", names, dir.string());
  ASSERT_GT(pid, 0);
  EXPECT_EQ(WaitForProcess(pid), 0);
  std::set<std::string> made;
  for (auto& e : fs::directory_iterator(dir)) made.insert(e.path().filename().string());
  // Compared as sets because a folder lists its files in no fixed order. An argument split or
  // expanded on the way would have created other names.
  EXPECT_EQ(made, std::set<std::string>(names.begin(), names.end()));
  fs::remove_all(dir);
}

TEST(Process, AnswersTheExitStatusAndFailsForAMissingProgram) {
  TProcessID t = StartProcess("/bin/true", {});
  // A shell reading this argument would run true last and answer 0; false itself answers 1
  // whatever its arguments.
  TProcessID f = StartProcess("false", {"ignored; true"});
  ASSERT_GT(t, 0);
  ASSERT_GT(f, 0);
  EXPECT_EQ(WaitForProcess(t), 0);
  EXPECT_EQ(WaitForProcess(f), 1);
  EXPECT_EQ(StartProcess("/no/such/program", {}), -1);
  EXPECT_EQ(StartProcess("no-such-program-anywhere", {}), -1);
  EXPECT_EQ(StartProcess("", {}), -1);
}

TEST(Process, ProcessEndedAsksWithoutWaiting) {
  TProcessID running = StartProcess("sleep", {"30"});
  ASSERT_GT(running, 0);
  int status = 7;
  // While the child runs, the status passed in, 7, must stay untouched.
  EXPECT_FALSE(ProcessEnded(running, status));
  EXPECT_EQ(status, 7);
  TerminateProcess(running);
  // The end by a signal answers -1, and this wait also reaps the child.
  EXPECT_EQ(WaitForProcess(running), -1);

  TProcessID f = StartProcess("false", {});
  ASSERT_GT(f, 0);
  siginfo_t info{};
  ASSERT_EQ(::waitid(P_PID, f, &info, WEXITED | WNOWAIT), 0);
  EXPECT_TRUE(ProcessEnded(f, status));
  EXPECT_EQ(status, 1);
  EXPECT_TRUE(ProcessEnded(f, status));  // reaped: no child any more
  EXPECT_EQ(status, -1);
}

TEST(Process, ReleasedProcessesAreReaped) {
  TProcessID pid = StartProcess("/bin/true", {});
  ASSERT_GT(pid, 0);
  siginfo_t info{};
  ASSERT_EQ(::waitid(P_PID, pid, &info, WEXITED | WNOWAIT), 0);  // ended, not yet reaped
  // A child that has already ended is reaped within this call, so the wait below finds none.
  ReleaseProcess(pid);
  EXPECT_EQ(WaitForProcess(pid), -1);  // no child of ours any more
}

TEST(Process, ShellOpenRunsAProgramWithItsParametersInTheFolder) {
  std::string tmpl = (fs::temp_directory_path() / "shell-XXXXXX").string();
  ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
  const fs::path dir = tmpl;
  const fs::path touch = fs::exists("/usr/bin/touch") ? "/usr/bin/touch" : "/bin/touch";
  ASSERT_TRUE(ShellExecute("open", "\"" + touch.string() + "\"", dir.string(), "\"a b\" c;d"));
  // ShellExecute releases the program without waiting, so the files are polled for: 500 times 10
  // ms, about 5 seconds of sleeping at most.
  for (int i = 0; i < 500 && !(fs::exists(dir / "a b") && fs::exists(dir / "c;d")); ++i)
    ::usleep(10000);
  EXPECT_TRUE(fs::exists(dir / "a b"));
  EXPECT_TRUE(fs::exists(dir / "c;d"));
  EXPECT_FALSE(ShellExecute("install", touch.string(), "", ""));
  EXPECT_FALSE(ShellExecute("open", "", "", ""));
  fs::remove_all(dir);
}

TEST(Process, TheShellVerbsGoThroughTheLauncherThatTestsPutInPlace) {
  const fs::path touch = fs::exists("/usr/bin/touch") ? "/usr/bin/touch" : "/bin/touch";
  testing::TRecordingLauncher desktop;
  EXPECT_TRUE(ShellExecute("open", "\"" + touch.string() + "\"", "/tmp", "\"a b\" c"));
  EXPECT_TRUE(ShellExecute("open", "/no/such/file.pdf", "", ""));
  EXPECT_TRUE(OpenWithDesktop("https://example.org/"));
  EXPECT_TRUE(ShellExecute("print", "/tmp/x.txt", "", ""));
  // The recorder answers false from here on, and ShellExecute passes that on. The refused launch
  // is recorded too, as the fifth entry.
  desktop.Answer = false;
  EXPECT_FALSE(ShellExecute("explore", "/tmp", "", ""));

  const auto& l = desktop.Launches();
  ASSERT_EQ(l.size(), 5u);
  EXPECT_EQ(l[0].program, touch.string());  // the quotes are gone
  EXPECT_EQ(l[0].args, (std::vector<std::string>{"a b", "c"}));
  EXPECT_EQ(l[0].folder, "/tmp");
  EXPECT_FALSE(l[0].document);
  EXPECT_TRUE(l[1].document);  // not a program: the desktop opens it
  EXPECT_EQ(l[1].program, "/no/such/file.pdf");
  EXPECT_EQ(l[2].program, "https://example.org/");
  EXPECT_EQ(l[3].program, "lp");
  EXPECT_EQ(l[3].args, (std::vector<std::string>{"--", "/tmp/x.txt"}));
  EXPECT_EQ(l[4].program, "/tmp");
}

TEST(Process, SplitsParametersWithoutExpandingAnything) {
  struct Case {
    std::string text;
    std::vector<std::string> want;
  };
  // In the case with hi, the two quotes before hi give one quote, the first two after it give
  // another, and the last one closes the argument.
  const Case cases[] = {
      {"", {}},
      {"  a   b ", {"a", "b"}},
      {"\"C:/Program Files/x\" /s", {"C:/Program Files/x", "/s"}},
      {"pre\"fix suf\"fix", {"prefix suffix"}},
      {"\"\"", {""}},
      {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
      {"$HOME ; rm *", {"$HOME", ";", "rm", "*"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitParameters(c.text), c.want) << c.text;
}

}  // namespace
}  // namespace plat
