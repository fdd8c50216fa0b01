// gameclient: the client core's command-line program (see --help of each sub-command).
#include <cstdio>
#include <cstdlib>

#include "apps/gameclient/Commands.h"

namespace gameclient {

namespace {

struct CommandExit {
  int code;
  std::string message;
};

}  // namespace

void ExitWith(int code, const std::string& message) { throw CommandExit{code, message}; }

}  // namespace gameclient

int main(int argc, char** argv) {
  CLI::App app{"gameclient: boot the client core, build packages and content, serve, render"};
  app.require_subcommand(1);
  gameclient::AddBootCommand(app);
  gameclient::AddMakePackageCommand(app);
  gameclient::AddRenderDemoCommand(app);
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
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
