#include <cstdio>
#include <memory>

#include "apps/gameclient/Commands.h"
#include "tools/ContentBuilder.h"
#include "tools/ContentSource.h"
#include "tools/UsageError.h"

namespace gameclient {

namespace {
struct MakeContentOptions {
  std::string source;
  int version = 0;
  std::string out;
};
}  // namespace

void AddMakeContentCommand(CLI::App& app) {
  CLI::App* cmd = app.add_subcommand(
      "make-content",
      "Build a content version from a source folder into the content server layout");
  auto o = std::make_shared<MakeContentOptions>();
  cmd->add_option("--source", o->source,
                  "Content source folder (content.json, bundles/, scripts/, managed/)")
      ->required();
  cmd->add_option("--version", o->version, "Content version id (decimal, 0 to 2147483647)")
      ->required()
      ->check(CLI::Range(0, 2147483647));
  cmd->add_option("--out", o->out, "Content server folder; the files go to OUT/Android/")
      ->required();
  cmd->footer(
      "Writes OUT/Android/V_versionconfig.json, V_catalog.bundle, V_settings.json, "
      "V_gamelogic.script.bundle, V_csharpdll.bundle, V_asset_language_manifest.json and "
      "bundles/NAME.bundle. The source format is described in tools/README.md.");
  cmd->callback([o] {
    try {
      tools::ContentSource source = tools::ContentSource::Read(o->source);
      tools::BuiltContent built =
          tools::BuildContent(source, tools::ContentLayout::Server(o->version), o->out);
      std::int64_t bytes = 0;
      for (const tools::BuiltFile& file : built.files) bytes += file.size;
      std::printf("content version %d: %zu bundles, %zu files, %lld bytes in %s/Android\n",
                  o->version, source.bundles.size(), built.files.size(),
                  static_cast<long long>(bytes), o->out.c_str());
    } catch (const tools::UsageError& e) {
      ExitWith(kExitUsage, e.what());
    }
  });
}

}  // namespace gameclient
