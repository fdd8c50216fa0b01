// Resolution: the transform sees every id with its kind, one transform at a time; catalogs from
// local files; a start without settings; bundles fetched through the downloader seam.
#include <gtest/gtest.h>

#include "engine/assets/AssetTypes.h"
#include "engine/assets/ContentAddressing.h"
#include "tests/engine_assets/ContentFixture.h"

using namespace engine;

namespace {

// Serves URLs from files; answers at once, or when Deliver() is called.
class FakeDownloader : public ContentDownloader {
 public:
  // Every request is recorded, even one that will fail. The closure copies the URL, the
  // destination and the callback, because in deferred mode it runs after this call has returned.
  // The file is looked up when the answer runs, not when the request is made, and a URL absent
  // from `files` answers with a 404 error.
  void Download(const std::string& url, const std::string& destination, Done done) override {
    requests.push_back(url);
    auto answer = [this, url, destination, done] {
      auto it = files.find(url);
      if (it == files.end()) return done({false, "HTTP 404"});
      File::Copy(it->second, destination, true);
      done({true, {}});
    };
    if (deferred)
      pending.push_back(answer);
    else
      answer();
  }
  // Takes the queue out before running it, so an answer that leads to another deferred Download
  // appends to an empty `pending` instead of growing the vector being looped over.
  void Deliver() {
    auto now = std::exchange(pending, {});
    for (auto& a : now) a();
  }

