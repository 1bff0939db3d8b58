// The program build/crvORVSvr run as a process against a drive root in a
// temporary folder and the stand-in platform on 127.0.0.1.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/system/Clock.h"
#include "platform/system/Files.h"
#include "tests/host/ServiceSite.h"
#include "tests/support/Fixtures.h"
#include "tools/standin/StandinServer.h"

extern char** environ;

namespace {

std::string programPath() {
  const std::string self = platform::files::executablePath();
  return self.substr(0, self.rfind('/') + 1) + "crvORVSvr";
}

std::string today() {
  const auto now = platform::localNow();
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%04d/%02d/%02d", now.year, now.month, now.day);
  return buffer;
}

bool startsWithAny(const std::string& entry, std::initializer_list<const char*> prefixes) {
  for (const char* prefix : prefixes) {
    if (entry.rfind(prefix, 0) == 0) return true;
  }
  return false;
}

// The service as a child process with its standard output and error read back.
class Service {
 public:
  // Runs with no display and without XDG_RUNTIME_DIR, as a service started
  // outside a desktop session does; `env` adds to that (the toolkit's
  // offscreen platform unless given).
  Service(const std::vector<std::string>& args, const std::string& driveRoot,
          const std::vector<std::string>& env = {"QT_QPA_PLATFORM=offscreen"}) {
    int out[2];
    int err[2];
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    std::vector<std::string> childEnv;
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string entry = *e;
      if (!startsWithAny(entry, {"CORVANE_", "QT_QPA_PLATFORM=", "XDG_RUNTIME_DIR=", "DISPLAY=", "WAYLAND_DISPLAY=",
                                 "XDG_SESSION_TYPE="})) {
        childEnv.push_back(entry);
      }
    }
    childEnv.push_back("CORVANE_DRIVE_C=" + driveRoot);
    childEnv.insert(childEnv.end(), env.begin(), env.end());

    std::vector<char*> argv;
    const std::string program = programPath();
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& e : childEnv) envp.push_back(e.data());
    envp.push_back(nullptr);

    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], STDOUT_FILENO);
      dup2(err[1], STDERR_FILENO);
      execve(argv[0], argv.data(), envp.data());
      _exit(127);
    }
    close(out[1]);
    close(err[1]);
    out_ = out[0];
    err_ = err[0];
  }

  ~Service() {
    if (pid_ > 0 && !ended_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(out_);
    close(err_);
  }

  // Reads its output until `done` holds or the process ends; false on time-out.
  bool waitUntil(const std::function<bool()>& done, std::chrono::seconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
      if (done()) return true;
      if (!readSome(100)) return false;
    }
    return false;
  }

  // Reads its output for `span`, or until the process ends.
  void readFor(std::chrono::seconds span) { waitUntil([] { return false; }, span); }

  // Waits up to `limit` for the end of the process, reading its output, and
  // then a little for the end of its streams; its exit status, or -1 when it
  // was ended by a signal (see endedBy) or has not ended.
  int wait(std::chrono::seconds limit = std::chrono::seconds(60)) {
    using Clock = std::chrono::steady_clock;
    const auto until = Clock::now() + limit;
    int status = 0;
    pid_t ended = 0;
    while ((ended = waitpid(pid_, &status, WNOHANG)) == 0 && Clock::now() < until) readSome(50);
    if (ended != pid_) return -1;
    ended_ = true;
    const auto drained = Clock::now() + std::chrono::seconds(5);
    while (readSome(50) && Clock::now() < drained) {
    }
    signal_ = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // The signal that ended the process, or 0.
  int endedBy() const { return signal_; }
  // True once no process holds its standard output or error any more.
  bool streamsEnded() const { return !outOpen_ && !errOpen_; }
  bool running() const {
    siginfo_t info{};
    return !ended_ && waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == 0;
  }

  void signal(int number) { kill(pid_, number); }

  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t end; (end = out_text_.find('\n', start)) != std::string::npos; start = end + 1) {
      out.push_back(out_text_.substr(start, end - start));
    }
    return out;
  }
  const std::string& errors() const { return err_text_; }

 private:
  // Reads what is there within `ms`; false once both streams have ended.
  bool readSome(int ms) {
    pollfd fds[2] = {{outOpen_ ? out_ : -1, POLLIN, 0}, {errOpen_ ? err_ : -1, POLLIN, 0}};
    if (!outOpen_ && !errOpen_) return false;
    if (poll(fds, 2, ms) <= 0) return true;
    char buffer[4096];
    for (int i = 0; i < 2; ++i) {
      if (fds[i].revents == 0) continue;
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        (i == 0 ? out_text_ : err_text_).append(buffer, static_cast<std::size_t>(n));
      } else {
        (i == 0 ? outOpen_ : errOpen_) = false;
      }
    }
    return outOpen_ || errOpen_;
  }

  pid_t pid_ = -1;
  int out_ = -1;
  int err_ = -1;
  bool ended_ = false;
  int signal_ = 0;
  bool outOpen_ = true;
  bool errOpen_ = true;
  std::string out_text_;
  std::string err_text_;
};

