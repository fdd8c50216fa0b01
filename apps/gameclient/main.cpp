// gameclient: the client core's command-line program (see --help of each sub-command).
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "apps/gameclient/Commands.h"
#include "engine/core/TimeZone.h"

namespace gameclient {

namespace {

struct CommandExit {
  int code;
  std::string message;
};

// CLI11 reports a first word that names no sub-command only as a missing sub-command. The usage
// error for it names the word and the sub-commands there are; none when a sub-command was parsed
// or nothing but options was left over.
std::optional<CLI::RequiredError> UnknownSubcommandError(const CLI::App& app) {
  if (!app.get_subcommands().empty()) return std::nullopt;
  const std::vector<std::string> rest = app.remaining();
  if (rest.empty() || rest.front().starts_with('-')) return std::nullopt;
  std::string known;
  for (const CLI::App* sub : app.get_subcommands([](const CLI::App*) { return true; }))
    known += (known.empty() ? "" : ", ") + sub->get_name();
  return CLI::RequiredError("'" + rest.front() + "' is not a subcommand; one of " + known);
}

}  // namespace

void ExitWith(int code, const std::string& message) { throw CommandExit{code, message}; }

}  // namespace gameclient

int main(int argc, char** argv) {
  engine::PinTimeZone();
  CLI::App app{"gameclient: boot the client core, build packages and content, serve, render"};
  app.require_subcommand(1);
  gameclient::AddBootCommand(app);
  gameclient::AddDemoCommand(app);
  gameclient::AddMakePackageCommand(app);
  gameclient::AddMakeContentCommand(app);
  gameclient::AddServeCommand(app);
  gameclient::AddRenderDemoCommand(app);
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::RequiredError& e) {
    std::optional<CLI::RequiredError> unknown = gameclient::UnknownSubcommandError(app);
    app.exit(unknown ? *unknown : e);
    return gameclient::kExitUsage;
  } catch (const CLI::ParseError& e) {
    app.exit(e);
    return gameclient::kExitUsage;
  } catch (const gameclient::CommandExit& e) {
    if (!e.message.empty()) std::fprintf(stderr, "gameclient: %s\n", e.message.c_str());
    return e.code;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "gameclient: %s\n", e.what());
    return gameclient::kExitFailure;
  }
  return gameclient::kExitOk;
}