  // Maps a URL to the local file whose bytes are copied as its download.
  std::map<std::string, std::string> files;
  std::vector<std::string> requests;
  std::vector<std::function<void()>> pending;
  bool deferred = false;
};

class ContentAddressingTest : public testing_support::ContentTest {
 protected:
  // Loads the text under a key, waits for it and releases the handle. The text is copied first
  // because the result goes with the release. Releasing also closes the bundle when nothing else
  // holds it, so a later call opens it again and asks the transform again; several tests rely on
  // that. The checks are EXPECT because ASSERT cannot be used in a function that returns a value.
  std::string NotesOf(const std::string& key = "notes") {
    auto handle = ContentAddressing::LoadAssetAsync<TextAsset>(key);
    EXPECT_TRUE(handle.WaitForCompletion());
    EXPECT_EQ(handle.Status(), OperationStatus::Succeeded) << handle.Error();
    std::string text = handle.Result() ? handle.Result()->Text() : "";
    ContentAddressing::Release(handle);
    return text;
  }
};

TEST_F(ContentAddressingTest, TheTransformSeesEveryIdWithItsResourceTypeJustBeforeItLoads) {
  InstallPackagedContent();
  std::vector<std::pair<std::string, LocationResourceType>> seen;
  ContentAddressing::SetInternalIdTransform([&](const ResourceLocation& location) {
    seen.emplace_back(location.internalId, location.resourceType);
    return location.internalId;
  });
  auto handle = ContentAddressing::LoadAssetAsync<MaterialCollectionAsset>("material_collection");
  EXPECT_TRUE(seen.empty());  // nothing loads before the next frame
  ASSERT_TRUE(RunUntilDone(handle, 1));
  ASSERT_EQ(handle.Status(), OperationStatus::Succeeded) << handle.Error();
  // The order is the chain of a first load: settings, catalog, the bundle the entry depends on,
  // then the asset inside it. The shaders and scenes bundles are absent because
  // "material_collection" lists only the warmup bundle.
  EXPECT_EQ(seen, (std::vector<std::pair<std::string, LocationResourceType>>{
                      {PackagedUrl("settings.json"), LocationResourceType::RuntimeSettingsData},
                      {PackagedUrl("catalog.bundle"), LocationResourceType::CatalogData},
                      {PackagedUrl("bundles/warmup.bundle"), LocationResourceType::AssetBundle},
                      {"material_collection", LocationResourceType::Other},
                  }));
  ASSERT_TRUE(handle.Result());
  EXPECT_EQ(handle.Result()->Materials().size(), 2u);
}

TEST_F(ContentAddressingTest, TheTransformRedirectsSettingsCatalogAndBundlesToLocalCopies) {
  InstallPackagedContent();
  std::string installed = Dir("installed");
  // The installed catalog names its bundles by their packaged ids, as a real update does.
  WriteContent(installed, "installed");
  ContentAddressing::SetInternalIdTransform([&](const ResourceLocation& location) {
    // An asset id names an object inside a bundle rather than a file, so it passes through
    // unchanged.
    if (location.resourceType == LocationResourceType::Other) return location.internalId;
    std::string folder = location.resourceType == LocationResourceType::AssetBundle
                             ? installed + "/bundles"
                             : installed;
    // Only the file name of the packaged id is kept, so ".../bundles/warmup.bundle" becomes
    // "installed/bundles/warmup.bundle" under the work folder, while the settings and the catalog
    // map to "installed" itself.
    std::string local = folder + "/" + Path::GetFileName(location.internalId);
    return File::Exists(local) ? local : location.internalId;
  });
  EXPECT_EQ(NotesOf(), "installed");
  ASSERT_EQ(ContentAddressing::Catalogs().size(), 1u);
  EXPECT_EQ(ContentAddressing::Catalogs()[0]->Source(), installed + "/catalog.bundle");

  // Without the local bundle the packaged one is used; the transform decides per load.
  File::Delete(installed + "/bundles/warmup.bundle");
  // The first NotesOf released its load and so closed the bundle. Were it still open, this load
  // could be served from it and would not reach the transform.
  EXPECT_EQ(NotesOf(), "packaged");
}

TEST_F(ContentAddressingTest, OneTransformAtATimeAndTheLastOneInstalledWins) {
  InstallPackagedContent();
  int first = 0, second = 0;
  ContentAddressing::SetInternalIdTransform([&](const ResourceLocation& l) {
    ++first;
    return l.internalId;
  });
  ContentAddressing::SetInternalIdTransform([&](const ResourceLocation& l) {
    ++second;
    return l.internalId;
  });
  EXPECT_EQ(NotesOf(), "packaged");
  EXPECT_EQ(first, 0);
  // One call each for the settings, the catalog, the warmup bundle and the asset.
  EXPECT_EQ(second, 4);
  ContentAddressing::SetInternalIdTransform(nullptr);
  EXPECT_FALSE(ContentAddressing::HasInternalIdTransform());
  EXPECT_EQ(NotesOf(), "packaged");
  // Still 4: the load after the removal opened the bundle again without calling the old transform.
  EXPECT_EQ(second, 4);
}

TEST_F(ContentAddressingTest, ACatalogLoadedFromALocalFileAddsOrReplacesKeysAndCanBeWaitedFor) {
  InstallPackagedContent();
  std::string extra = Dir("extra");
  tools::BundleWriter().AddText("greeting", "hi").Write(extra + "/extra.bundle");
  // This name differs from the default one WriteContent uses, so the catalog is added beside the
  // packaged one instead of replacing it.
  tools::CatalogWriter("extra")
      .AddBundle("extra", extra + "/extra.bundle")
      .AddEntry({"greeting"}, "greeting", "TextAsset", {"extra"})
      .Write(extra + "/catalog.bundle");
  // The first call of the process: the start-up load runs inside the wait, then this one.
  auto added = ContentAddressing::LoadContentCatalogAsync(extra + "/catalog.bundle", true);
  ASSERT_TRUE(added.WaitForCompletion());
  EXPECT_EQ(added.Status(), OperationStatus::Succeeded) << added.Error();
  // The second argument `true` asks for the release on completion. The status stays readable
  // afterwards, which is why it can be checked above.
  EXPECT_FALSE(added.IsValid());  // released by itself
  EXPECT_EQ(ContentAddressing::Catalogs().size(), 2u);
  EXPECT_EQ(NotesOf("greeting"), "hi");
  EXPECT_EQ(NotesOf(), "packaged");

  // A newer main catalog replaces the packaged one: its keys, its bundles.
  std::string newer = Dir("newer");
  // The bundle root is passed explicitly because the default ids point into the package, and the
  // new catalog would then deliver the packaged text.
  WriteContent(newer, "newer", newer + "/bundles");
  auto replaced = ContentAddressing::LoadContentCatalogAsync(newer + "/catalog.bundle", true);
  ASSERT_TRUE(replaced.WaitForCompletion());
  ASSERT_EQ(ContentAddressing::Catalogs().size(), 2u);
  // The replacement takes the place of the packaged catalog at index 0, and the count stays at 2
  // with "extra" behind it.
  EXPECT_EQ(ContentAddressing::Catalogs()[0]->Source(), newer + "/catalog.bundle");
  EXPECT_EQ(NotesOf(), "newer");

  auto missing = ContentAddressing::LoadContentCatalogAsync(newer + "/absent.bundle");
  ASSERT_TRUE(missing.WaitForCompletion());
  EXPECT_EQ(missing.Status(), OperationStatus::Failed);
  EXPECT_NE(missing.Error().find("absent.bundle"), std::string::npos) << missing.Error();
}

TEST_F(ContentAddressingTest, AStartWithoutSettingsLeavesLoadsFailingWithTheReason) {
  m_Package.Install();  // no content in the package
  auto init = ContentAddressing::InitializeAsync();
  // Requested before the start-up has run, so this load has to carry the start-up failure in its
  // own error.
  auto handle = ContentAddressing::LoadAssetAsync("notes");
  Frame();
  ASSERT_TRUE(init.IsDone());
  EXPECT_EQ(init.Status(), OperationStatus::Failed);
  EXPECT_NE(init.Error().find("settings.json"), std::string::npos) << init.Error();
  ASSERT_TRUE(handle.IsDone());
  EXPECT_EQ(handle.Status(), OperationStatus::Failed);
  EXPECT_NE(handle.Error().find("no asset location for the key 'notes'"), std::string::npos);
  EXPECT_NE(handle.Error().find("did not start"), std::string::npos) << handle.Error();
  // Two operations failed, yet the log holds a single warning and no error.
  EXPECT_EQ(m_Log->Messages(LogLevel::Warning).size(), 1u);
  EXPECT_TRUE(m_Log->Messages(LogLevel::Error).empty());
}

TEST_F(ContentAddressingTest, RemoteBundlesAreDownloadedCheckedAndCachedOncePerUrlAndMd5) {
  InstallPackagedContent();
  auto downloader = std::make_shared<FakeDownloader>();
  downloader->deferred = true;
  // The URL is only a key into the fake's `files`; nothing connects to it.
  const std::string url = "http://127.0.0.1:1/cdn/Android/bundles/warmup.bundle";
  downloader->files[url] = m_Work / "packaged/bundles/warmup.bundle";
  ContentAddressing::SetDownloader(downloader);
  ContentAddressing::SetInternalIdTransform([&](const ResourceLocation& l) {
    return l.resourceType == LocationResourceType::AssetBundle &&
                   Path::GetFileName(l.internalId) == "warmup.bundle"
               ? url
               : l.internalId;
  });

  auto first = ContentAddressing::LoadAssetAsync<TextAsset>("notes");
  // Both keys live in the warmup bundle, so the two loads need the same file.
  auto second = ContentAddressing::LoadAssetAsync<TextAsset>("material_collection");
  Frame();
  EXPECT_FALSE(first.WaitForCompletion());  // a download cannot finish inside the call
  EXPECT_EQ(downloader->requests, std::vector<std::string>{url});  // one download for both
  // The answer runs inside this call and finishes both loads without another frame.
  downloader->Deliver();
  ASSERT_TRUE(first.IsDone() && second.IsDone());
  ASSERT_TRUE(first.Result());
  EXPECT_EQ(first.Result()->Text(), "packaged");
  EXPECT_EQ(ContentAddressing::OpenBundleCount(), 1u);
  ContentAddressing::Release(first);
  ContentAddressing::Release(second);
  // With the bundle closed, the next load has to open the file again, so an unchanged request
  // count shows that it came from the cache and not from an open bundle.
  EXPECT_EQ(ContentAddressing::OpenBundleCount(), 0u);

  // NotesOf waits inside the call, so after the cache is cleared the fake has to answer at once
  // for that wait to succeed.
  downloader->deferred = false;
  EXPECT_EQ(NotesOf(), "packaged");  // from the cache
  EXPECT_EQ(downloader->requests.size(), 1u);
  EXPECT_TRUE(ContentAddressing::ClearDownloadCache());
  EXPECT_EQ(NotesOf(), "packaged");
  EXPECT_EQ(downloader->requests.size(), 2u);
  EXPECT_TRUE(Directory::GetFiles(ContentAddressing::DownloadCacheFolder()).size() == 1u);
}

TEST_F(ContentAddressingTest, ARemoteBundleThatFailsOrArrivesDamagedFailsItsLoads) {
  InstallPackagedContent();
  auto downloader = std::make_shared<FakeDownloader>();
  const std::string good = "http://127.0.0.1:1/bundles/warmup.bundle";
  const std::string damaged = "http://127.0.0.1:1/damaged/warmup.bundle";
  // The catalog holds the MD5 of the warmup bundle, so the bytes of the shaders bundle arrive
  // complete but do not match it.
  downloader->files[damaged] = m_Work / "packaged/bundles/shaders.bundle";  // other bytes
  // The transform captures this by reference, so each case changes the URL without installing a
  // new transform.
  std::string target;
  ContentAddressing::SetInternalIdTransform([&](const ResourceLocation& l) {
    return l.resourceType == LocationResourceType::AssetBundle ? target : l.internalId;
  });
  // `good` has no entry in `files`, hence the 404. It fails for two different reasons in turn, so
  // an earlier failure is not simply repeated for the same URL.
  struct Case {
    std::string url;
    bool withDownloader;
    std::string reason;
  } cases[] = {
      {good, false, "no content downloader is installed"},
      {good, true, "HTTP 404"},
      {damaged, true, "arrived with MD5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    target = c.url;
    ContentAddressing::SetDownloader(c.withDownloader ? downloader : nullptr);
    auto handle = ContentAddressing::LoadAssetAsync("notes");
    ASSERT_TRUE(handle.WaitForCompletion());
    EXPECT_EQ(handle.Status(), OperationStatus::Failed);
    EXPECT_NE(handle.Error().find(c.reason), std::string::npos) << handle.Error();
    EXPECT_FALSE(handle.Result());
  }
  // The failed handles are never released here, and still no bundle is left open.
  EXPECT_EQ(ContentAddressing::OpenBundleCount(), 0u);
  // Nothing damaged stays in the cache.
  EXPECT_TRUE(Directory::GetFiles(ContentAddressing::DownloadCacheFolder()).empty());
}

}  // namespace
