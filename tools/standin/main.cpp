// platform-standin --port N [--status S] [--body-bytes B] [--delay MS]
// Answers every POST on 127.0.0.1:N with status S (200 by default) and prints
// each request's method and target, headers and body. --body-bytes makes every
// answer B bytes long; --delay keeps it silent for MS milliseconds first.
// Ends on SIGINT or SIGTERM.
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>

#include "tools/standin/StandinServer.h"

namespace {

int usage() {
  std::cerr << "usage: platform-standin --port N [--status S] [--body-bytes B] [--delay MS]\n";
  return 2;
}

bool readNumber(const char* text, int low, int high, int& out) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || value < low || value > high) return false;
  out = static_cast<int>(value);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int port = -1;
  int status = 200;
  int bodyBytes = 0;
  int delay = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--port" && i + 1 < argc) {
      if (!readNumber(argv[++i], 0, 65535, port)) return usage();
    } else if (arg == "--status" && i + 1 < argc) {
      if (!readNumber(argv[++i], 100, 999, status)) return usage();
    } else if (arg == "--body-bytes" && i + 1 < argc) {
      if (!readNumber(argv[++i], 0, 2000000000, bodyBytes)) return usage();
    } else if (arg == "--delay" && i + 1 < argc) {
      if (!readNumber(argv[++i], 0, 86400000, delay)) return usage();
    } else {
      return usage();
    }
  }
  if (port < 0) return usage();

  // The server threads inherit this mask, so only sigwait below sees the signals.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  standin::Server server;
  server.setStatus(status);
  server.setBodySize(static_cast<std::size_t>(bodyBytes));
  server.setDelay(std::chrono::milliseconds(delay));
  server.setEcho(&std::cout);
  try {
    port = server.start(port);
  } catch (const std::exception& e) {
    std::cerr << "platform-standin: " << e.what() << '\n';
    return 1;
  }
  std::cout << "platform-standin listening on " << server.baseURL() << ", answering " << status << std::endl;

  int received = 0;
  sigwait(&stopSignals, &received);
  server.stop();
  return 0;
}
