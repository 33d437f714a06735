// zr5-serve: serves the files below a folder over HTTP on 127.0.0.1 until SIGINT or SIGTERM.
//
//   zr5-serve FOLDER [--port N]
//
// GET and HEAD of a file's path below FOLDER, byte ranges included; nothing outside FOLDER is reachable.
// The default port, 18530, is the one the sample package's configuration names for its server list; port 0
// takes a free one. The port is printed once the server listens.

#include <httplib.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>

namespace {

constexpr int kDefaultPort = 18530;

int Usage(const char* message) {
  std::fprintf(stderr, "zr5-serve: %s\nusage: zr5-serve FOLDER [--port N]\n", message);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string folder;
  int port = kDefaultPort;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--port") {
      char* end = nullptr;
      const long value = i + 1 < argc ? std::strtol(argv[++i], &end, 10) : -1;
      if (!end || *end != '\0' || value < 0 || value > 65535)
        return Usage("--port needs a number from 0 (any free port) to 65535");
      port = static_cast<int>(value);
    } else if (arg == "--help" || arg == "-h") {
      Usage("serves a folder on 127.0.0.1");
      return 0;
    } else if (folder.empty() && !arg.starts_with("-")) {
      folder = std::string(arg);
    } else {
      return Usage("unknown argument");
    }
  }
  std::error_code ec;
  if (folder.empty() || !std::filesystem::is_directory(folder, ec)) return Usage("FOLDER must be a folder");

  // The signals are taken by sigwait below, never by a handler, so the server stops from this thread.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  httplib::Server server;
  if (!server.set_mount_point("/", folder)) return Usage("FOLDER cannot be served");
  const int bound =
      port == 0 ? server.bind_to_any_port("127.0.0.1") : (server.bind_to_port("127.0.0.1", port) ? port : -1);
  if (bound <= 0) {
    std::fprintf(stderr, "zr5-serve: cannot listen on 127.0.0.1:%d (is the port in use?)\n", port);
    return 1;
  }
  port = bound;
  std::printf("zr5-serve: serving %s on http://127.0.0.1:%d/\n", folder.c_str(), port);
  std::fflush(stdout);
  std::thread listener([&] { server.listen_after_bind(); });
  int received = 0;
  sigwait(&signals, &received);
  server.stop();
  listener.join();
  return 0;
}
