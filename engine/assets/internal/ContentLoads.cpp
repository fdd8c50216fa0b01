// Loading assets and scenes at their locations: holds on the bundles, then the asset itself.
#include "engine/assets/internal/ContentLoads.h"

#include <algorithm>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/internal/ContentState.h"
#include "engine/core/Exceptions.h"

namespace engine::internal {

namespace {

bool IsSceneLocation(const ResourceLocation& location) { return location.assetType == "Scene"; }

// Takes holds on every bundle of the list at once; `done` gets them in list order with the first
// error, once all have answered.
void AcquireAll(const std::vector<std::shared_ptr<const ResourceLocation>>& bundles,
                std::function<void(std::vector<BundleLease>, std::string)> done) {
  struct Job {
    std::vector<BundleLease> leases;
    std::string error;
    size_t remaining = 0;
    std::function<void(std::vector<BundleLease>, std::string)> done;
  };
  auto job = std::make_shared<Job>();
  job->leases.resize(bundles.size());
  job->remaining = bundles.size();
  job->done = std::move(done);
  if (bundles.empty()) return job->done({}, "the location names no bundle");
  for (size_t i = 0; i < bundles.size(); ++i)
    ContentState::Get().AcquireBundle(*bundles[i],
                                      [job, i](BundleLease lease, const std::string& error) {
                                        if (!error.empty() && job->error.empty())
                                          job->error = error;
                                        job->leases[i] = std::move(lease);
                                        if (--job->remaining == 0)
                                          job->done(std::move(job->leases), std::move(job->error));
                                      });
}

// Walks the locations; a location whose bundles are ready at once continues in the same loop
// rather than one call deeper, so a long list of local assets does not deepen the stack.
struct LocationsJob : std::enable_shared_from_this<LocationsJob> {
  std::vector<std::shared_ptr<const ResourceLocation>> locations;
  AssetCheck check = nullptr;
  EachAsset each;
  std::function<void(LoadedAssets)> done;
  LoadedAssets out;
  size_t next = 0;
  bool walking = false;
  bool ready = false;

  void Walk() {
    walking = true;
    while (next < locations.size()) {
      ready = false;
      auto self = shared_from_this();
      AcquireAll(locations[next]->dependencies,
                 [self](std::vector<BundleLease> leases, std::string error) {
                   self->Arrived(std::move(leases), std::move(error));
                 });
      if (!ready) {  // a download: Arrived walks on later
        walking = false;
        return;
      }
      if (!out.error.empty()) return Finish();
    }
    walking = false;
    Finish();
  }

  void Arrived(std::vector<BundleLease> leases, std::string error) {
    const ResourceLocation& location = *locations[next];
    std::shared_ptr<AssetBundle> bundle = leases.empty() ? nullptr : leases.front().Bundle();
    for (auto& lease : leases) out.leases.push_back(std::move(lease));
    if (error.empty()) error = LoadOne(location, bundle);
    out.error = std::move(error);
    ++next;
    if (walking) {
      ready = true;
      return;
    }
    if (!out.error.empty()) return Finish();
    Walk();
  }

  std::string LoadOne(const ResourceLocation& location,
                      const std::shared_ptr<AssetBundle>& bundle) {
    try {
      std::string id = ContentState::Get().Transform(location);
      auto asset = bundle->LoadAsset(id);
      if (!asset)
        return "the bundle '" + bundle->Path() + "' has no asset '" + id + "' (key '" +
               location.primaryKey + "')";
      if (check && !check(asset.get()))
        return "the asset '" + id + "' (key '" + location.primaryKey + "') is a " +
               location.assetType + ", not of the type asked for";
      out.assets.push_back(asset);
      if (each) each(asset);
      return {};
    } catch (const std::exception& e) {
      return "loading '" + location.primaryKey + "' failed: " + FullText(e);
    }
  }

  void Finish() {
    walking = false;
    auto callback = std::move(done);
    done = nullptr;
    if (callback) callback(std::move(out));
  }
};

}  // namespace

std::vector<std::shared_ptr<const ResourceLocation>> LocationsOf(
    const std::vector<std::string>& keys, bool scenes, std::string& error) {
  std::vector<std::shared_ptr<const ResourceLocation>> out;
  ContentState& state = ContentState::Get();
  for (const std::string& key : keys) {
    bool found = false;
    for (auto& location : state.Locate(key)) {
      if (IsSceneLocation(*location) != scenes) continue;
      found = true;
      if (std::find(out.begin(), out.end(), location) == out.end()) out.push_back(location);
    }
    if (!found) {
      error =
          std::string("no ") + (scenes ? "scene" : "asset") + " location for the key '" + key + "'";
      if (!state.InitError().empty())
        error += " (the content system did not start: " + state.InitError() + ")";
      return {};
    }
  }
  return out;
}

void LoadLocations(std::vector<std::shared_ptr<const ResourceLocation>> locations, AssetCheck check,
                   EachAsset each, std::function<void(LoadedAssets)> done) {
  auto job = std::make_shared<LocationsJob>();
  job->locations = std::move(locations);
  job->check = check;
  job->each = std::move(each);
  job->done = std::move(done);
  job->Walk();
}

}  // namespace engine::internal