bool has(const std::vector<std::string>& lines, const std::string& tail) {
  for (const auto& line : lines) {
    if (line.size() >= tail.size() && line.compare(line.size() - tail.size(), tail.size(), tail) == 0) return true;
  }
  return false;
}

// An X display server of the test's own, on a display number it picks.
class Xvfb {
 public:
  Xvfb() {
    int numberPipe[2];
    if (pipe(numberPipe) != 0) throw std::runtime_error("pipe");
    pid_ = fork();
    if (pid_ == 0) {
      const int devNull = open("/dev/null", O_WRONLY);
      dup2(devNull, STDERR_FILENO);
      const std::string fd = std::to_string(numberPipe[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", "1024x768x24", nullptr);
      _exit(127);
    }
    close(numberPipe[1]);
    std::string number;
    char c;
    while (read(numberPipe[0], &c, 1) == 1 && c != '\n') number += c;
    close(numberPipe[0]);
    if (!number.empty()) display_ = ":" + number;
  }
  ~Xvfb() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;

  // ":N", or empty when it did not start.
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// A display that takes connections and never answers them, as a hung X
// server or an ssh forward whose client has gone does: a socket that listens
// and never accepts, local (abstract) or on TCP.
class SilentDisplay {
 public:
  explicit SilentDisplay(bool tcp) {
    for (int n = 6300; n < 6400 && display_.empty(); ++n) {
      fd_ = socket(tcp ? AF_INET : AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      if (fd_ < 0) return;
      bool bound;
      if (tcp) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(6000 + n));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bound = bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
      } else {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string name = std::string(1, '\0') + "/tmp/.X11-unix/X" + std::to_string(n);
        std::memcpy(address.sun_path, name.data(), name.size());
        bound = bind(fd_, reinterpret_cast<sockaddr*>(&address),
                     static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size())) == 0;
      }
      if (bound && listen(fd_, 8) == 0) {
        display_ = (tcp ? "127.0.0.1:" : ":") + std::to_string(n);
      } else {
        close(fd_);
        fd_ = -1;
      }
    }
  }
  ~SilentDisplay() {
    if (fd_ >= 0) close(fd_);
  }
  SilentDisplay(const SilentDisplay&) = delete;
  SilentDisplay& operator=(const SilentDisplay&) = delete;

  // ":N" or "127.0.0.1:N", or empty when no socket could be made.
  const std::string& display() const { return display_; }

 private:
  int fd_ = -1;
  std::string display_;
};

// A display number that no X server on this machine listens on.
std::string unreachableDisplay() {
  std::ifstream sockets("/proc/net/unix");
  const std::string listening((std::istreambuf_iterator<char>(sockets)), std::istreambuf_iterator<char>());
  for (int n = 6143;; ++n) {
    const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
    std::error_code ignored;
    if (!std::filesystem::exists(socket, ignored) && listening.find(socket + "\n") == std::string::npos) {
      return ":" + std::to_string(n);
    }
  }
}

const char kNoDisplay[] = "No display could be reached";

// How the program is started: its environment (with "{display}" standing for
// a display that can be reached, "{silent}" and "{silent-tcp}" for one that
// never answers), whether it runs offscreen, and the note on standard error
// that it does so because no display could be reached.
struct Start {
  const char* name;
  std::vector<std::string> env;
  bool offscreen;
  std::string note;  // empty: no such note
};

void PrintTo(const Start& s, std::ostream* out) { *out << s.name; }

class ProgramStart : public ::testing::TestWithParam<Start> {};

TEST_P(ProgramStart, RunsAPassAndEndsOnSigterm) {
  const Start& start = GetParam();
  hosttest::ServiceSite site(today());
  standin::Server platform;
  platform.start();
  const std::string store = site.addStore("01", "001", platform.baseURL(), 2);
  site.addService("01", "001", store, 1, "Harbour Street");

  std::optional<Xvfb> x;
  std::optional<SilentDisplay> silent;
  std::map<std::string, std::string> displays;
  std::vector<std::string> env = start.env;
  for (const auto& entry : env) {
    if (entry.find("{display}") != std::string::npos && !x) {
      x.emplace();
      ASSERT_FALSE(x->display().empty()) << "Xvfb did not start (scripts/setup installs it)";
      displays["{display}"] = x->display();
    }
    for (const bool tcp : {false, true}) {
      const std::string name = tcp ? "{silent-tcp}" : "{silent}";
      if (entry.find(name) == std::string::npos) continue;
      silent.emplace(tcp);
      ASSERT_FALSE(silent->display().empty()) << "no socket for a silent display";
      displays[name] = silent->display();
    }
  }
  const auto fill = [&](std::string& text) {
    for (const auto& [name, display] : displays) {
      if (const auto at = text.find(name); at != std::string::npos) text.replace(at, name.size(), display);
    }
  };
  for (auto& entry : env) fill(entry);
  std::string note = start.note;
  fill(note);

  // Arguments, Qt's own included, change nothing.
  Service service({"-platform", "xcb", "--help", "OTHER"}, site.root(), env);
  // Offscreen the log on standard output shows the pass end; on a display the rows do.
  const bool passed = service.waitUntil(
      [&] {
        return start.offscreen ? has(service.lines(), "Service synchronization paused for: 1 seconds!")
                               : site.statuses(store) == std::vector<std::string>{"9", "9"};
      },
      std::chrono::seconds(60));
  service.signal(SIGTERM);
  const int status = service.wait();
  platform.stop();

  ASSERT_TRUE(passed) << "output:\n" << ::testing::PrintToString(service.lines()) << "\nerrors:\n" << service.errors();
  EXPECT_EQ(status, 0) << service.errors();
  const auto out = service.lines();
  if (start.offscreen) {
    for (const char* line : {"  Connected to Common DB", "  Press Start to Begin Server", "  Starting Service....",
                             "  ------->> Processing Server: 1 of 1",
                             "  ------->> Processing Server: 1 / 1 ... DONE"}) {
      EXPECT_TRUE(has(out, line)) << line;
    }
  } else {
    EXPECT_TRUE(out.empty()) << ::testing::PrintToString(out);
  }
  // One line of its own, and none of the toolkit's on the platforms it could not start.
  const std::string& errors = service.errors();
  if (note.empty()) {
    EXPECT_EQ(errors.find(kNoDisplay), std::string::npos) << errors;
  } else {
    EXPECT_NE(errors.find(note + ": the service runs offscreen and writes its log to standard output\n"),
              std::string::npos)
        << errors;
  }
  EXPECT_EQ(errors.find("qt.qpa"), std::string::npos) << errors;
  EXPECT_EQ(errors.find("could not connect to display"), std::string::npos) << errors;

  const auto rows = site.triggers(store);
  ASSERT_EQ(rows.size(), 2u);
  const auto requests = platform.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].target, "/transaction/transaction-batch");
  EXPECT_EQ(requests[0].headerValues("X-USERNAME"), std::vector<std::string>{"orv-user"});
  for (const auto& row : rows) {
    EXPECT_EQ(row.status, "9");
    EXPECT_EQ(row.returnMsg, "Successfully Processed!");
    EXPECT_EQ(row.request, requests[0].body);
    EXPECT_EQ(row.processUser, "OTSVR");
  }
  EXPECT_NE(requests[0].body.find("INV001-1"), std::string::npos);
  EXPECT_NE(requests[0].body.find("INV001-2"), std::string::npos);

  const auto version = site.select("common.db", "SELECT Version, Lastupd FROM vcVersions WHERE PgmName = 'crvORVSvr'");
  ASSERT_EQ(version.size(), 1u);
  EXPECT_NE(version[0][0].text, "1.00.00");
  EXPECT_EQ(version[0][1].text, today());
}

