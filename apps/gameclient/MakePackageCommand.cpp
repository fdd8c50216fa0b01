#include <memory>

#include "apps/gameclient/Commands.h"
#include "tools/PackageBuilder.h"

namespace gameclient {

namespace {
struct MakePackageOptions {
  std::string source;
  std::string out;
  std::vector<std::string> sets;
  std::vector<std::string> resources;
};
}  // namespace

void AddMakePackageCommand(CLI::App& app) {
  CLI::App* cmd =
      app.add_subcommand("make-package", "Build an application package from a source folder");
  auto o = std::make_shared<MakePackageOptions>();
  cmd->add_option("--source", o->source, "Source folder (app.json, scenes/, assets/, resources/)")
      ->required();
  cmd->add_option("--out", o->out, "Package file to write")->required();
  cmd->add_option("--set", o->sets, "Override an asset-configuration key: Key=Value");
  cmd->add_option("--resource", o->resources, "Replace or add a packaged resource: NAME=FILE");
  cmd->callback([o] {
    tools::PackageBuildOptions build;
    build.sourceDir = o->source;
    build.outFile = o->out;
    try {
      for (auto& s : o->sets) build.sets.push_back(tools::SplitAssignment(s));
      for (auto& r : o->resources) build.resources.push_back(tools::SplitAssignment(r));
      tools::BuildPackage(build);
    } catch (const tools::UsageError& e) {
      ExitWith(kExitUsage, e.what());
    }
  });
}

}  // namespace gameclient
