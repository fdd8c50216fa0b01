#include <memory>

#include "apps/gameclient/Commands.h"

namespace gameclient {

namespace {
struct RenderDemoOptions {
  std::string out;
};
}  // namespace

void AddRenderDemoCommand(CLI::App& app) {
  CLI::App* cmd = app.add_subcommand("render-demo", "Render the sample scene to PNG files");
  // Options live as long as the command's callback, which the application owns.
  auto options = std::make_shared<RenderDemoOptions>();
  cmd->add_option("--out", options->out, "Output folder")->required();
  cmd->callback([options] { ExitWith(kExitFailure, "render-demo is not built yet"); });
}

}  // namespace gameclient
