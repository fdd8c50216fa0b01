/*
 * Registers the serve sub-command and runs it: the parsed options become server options, the
 * server starts, and the calling thread sleeps until a stop signal arrives. Bad configuration text
 * and a failed start both leave through ExitWith, which throws, so nothing after such a call runs.
 */
#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <memory>
#include <mutex>

#include "apps/gameclient/Commands.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Json.h"
#include "tools/ContentServer.h"

namespace gameclient {

namespace {

struct ServeOptions {
  std::string cdn;
  int port = 0;
  std::string secret;
  // -1 means the option was not given. The parser accepts only 0 and up, so version 0 still turns
  // the version service on.
  int version = -1;
  int intranet = -1;
  std::vector<std::string> allowIds;
  std::string config = "{}";
};

// SIGINT and SIGTERM are blocked in every thread (the server's threads inherit the mask) and
// taken by the main thread, which then stops the server cleanly.
sigset_t StopSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  return set;
}

void Serve(const ServeOptions& o) {
  tools::ContentServerOptions options;
  options.cdnFolder = o.cdn;
  options.port = o.port;
  if (o.version >= 0) {
    tools::VersionServiceOptions service;
    service.secret = o.secret;
    service.version = o.version;
    // With --version 12 alone, intranet is still -1 and becomes 12; an explicit --intranet 0 stays
    // 0.
    service.intranet = o.intranet >= 0 ? o.intranet : o.version;
    service.allowIds.insert(o.allowIds.begin(), o.allowIds.end());
    // The catch takes JSON errors only. The usage error thrown inside the block is another type
    // and passes through with its own message.
    try {
      // Empty text is the answer without switches; anything else is a JSON object.
      if (!o.config.empty() && !engine::ParseJson(o.config).is_object())
        ExitWith(kExitUsage, "--config: the configuration must be a JSON object");
    } catch (const engine::JsonException& e) {
      ExitWith(kExitUsage, std::string("--config: ") + e.what());
    }
    service.config = o.config;
    options.versionService = std::move(service);
  }

  sigset_t signals = StopSignals();
  // Must come before the server creates threads: one started with the signals unblocked could
  // receive them, and their default action would end the process without Stop().
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  tools::ContentServer server(std::move(options));
  std::mutex out;
  // The lock keeps lines from different requests whole, and the flush shows each one at once even
  // when standard output is a pipe.
  server.OnRequest = [&out](const std::string& line) {
    std::lock_guard lock(out);
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
  };
  try {
    server.Start();
  } catch (const engine::IOException& e) {
    ExitWith(kExitFailure, e.what());
  }
  {
    // The server is already running here, so a request may be printing; holding the lock over the
    // whole block keeps the start-up lines together.
    std::lock_guard lock(out);
    std::printf("listening on %s\n", server.Url().c_str());
    std::printf("content root %s%s\n", server.Url().c_str(), tools::ContentServer::kContentRoot);
    if (o.version >= 0)
      std::printf("version service %s%s\n", server.Url().c_str(),
                  tools::ContentServer::kVersionPath);
    std::fflush(stdout);
  }
  int signal = 0;
  // A stop signal sent during start-up stays pending because it is blocked, and is taken here at
  // once.
  sigwait(&signals, &signal);
  server.Stop();
  std::printf("stopped (%s)\n", signal == SIGINT ? "SIGINT" : "SIGTERM");
  std::fflush(stdout);
}

}  // namespace

void AddServeCommand(CLI::App& app) {
  CLI::App* cmd = app.add_subcommand(
      "serve", "Serve a content server folder and the version service on 127.0.0.1");
  // The parser keeps references to these fields after this function returns; the callback's copy
  // of the pointer keeps them alive.
  auto o = std::make_shared<ServeOptions>();
  cmd->add_option("--cdn", o->cdn, "Content server folder (as make-content writes it)")
      ->required()
      ->check(CLI::ExistingDirectory);
  cmd->add_option("--port", o->port, "Port on 127.0.0.1; 0 picks a free one")
      ->required()
      ->check(CLI::Range(0, 65535));
  CLI::Option* version =
      cmd->add_option("--version", o->version,
                      "Offer the version service at /version, announcing content version V")
          ->check(CLI::Range(0, 2147483647));
  cmd->add_option("--secret", o->secret, "The request-signing secret of the package")
      ->needs(version);
  cmd->add_option("--intranet", o->intranet,
                  "The content version for the devices of --allow-ids (default: --version)")
      ->check(CLI::Range(0, 2147483647))
      ->needs(version);
  cmd->add_option("--allow-ids", o->allowIds,
                  "Device ids allowed the intranet version, comma-separated")
      ->delimiter(',')
      ->needs(version);
  cmd->add_option("--config", o->config,
                  "The configuration text of the answer: a JSON object, or empty (default {})")
      ->needs(version);
  cmd->footer(
      "Serves GET /cdn/Android/V_NAME for the six top-level files of a version and "
      "/cdn/Android/bundles/NAME.bundle; with --version also GET /version?app_id=P&device=D&"
      "token=T (T = MD5 of secret + P + D), answering \"patch_link\" http://127.0.0.1:PORT/cdn. "
      "Prints \"listening on http://127.0.0.1:PORT\", then one line per request; SIGINT or "
      "SIGTERM stops it.");
  // Runs while the command line is being parsed, so what Serve throws comes out of app.parse() in
  // main.
  cmd->callback([o] { Serve(*o); });
}

}  // namespace gameclient
