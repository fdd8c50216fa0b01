// Loads by key: timing and awaiting, scenes (single mode, survivors, priority, deferred
// activation), unions with a per-item callback, and what release and unloading give back.
#include <gtest/gtest.h>

#include "engine/assets/AssetTypes.h"
#include "engine/assets/ContentAddressing.h"
#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "tests/engine_assets/ContentFixture.h"

using namespace engine;

namespace {

// Each test starts with the content installed but nothing loaded, so its first load also brings
// the settings and the catalog in.
class ContentLoadTest : public testing_support::ContentTest {
 protected:
  ContentLoadTest() { InstallPackagedContent(); }
};

TEST_F(ContentLoadTest, ALoadCompletesInALaterFrameAndCanBeAwaited) {
  auto handle = ContentAddressing::LoadAssetAsync<TextAsset>("notes");
  int completions = 0;
  handle.Completed() += [&](AsyncOperation&) { ++completions; };
  std::string awaited;
  // The lambda captures nothing: its closure object dies at the end of this statement while the
  // coroutine is still suspended, and captures would die with it. The handle is a by-value
  // parameter and so lives in the coroutine frame; `out` is a reference, so `awaited` must outlive
  // the task.
  auto waiter = [](ContentHandle<std::shared_ptr<TextAsset>> h, std::string& out) -> Task<> {
    auto asset = co_await h.AsTask();
    if (!asset) {
      // ASSERT contains a plain `return`, which a coroutine does not allow, so the failure is
      // added by hand before `co_return`.
      ADD_FAILURE() << "the load delivered no asset";
      co_return;
    }
    out = asset->Text();
  }(handle, awaited);
  EXPECT_FALSE(handle.IsDone());
  EXPECT_EQ(completions, 0);
  // One frame covers the start-up, the bundle, the asset and the resumption of the waiter.
  Frame();
  EXPECT_TRUE(handle.IsDone());
  EXPECT_EQ(completions, 1);
  EXPECT_TRUE(waiter.IsCompletedSuccessfully());
  EXPECT_EQ(awaited, "packaged");
  // A handler added afterwards runs at once, as on any finished engine operation.
  handle.Completed() += [&](AsyncOperation&) { ++completions; };
  // 1 from the load plus 1 from the late handler; the first handler does not run again.
  EXPECT_EQ(completions, 2);
}

TEST_F(ContentLoadTest, LoadsFailWithAReasonForUnknownKeysAndWrongTypes) {
  // The key exists, but only as a scene. Asset and scene lookups are separate, so this fails like
  // an unknown key, and the scene load of "notes" below fails the same way in the other direction.
  auto scene = ContentAddressing::LoadAssetAsync<Object>("scene_bootstrap");
  auto wrongType = ContentAddressing::LoadAssetAsync<MeshAsset>("notes");
  auto unknown = ContentAddressing::LoadAssetAsync<Object>("nothing");
  auto sceneOfAsset = ContentAddressing::LoadSceneAsync("notes");
  Frame();
  EXPECT_NE(scene.Error().find("no asset location for the key 'scene_bootstrap'"),
            std::string::npos);
  EXPECT_NE(wrongType.Error().find("is a TextAsset, not of the type asked for"), std::string::npos)
      << wrongType.Error();
  EXPECT_NE(unknown.Error().find("'nothing'"), std::string::npos);
  EXPECT_NE(sceneOfAsset.Error().find("no scene location for the key 'notes'"), std::string::npos);
  for (OperationStatus s :
       {scene.Status(), wrongType.Status(), unknown.Status(), sceneOfAsset.Status()})
    EXPECT_EQ(s, OperationStatus::Failed);
  // The asset was found but has the wrong type, and the handle delivers null instead of the
  // mismatched object.
  EXPECT_FALSE(wrongType.Result());
}

TEST_F(ContentLoadTest, ASingleModeSceneLoadReplacesTheLoadedScenesButNotTheSurvivors) {
  GameObject* old = GameObject::Create("OldRoot");
  GameObject* keeper = GameObject::Create("Keeper");
  Eng().Scenes().DontDestroyOnLoad(*keeper);
  // The raw pointer to the old root dangles once its scene is replaced; a Ref can still be tested
  // then and turns false.
  Ref<GameObject> oldRef(old), keeperRef(keeper);

  auto handle =
      ContentAddressing::LoadSceneAsync("scene_bootstrap", LoadSceneMode::Single, true, 100);
  EXPECT_EQ(handle.Operation().Priority(), 100);
  ASSERT_TRUE(RunUntilDone(handle, 1));
  ASSERT_EQ(handle.Status(), OperationStatus::Succeeded) << handle.Error();
  const SceneInstance& instance = handle.Result();
  EXPECT_EQ(instance.Name(), "scene_bootstrap");
  ASSERT_TRUE(instance.IsActivated());
  ASSERT_TRUE(instance.GetScene());
  EXPECT_EQ(&Eng().Scenes().ActiveScene(), instance.GetScene());
  EXPECT_FALSE(oldRef);
  EXPECT_TRUE(keeperRef);
  EXPECT_TRUE(GameObject::Find("GameRoot/Child"));
  // The keeper lives on without adding a scene to this count.
  ASSERT_EQ(Eng().Scenes().LoadedScenes().size(), 1u);

  // Additive keeps it; a later single load replaces both.
  auto side = ContentAddressing::LoadSceneAsync("scene_side", LoadSceneMode::Additive);
  ASSERT_TRUE(side.WaitForCompletion());
  EXPECT_EQ(Eng().Scenes().LoadedScenes().size(), 2u);
  // With no mode given the load is a single one, so it replaces both scenes, including the earlier
  // instance of the same key.
  auto again = ContentAddressing::LoadSceneAsync("scene_bootstrap");
  ASSERT_TRUE(again.WaitForCompletion());
  EXPECT_EQ(Eng().Scenes().LoadedScenes().size(), 1u);
  EXPECT_FALSE(GameObject::Find("SideRoot"));
  // `instance` refers into the result of `handle`, which is still unreleased, so reading it is
  // valid even though its scene no longer exists.
  EXPECT_FALSE(instance.GetScene());  // that scene is gone
  EXPECT_TRUE(keeperRef);
}

TEST_F(ContentLoadTest, QueuedLoadsStartByPriorityAndDeferredScenesWaitForActivation) {
  std::vector<std::string> order;
  // Requested first but with priority 1 against 50, so request order alone would give the opposite
  // of the order checked below.
  auto low = ContentAddressing::LoadSceneAsync("scene_side", LoadSceneMode::Additive, true, 1);
  auto high =
      ContentAddressing::LoadSceneAsync("scene_bootstrap", LoadSceneMode::Additive, false, 50);
  low.Completed() += [&](AsyncOperation&) { order.push_back("low"); };
  high.Completed() += [&](AsyncOperation&) { order.push_back("high"); };
  Frame();
  EXPECT_EQ(order, (std::vector<std::string>{"high", "low"}));
  // With activation deferred, success means the scene is ready, not that its objects exist; they
  // appear only with Activate().
  ASSERT_EQ(high.Status(), OperationStatus::Succeeded) << high.Error();
  EXPECT_FALSE(high.Result().IsActivated());
  EXPECT_FALSE(GameObject::Find("GameRoot"));
  Scene* scene = high.Result().Activate();
  ASSERT_TRUE(scene);
  EXPECT_EQ(scene->Name(), "scene_bootstrap");
  EXPECT_TRUE(GameObject::Find("GameRoot"));
  // A second call returns the same scene and does not build another.
  EXPECT_EQ(high.Result().Activate(), scene);  // once
}

TEST_F(ContentLoadTest, AUnionLoadDeliversEachAssetOnceInKeyOrderThroughTheCallback) {
  std::vector<std::string> arrived;
  // Keys are expanded in the order given: "shader_toon" gives the toon shader, "shaders" adds only
  // the lit one because toon is already listed, and "notes" comes last. Shaders report the name
  // from their own data, not the asset name in the bundle.
  auto handle = ContentAddressing::LoadAssetsAsync<Object>(
      {"shader_toon", "shaders", "notes"},
      [&](const std::shared_ptr<Object>& asset) { arrived.push_back(asset->Name()); });
  ASSERT_TRUE(handle.WaitForCompletion());
  ASSERT_EQ(handle.Status(), OperationStatus::Succeeded) << handle.Error();
  // "shaders" names both shaders; the toon shader is delivered once.
  EXPECT_EQ(arrived,
            (std::vector<std::string>{"Custom/Character/ToonV2", "Custom/Scene/Lit", "notes"}));
  ASSERT_EQ(handle.Result().size(), 3u);
  EXPECT_EQ(handle.Result()[0]->Name(), "Custom/Character/ToonV2");

  // Emptied so that the check after the failing load sees only what that load delivered.
  arrived.clear();
  auto typed = ContentAddressing::LoadAssetsAsync<ShaderAsset>({"shaders"}, nullptr);
  ASSERT_TRUE(typed.WaitForCompletion());
  EXPECT_EQ(typed.Result().size(), 2u);

  // "notes" is valid and comes first, yet one unknown key fails the whole union before the
  // callback runs.
  auto missing = ContentAddressing::LoadAssetsAsync<Object>(
      {"notes", "absent"}, [&](const std::shared_ptr<Object>& a) { arrived.push_back(a->Name()); });
  ASSERT_TRUE(missing.WaitForCompletion());
  EXPECT_EQ(missing.Status(), OperationStatus::Failed);
  EXPECT_NE(missing.Error().find("'absent'"), std::string::npos);
  EXPECT_TRUE(arrived.empty());  // keys are resolved before anything loads

  // An exception from the callback does not escape the wait; it fails the load, with its type and
  // message in the error.
  auto throwing = ContentAddressing::LoadAssetsAsync<Object>(
      {"shaders"}, [](const std::shared_ptr<Object>&) { throw InvalidOperationException("boom"); });
  ASSERT_TRUE(throwing.WaitForCompletion());
  EXPECT_EQ(throwing.Status(), OperationStatus::Failed);
  EXPECT_NE(throwing.Error().find("InvalidOperationException: boom"), std::string::npos);
}

TEST_F(ContentLoadTest, ReleasingTheLastLoadOfABundleUnloadsItAndItsAssets) {
  auto collection =
      ContentAddressing::LoadAssetAsync<MaterialCollectionAsset>("material_collection");
  auto notes = ContentAddressing::LoadAssetAsync<TextAsset>("notes");
  auto shaders = ContentAddressing::LoadAssetsAsync<ShaderAsset>({"shaders"}, nullptr);
  Frame();
  ASSERT_TRUE(collection.IsDone() && notes.IsDone() && shaders.IsDone());
  // Three loads but two bundles: the collection and the notes share the warmup bundle. The union
  // counts as one held operation although it delivers two shaders.
  EXPECT_EQ(ContentAddressing::OpenBundleCount(), 2u);
  EXPECT_EQ(ContentAddressing::HeldOperationCount(), 3u);
  ASSERT_TRUE(collection.Result());
  ASSERT_FALSE(collection.Result()->Materials().empty());
  // This shared pointer keeps the C++ object in memory but not the asset alive: IsAlive() turns
  // false when the bundle is unloaded, whoever still points to it.
  std::shared_ptr<Object> material = collection.Result()->Materials()[0];
  ASSERT_TRUE(material);

  EXPECT_TRUE(ContentAddressing::Release(collection));
  EXPECT_FALSE(ContentAddressing::Release(collection));  // once
  EXPECT_FALSE(collection.IsValid());
  EXPECT_FALSE(collection.Result());                    // the result goes with the release
  EXPECT_EQ(ContentAddressing::OpenBundleCount(), 2u);  // "notes" still holds the bundle
  EXPECT_TRUE(material->IsAlive());

  ContentAddressing::Release(notes);
  EXPECT_EQ(ContentAddressing::OpenBundleCount(), 1u);
  EXPECT_FALSE(material->IsAlive());  // unloaded with its bundle
  ASSERT_FALSE(shaders.Result().empty());
  // Unloading the warmup bundle leaves the assets of the shaders bundle alone.
  EXPECT_TRUE(shaders.Result()[0]->IsAlive());
  EXPECT_EQ(ContentAddressing::HeldOperationCount(), 1u);

  // A load released before it finishes lets go of everything once it does.
  auto early = ContentAddressing::LoadAssetAsync<TextAsset>("notes");
  EXPECT_TRUE(ContentAddressing::Release(early));
  Frame();
  // Releasing early does not cancel the load. It still runs to its end, but delivers no result,
  // and both counts return to the 1 held by the shaders.
  EXPECT_TRUE(early.IsDone());
  EXPECT_FALSE(early.Result());
  EXPECT_EQ(ContentAddressing::OpenBundleCount(), 1u);
  EXPECT_EQ(ContentAddressing::HeldOperationCount(), 1u);
}

TEST_F(ContentLoadTest, UnreleasedLoadsKeepTheirAssetsThroughUnloadingOfUnusedAssets) {
  {
    // Nobody keeps this handle, but the load is never released: the shaders stay loaded.
    auto kept = ContentAddressing::LoadAssetsAsync<ShaderAsset>({"shaders"}, nullptr);
    auto collection =
        ContentAddressing::LoadAssetAsync<MaterialCollectionAsset>("material_collection");
    Frame();
    // The frame before has finished both loads, so this release closes the warmup bundle at once.
    ContentAddressing::Release(collection);
  }
  auto bundles = AssetBundle::GetAllLoadedAssetBundles();
  ASSERT_EQ(bundles.size(), 1u);  // the warm-up bundle went with its only load
  auto unload = Resources::UnloadUnusedAssets();
  Frame();
  ASSERT_TRUE(unload->IsDone());
  // Nothing is unloaded although no variable refers to the shaders any more: the unreleased load
  // counts as their use, not the handle that went out of scope.
  EXPECT_EQ(unload->UnloadedCount(), 0u);
  EXPECT_EQ(bundles[0]->LoadedAssetCount(), 2u);
}

}  // namespace