const std::string kUnreachable = unreachableDisplay();

INSTANTIATE_TEST_SUITE_P(
    Environments, ProgramStart,
    ::testing::Values(
        Start{"NoDisplayVariables", {}, true, std::string(kNoDisplay) + " (no DISPLAY or WAYLAND_DISPLAY is set)"},
        Start{"ADisplayWithNoServer", {"DISPLAY=" + kUnreachable}, true,
              std::string(kNoDisplay) + " (DISPLAY=" + kUnreachable + ")"},
        Start{"AWaylandDisplayWithNoServer", {"WAYLAND_DISPLAY=corvane-none", "XDG_SESSION_TYPE=wayland"}, true,
              std::string(kNoDisplay) + " (WAYLAND_DISPLAY=corvane-none)"},
        Start{"ADisplayThatNeverAnswers", {"DISPLAY={silent}"}, true,
              std::string(kNoDisplay) + " (DISPLAY={silent})"},
        Start{"ATcpDisplayThatNeverAnswers", {"DISPLAY={silent-tcp}"}, true,
              std::string(kNoDisplay) + " (DISPLAY={silent-tcp})"},
        Start{"ADisplayThatCanBeReached", {"DISPLAY={display}"}, false, ""},
        Start{"TheOperatorsOffscreenOverADisplay", {"DISPLAY={display}", "QT_QPA_PLATFORM=offscreen"}, true, ""}),
    [](const ::testing::TestParamInfo<Start>& param) { return std::string(param.param.name); });

