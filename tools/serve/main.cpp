// zr5-serve: serves the files below a folder over HTTP on 127.0.0.1, with a sample account API and game
// server (sample_servers.h), until SIGINT or SIGTERM.
//
//   zr5-serve FOLDER [--port N] [--game-port M]
//
// GET and HEAD of a file's path below FOLDER, byte ranges included; nothing outside FOLDER is reachable.
// "/api.php" and "/cdnApi.php" answer the account client. The default port, 18530, is the one the sample
// package's configuration names for its server list and account API; the game server listens on 18531 by
// default, the port the login's server list names. Port 0 takes a free one. Both ports are printed once
// the servers listen.

#include <httplib.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "tools/serve/sample_servers.h"

namespace {

constexpr int kDefaultPort = 18530;
constexpr int kDefaultGamePort = 18531;

int Usage(const char* message) {
  std::fprintf(stderr, "zr5-serve: %s\nusage: zr5-serve FOLDER [--port N] [--game-port M]\n", message);
  return 2;
}

// A port argument: 0 (any free port) to 65535, or -1.
int PortArgument(int& i, int argc, char** argv) {
  char* end = nullptr;
  const long value = i + 1 < argc ? std::strtol(argv[++i], &end, 10) : -1;
  if (!end || *end != '\0' || value < 0 || value > 65535) return -1;
  return static_cast<int>(value);
}

}  // namespace

int main(int argc, char** argv) {
  std::string folder;
  int port = kDefaultPort;
  int gamePort = kDefaultGamePort;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--port" || arg == "--game-port") {
      const int value = PortArgument(i, argc, argv);
      if (value < 0) return Usage("a port is a number from 0 (any free port) to 65535");
      (arg == "--port" ? port : gamePort) = value;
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

  std::unique_ptr<zr5::serve::GameServer> game;
  try {
    game = std::make_unique<zr5::serve::GameServer>(gamePort);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zr5-serve: cannot listen on 127.0.0.1:%d for the game server: %s\n", gamePort,
                 e.what());
    return 1;
  }

  httplib::Server server;
  zr5::serve::AddAccountApi(server, game->Port());
  if (!server.set_mount_point("/", folder)) return Usage("FOLDER cannot be served");
  const int bound =
      port == 0 ? server.bind_to_any_port("127.0.0.1") : (server.bind_to_port("127.0.0.1", port) ? port : -1);
  if (bound <= 0) {
    std::fprintf(stderr, "zr5-serve: cannot listen on 127.0.0.1:%d (is the port in use?)\n", port);
    return 1;
  }
  port = bound;
  std::printf("zr5-serve: serving %s on http://127.0.0.1:%d/, the game server on ws://127.0.0.1:%d/\n",
              folder.c_str(), port, game->Port());
  std::fflush(stdout);
  std::thread listener([&] { server.listen_after_bind(); });
  int received = 0;
  sigwait(&signals, &received);
  server.stop();
  listener.join();
  game->Stop();
  return 0;
}