// The windows an X display shows: its mapped top-level windows; -1 when it
// cannot be reached.
int shownWindows(const std::string& display) {
  xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
  if (xcb_connection_has_error(c) != 0) {
    xcb_disconnect(c);
    return -1;
  }
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  int shown = 0;
  if (auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, screen->root), nullptr)) {
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
      auto* window = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr);
      if (window == nullptr) continue;
      if (window->map_state == XCB_MAP_STATE_VIEWABLE) ++shown;
      std::free(window);
    }
    std::free(tree);
  }
  xcb_disconnect(c);
  return shown;
}

// The processes, other than this one, that run with this drive root: the
// program and whatever it started.
std::vector<int> processesWith(const std::string& driveRoot) {
  const std::string entry = "CORVANE_DRIVE_C=" + driveRoot;
  std::vector<int> found;
  for (const auto& dir : std::filesystem::directory_iterator("/proc")) {
    const std::string name = dir.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos || std::stoi(name) == getpid()) continue;
    std::ifstream in(dir.path() / "environ");
    std::string variable;
    while (std::getline(in, variable, '\0')) {
      if (variable == entry) found.push_back(std::stoi(name));
    }
  }
  return found;
}

// Two stores at an interval of 1 second; the second store's user table lacks
// a column that the log-in reads by name, so an error escapes the pass there.
class BrokenSecondStore : public ::testing::Test {
 protected:
  void SetUp() override { arrange(false, true); }

  // The stores whose user table lacks the column.
  void arrange(bool firstBroken, bool secondBroken) {
    platform.start();
    first = site.addStore("01", "001", platform.baseURL(), 2);
    second = site.addStore("01", "002", platform.baseURL(), 1);
    for (const auto& [store, broken] : {std::pair{first, firstBroken}, std::pair{second, secondBroken}}) {
      if (broken) testsupport::runSql(site.folder() + store, "ALTER TABLE SysUser DROP COLUMN DefWH;");
    }
    site.addService("01", "001", first, 1, "First");
    site.addService("01", "002", second, 1, "Second");
  }

  hosttest::ServiceSite site{today()};
  standin::Server platform;
  std::string first;
  std::string second;
};

std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

const char kBrokenStore[] = "Field 'DefWH' not found";

// Store 1 or 2 is the broken one.
class BrokenStore : public BrokenSecondStore, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override { arrange(GetParam() == 1, GetParam() == 2); }
};

// Offscreen nobody would see the report or restart a halted service: the
// broken store fails alone at every pass, reported on standard error and in
// the log, while the other store is served and the program polls on; a stop
// signal then ends it as it ends a healthy service.
TEST_P(BrokenStore, OffscreenFailsAloneAtEveryPassWhileTheProgramPollsOn) {
  Service service({}, site.root());
  const bool twoPasses =
      service.waitUntil([&] { return occurrences(service.errors(), kBrokenStore) >= 2; }, std::chrono::seconds(60));
  ASSERT_TRUE(twoPasses) << service.errors();
  EXPECT_TRUE(service.running());
  service.signal(SIGTERM);
  EXPECT_EQ(service.wait(), 0) << service.errors();

  const auto lines = service.lines();
  const std::string logged = std::string("Processing ERROR: ") + kBrokenStore;
  EXPECT_GE(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(logged) != l.npos; }),
            2)
      << ::testing::PrintToString(lines);
  const std::string healthyDone = GetParam() == 1 ? "------->> Processing Server: 2 / 2 ... DONE"
                                                  : "------->> Processing Server: 1 / 2 ... DONE";
  EXPECT_TRUE(has(lines, healthyDone)) << ::testing::PrintToString(lines);
  const std::string firstStatus = GetParam() == 1 ? "0" : "9";
  const std::string secondStatus = GetParam() == 1 ? "9" : "0";
  EXPECT_EQ(site.statuses(first), std::vector<std::string>(2, firstStatus));
  EXPECT_EQ(site.statuses(second), std::vector<std::string>(1, secondStatus));
  EXPECT_EQ(platform.requests().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Which, BrokenStore, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& param) {
                           return param.param == 1 ? std::string("TheFirst") : std::string("TheLast");
                         });

class EveryStoreBroken : public BrokenSecondStore {
 protected:
  void SetUp() override { arrange(true, true); }
};

// When every store fails, what they share may be broken: the program ends
// with status 1 after the pass, so that a service manager starts it anew.
TEST_F(EveryStoreBroken, OffscreenTheProgramEndsWithStatus1AfterThePass) {
  Service service({}, site.root());

  EXPECT_EQ(service.wait(), 1) << service.errors();
  EXPECT_EQ(occurrences(service.errors(), kBrokenStore), 2u) << service.errors();
  EXPECT_TRUE(has(service.lines(), "------->> Processing Server: 2 of 2"));
  EXPECT_TRUE(platform.requests().empty());
  EXPECT_TRUE(service.streamsEnded());
}

// On a display the report stays in front of the halted service until
// someone closes the program.
TEST_F(BrokenSecondStore, OnADisplayTheServiceIsHaltedUntilItIsClosed) {
  Xvfb x;
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start (scripts/setup installs it)";
  Service service({}, site.root(), {"DISPLAY=" + x.display()});

  // The window, then the report's box over it.
  ASSERT_TRUE(service.waitUntil([&] { return shownWindows(x.display()) == 2; }, std::chrono::seconds(60)))
      << service.errors();
  EXPECT_EQ(site.statuses(first), (std::vector<std::string>{"9", "9"}));

  // No tick comes again: a row made pending again stays pending.
  testsupport::runSql(site.folder() + first, "UPDATE SvrTrig SET Status = '0' WHERE RecID = 1;");
  service.readFor(std::chrono::seconds(4));
  EXPECT_TRUE(service.running());
  EXPECT_EQ(shownWindows(x.display()), 2);
  EXPECT_EQ(site.statuses(first), (std::vector<std::string>{"0", "9"}));
  EXPECT_EQ(platform.requests().size(), 1u);

  service.signal(SIGTERM);
  EXPECT_EQ(service.wait(std::chrono::seconds(10)), 0) << service.errors();
  EXPECT_TRUE(service.lines().empty()) << ::testing::PrintToString(service.lines());
}

// A stop signal while the program still waits for a display to answer ends
// it as the first stop signal does, and the probe of the display goes with it.
TEST(Program, AStopSignalWhileTheDisplayIsTriedEndsItWithNothingLeft) {
  testsupport::TempDir folder;
  const std::string root = folder.path() + "drive_c";
  SilentDisplay silent(false);
  ASSERT_FALSE(silent.display().empty()) << "no socket for a silent display";
  Service service({}, root, {"DISPLAY=" + silent.display()});
  service.readFor(std::chrono::seconds(1));
  ASSERT_TRUE(service.running());

  service.signal(SIGTERM);
  // Well inside the display's 10 seconds.
  EXPECT_EQ(service.wait(std::chrono::seconds(6)), 0) << "ended by signal " << service.endedBy();
  EXPECT_TRUE(service.streamsEnded());
  std::vector<int> left = processesWith(root);
  for (int i = 0; i < 50 && !left.empty(); ++i) {
    platform::files::sleepMs(100);
    left = processesWith(root);
  }
  EXPECT_TRUE(left.empty()) << ::testing::PrintToString(left);
}

// After a first stop signal, which lets a send in flight finish, a second
// one of either kind ends the program at once.
class SecondStopSignal : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(SecondStopSignal, EndsTheProgramDuringASlowSend) {
  const auto [first, second] = GetParam();
  hosttest::ServiceSite site(today());
  standin::Server platform;
  platform.setDelay(std::chrono::seconds(20));
  platform.start();
  const std::string store = site.addStore("01", "001", platform.baseURL(), 1);
  site.addService("01", "001", store, 1, "Harbour Street");
  Service service({}, site.root());
  ASSERT_TRUE(service.waitUntil([&] { return !platform.requests().empty(); }, std::chrono::seconds(60)))
      << service.errors();

  service.signal(first);
  service.readFor(std::chrono::seconds(1));
  ASSERT_TRUE(service.running());
  service.signal(second);

  EXPECT_EQ(service.wait(std::chrono::seconds(5)), -1);
  EXPECT_EQ(service.endedBy(), second);
  EXPECT_EQ(site.statuses(store), std::vector<std::string>{"0"});
  platform.stop();
}

INSTANTIATE_TEST_SUITE_P(Kinds, SecondStopSignal,
                         ::testing::Values(std::pair{SIGTERM, SIGINT}, std::pair{SIGINT, SIGTERM},
                                           std::pair{SIGTERM, SIGTERM}),
                         [](const ::testing::TestParamInfo<std::pair<int, int>>& param) {
                           const auto name = [](int s) { return s == SIGINT ? "Sigint" : "Sigterm"; };
                           return std::string(name(param.param.first)) + "Then" + name(param.param.second);
                         });

TEST(Program, EndsWithItsReportWhenTheMachineIsNotSetUp) {
  testsupport::TempDir empty;
  Service service({}, empty.path() + "drive_c");
  const int status = service.wait();
  EXPECT_EQ(status, 1);
  EXPECT_NE(service.errors().find("000-001"), std::string::npos) << service.errors();
  EXPECT_TRUE(service.lines().empty()) << ::testing::PrintToString(service.lines());
}

// The toolkit's two notes at every start (no size hints offscreen, no
// XDG_RUNTIME_DIR) stay out of standard error; its other warnings do not.
TEST(Program, StartsWithoutTheToolkitsHarmlessNotes) {
  testsupport::TempDir folder;
  const std::string notAFolder = folder.path() + "runtime";
  std::ofstream(notAFolder) << "not a folder\n";

  Service quiet({}, folder.path() + "drive_c");
  Service warned({}, folder.path() + "drive_c", {"QT_QPA_PLATFORM=offscreen", "XDG_RUNTIME_DIR=" + notAFolder});
  for (Service* service : {&quiet, &warned}) {
    EXPECT_EQ(service->wait(), 1);
    const std::string& errors = service->errors();
    EXPECT_NE(errors.find("000-001"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("propagateSizeHints"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("XDG_RUNTIME_DIR not set"), std::string::npos) << errors;
  }
  EXPECT_NE(warned.errors().find("'" + notAFolder + "'"), std::string::npos) << warned.errors();
}

}  // namespace
