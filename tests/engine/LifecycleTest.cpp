/*
 * Pins down the order in which behaviours get their lifecycle calls across frames, activation,
 * reparenting, scene loads, destruction and changes of play mode. Recorder components add tagged
 * call names to the trace that the fixture publishes through the static Recorder::s_Trace, and the
 * tests advance with Frame() and compare the list. The comparison is exact, so an extra call fails
 * a test just as a missing one does. Clearing the trace between steps limits a comparison to what
 * happened since.
 */
#include <gtest/gtest.h>

#include "engine/async/FrameRoutines.h"
#include "engine/async/Task.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "tests/engine/Recorder.h"
#include "tests/support/TestEngine.h"

using namespace engine;
using testing_support::Recorder;
using Calls = std::vector<std::string>;

namespace {

class LifecycleTest : public testing_support::EngineTest {
 protected:
  LifecycleTest() { Recorder::s_Trace = &trace; }
  // Runs before the trace member is destroyed and before the base fixture's destructor, so a
  // recorder called during that teardown finds null and not a dead trace.
  ~LifecycleTest() override { Recorder::s_Trace = nullptr; }

  // On an active object the wake calls are made inside AddComponent, before the tag is set. On an
  // inactive one nothing has been called yet, so the later wake calls carry the given tag.
  Recorder* AddRecorder(GameObject* go, const std::string& tag) {
    auto* r = go->AddComponent<Recorder>();
    r->tag = tag;
    return r;
  }

  testing_support::Trace trace;
};

// Adds itself to the trace from a routine that resumes after the updates of the next frame.
class RoutineRecorder : public Recorder {
 public:
  void Start() override {
    Recorder::Start();
    // Start is not a coroutine, so it launches the routine and lets go of the task without waiting
    // for it.
    Run().Forget();
  }
  Task<void> Run() {
    co_await NextFrame(*this);
    Note(".Routine");
    // Resumes in the same frame as the step before, but after the LateUpdate calls.
    co_await EndOfFrame(*this);
    Note(".EndOfFrame");
  }
  void Note(const std::string& call) {
    // A missing trace means that the routine resumed after the fixture was done; that is reported
    // as a failure instead of dereferencing null.
    if (!s_Trace) {
      ADD_FAILURE() << "no trace for " << tag << call;
      return;
    }
    s_Trace->Add(tag + call);
  }
};

// Opts in to calls outside play mode, where a plain Recorder gets none.
class AlwaysRecorder : public Recorder {
 public:
  bool ExecuteAlways() const override { return true; }
};

}  // namespace

TEST_F(LifecycleTest, OrderOfWakeEnableStartUpdatesAndDestroy) {
  GameObject* go = GameObject::Create("a");
  // The tag is set after AddComponent, so the first calls carry the default tag "r".
  auto* a = go->AddComponent<RoutineRecorder>();
  a->tag = "a";
  Recorder* b = AddRecorder(GameObject::Create("b"), "b");
  EXPECT_EQ(trace.calls, (Calls{"r.Awake", "r.OnEnable", "r.Awake", "r.OnEnable"}));
  trace.Clear();

  Frame();
  // Both starts come before the first update. The routine has begun in a.Start but waits for the
  // next frame, so it leaves no entry yet.
  EXPECT_EQ(trace.calls,
            (Calls{"a.Start", "b.Start", "a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate"}));
  trace.Clear();

  Frame();
  EXPECT_EQ(trace.calls, (Calls{"a.Update", "b.Update", "a.Routine", "a.LateUpdate", "b.LateUpdate",
                                "a.EndOfFrame"}));
  trace.Clear();

  // Destroyed in the reverse of creation order, to show that the teardown calls follow the order
  // of the requests.
  Object::Destroy(b);
  Object::Destroy(go);
  EXPECT_TRUE(trace.calls.empty());  // deferred to the end of the frame
  // Taken while the object still exists; it has to read as empty once the frame has destroyed it.
  Ref<GameObject> ref(go);
  Frame();
  EXPECT_EQ(trace.calls, (Calls{"a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate",
                                "b.OnDisable", "b.OnDestroy", "a.OnDisable", "a.OnDestroy"}));
  EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, InactiveObjectsWakeWhenFirstActivated) {
  GameObject* parent = GameObject::Create("p");
  parent->SetActive(false);
  GameObject* child = GameObject::Create("c");
  child->GetTransform().SetParent(&parent->GetTransform());
  Recorder* r = AddRecorder(child, "c");
  EXPECT_FALSE(child->ActiveInHierarchy());
  EXPECT_TRUE(trace.calls.empty());
  Frame();
  EXPECT_TRUE(trace.calls.empty());

  // Activating the parent wakes the child within the call, but Start still waits for the next
  // frame.
  parent->SetActive(true);
  EXPECT_EQ(trace.calls, (Calls{"c.Awake", "c.OnEnable"}));
  trace.Clear();
  // Keeps the update calls out of the trace, so the lists below hold only the calls under test.
  r->recordUpdates = false;
  Frame();
  EXPECT_EQ(trace.calls, (Calls{"c.Start"}));
  trace.Clear();

  // One toggle goes through the parent and one through the component itself; each has to give a
  // disable and enable pair.
  parent->SetActive(false);
  parent->SetActive(true);
  r->SetEnabled(false);
  r->SetEnabled(true);
  Frame();
  // Start runs once only.
  EXPECT_EQ(trace.calls, (Calls{"c.OnDisable", "c.OnEnable", "c.OnDisable", "c.OnEnable"}));
}

TEST_F(LifecycleTest, DisabledBehaviourWakesButNeitherEnablesNorStarts) {
  GameObject* go = GameObject::Create("d");
  go->SetActive(false);
  Recorder* r = AddRecorder(go, "d");
  r->SetEnabled(false);
  // Activation wakes even a disabled component, but OnEnable and Start need it to be enabled, so
  // two frames add nothing.
  go->SetActive(true);
  Frame(2);
  EXPECT_EQ(trace.calls, (Calls{"d.Awake"}));
  EXPECT_FALSE(r->HasStarted());
}

TEST_F(LifecycleTest, DestroyingAnObjectDestroysItsChildren) {
  GameObject* parent = GameObject::Create("p");
  GameObject* child = GameObject::Create("c");
  child->GetTransform().SetParent(&parent->GetTransform());
  AddRecorder(child, "c")->recordUpdates = false;
  Ref<GameObject> childRef(child);
  // Requested before the first frame has run. The destruction waits for the end of that frame, so
  // the child still gets its Start.
  Object::Destroy(parent);
  Frame();
  EXPECT_FALSE(childRef);
  // The tag is set after AddComponent, so the wake calls carry the default tag.
  EXPECT_EQ(trace.calls, (Calls{"r.Awake", "r.OnEnable", "c.Start", "c.OnDisable", "c.OnDestroy"}));
  EXPECT_EQ(Eng().Objects().ObjectCount(), 0u);
}

TEST_F(LifecycleTest, ParentChangeReachesTheObjectAndItsDescendants) {
  GameObject* a = GameObject::Create("a");
  GameObject* b = GameObject::Create("b");
  GameObject* c = GameObject::Create("c");
  c->GetTransform().SetParent(&b->GetTransform());
  AddRecorder(b, "b");
  AddRecorder(c, "c");
  // Drops the wake calls of the setup. The recorder on "c" was added after c's own SetParent, so
  // that change was not recorded.
  trace.Clear();
  b->GetTransform().SetParent(&a->GetTransform());
  // "c" hears of the change although its direct parent is still "b", because an ancestor moved.
  EXPECT_EQ(trace.calls, (Calls{"b.ParentChanged", "c.ParentChanged"}));
  EXPECT_EQ(&c->GetTransform().Root(), &a->GetTransform());
}

TEST_F(LifecycleTest, ComponentLookupsFollowTheHierarchyAndTheInactiveFlag) {
  GameObject* root = GameObject::Create("root");
  GameObject* mid = GameObject::Create("mid");
  GameObject* leaf = GameObject::Create("leaf");
  mid->GetTransform().SetParent(&root->GetTransform());
  leaf->GetTransform().SetParent(&mid->GetTransform());
  Recorder* onRoot = AddRecorder(root, "root");
  Recorder* onMid = AddRecorder(mid, "mid");
  mid->SetActive(false);

  // The inactive "mid" is passed over unless inactive objects are asked for.
  EXPECT_EQ(leaf->GetComponentInParent<Recorder>(), onRoot);
  EXPECT_EQ(leaf->GetComponentInParent<Recorder>(true), onMid);
  EXPECT_EQ(root->GetComponentsInChildren<Recorder>().size(), 1u);
  EXPECT_EQ(root->GetComponentsInChildren<Recorder>(true).size(), 2u);
  // A lookup through a transform takes a relative path and does reach inactive objects, unlike
  // GameObject::Find below.
  EXPECT_EQ(root->GetTransform().Find("mid/leaf"), &leaf->GetTransform());
  EXPECT_EQ(GameObject::Find("leaf"), nullptr);  // inactive objects are not found by name
  mid->SetActive(true);
  EXPECT_EQ(GameObject::Find("leaf"), leaf);
  EXPECT_EQ(GameObject::Find("root/mid/leaf"), leaf);
}

TEST_F(LifecycleTest, SingleSceneLoadKeepsOnlySurvivors) {
  Json empty = ParseJson(R"({"objects": [{"name": "fresh"}]})");
  GameObject* keep = GameObject::Create("keep");
  GameObject* keepChild = GameObject::Create("keepChild");
  keepChild->GetTransform().SetParent(&keep->GetTransform());
  GameObject* drop = GameObject::Create("drop");
  AddRecorder(drop, "drop")->recordUpdates = false;
  Eng().Scenes().DontDestroyOnLoad(*keepChild);  // its root survives with it
  Ref<GameObject> dropRef(drop);
  trace.Clear();

  Scene& scene = Eng().Scenes().LoadScene(empty, "next", LoadSceneMode::Single);
  // Loading in Single mode destroys "drop" before it returns, so no frame is needed to see the
  // reference empty.
  EXPECT_FALSE(dropRef);
  EXPECT_EQ(trace.calls, (Calls{"drop.OnDisable", "drop.OnDestroy"}));
  EXPECT_EQ(GameObject::Find("keep/keepChild"), keepChild);
  EXPECT_EQ(&Eng().Scenes().ActiveScene(), &scene);
  ASSERT_EQ(scene.RootGameObjects().size(), 1u);
  EXPECT_EQ(scene.RootGameObjects()[0]->Name(), "fresh");

  Eng().Scenes().LoadScene(empty, "extra", LoadSceneMode::Additive);
  // The additive load keeps "next" beside "extra". The surviving objects do not add a scene to the
  // count.
  EXPECT_EQ(Eng().Scenes().LoadedScenes().size(), 2u);
}

TEST_F(LifecycleTest, ExceptionsFromLifecycleCallsAreLoggedAndTheFrameGoesOn) {
  struct Throwing : Behaviour {
    void Update() override { throw InvalidOperationException("update failed"); }
  };
  GameObject::Create("t")->AddComponent<Throwing>();
  // Added after the throwing component, so its calls come later in the frame and show that the
  // frame went on.
  AddRecorder(GameObject::Create("after"), "after");
  trace.Clear();
  Frame();
  EXPECT_EQ(trace.calls, (Calls{"after.Start", "after.Update", "after.LateUpdate"}));
  EXPECT_TRUE(m_Log->Contains("InvalidOperationException: update failed"));
}

TEST_F(LifecycleTest, OutsidePlayModeOnlyBehavioursThatExecuteAlwaysGetCalls) {
  // Set before any object exists, so no call made in play mode can slip into the trace.
  Eng().App().isPlaying = false;
  GameObject* go = GameObject::Create("o");
  GameObject* parent = GameObject::Create("parent");
  go->SetActive(false);  // so the tags are set before the first calls
  auto* always = go->AddComponent<AlwaysRecorder>();
  always->tag = "always";
  Recorder* plain = AddRecorder(go, "plain");
  go->SetActive(true);
  Frame();
  for (Recorder* r : {static_cast<Recorder*>(always), plain}) {
    // Both components are toggled, but only the one that executes always may leave a disable and
    // enable pair.
    r->SetEnabled(false);
    r->SetEnabled(true);
  }
  go->GetTransform().SetParent(&parent->GetTransform());
  Frame();
  // Deferred as in play mode, so the third frame still gives one more Update and LateUpdate before
  // the disable and destroy calls.
  Object::Destroy(go);
  Frame();
  EXPECT_EQ(trace.calls,
            (Calls{"always.Awake", "always.OnEnable", "always.Start", "always.Update",
                   "always.LateUpdate", "always.OnDisable", "always.OnEnable",
                   "always.ParentChanged", "always.Update", "always.LateUpdate", "always.Update",
                   "always.LateUpdate", "always.OnDisable", "always.OnDestroy"}));
}

TEST_F(LifecycleTest, ChangingModeSkipsCallsButKeepsWakeAndEnablePaired) {
  Recorder* played = AddRecorder(GameObject::Create("p"), "p");
  // Awake and OnEnable have already run in play mode; the new tag marks what follows, and the
  // trace is cleared of the wake calls.
  played->tag = "played";
  trace.Clear();
  Eng().App().isPlaying = false;
  Frame();
  EXPECT_TRUE(trace.calls.empty()) << "neither start nor updates outside play mode";
  // Start is held back and not lost: it comes with the first frame after play mode returns.
  EXPECT_FALSE(played->HasStarted());
  Eng().App().isPlaying = true;
  Frame();
  EXPECT_EQ(trace.calls, (Calls{"played.Start", "played.Update", "played.LateUpdate"}))
      << "the start waited for play mode";
  trace.Clear();

  Eng().App().isPlaying = false;
  Recorder* edited = AddRecorder(GameObject::Create("e"), "edited");
  // Created outside play mode, this one was not woken, so destroying it must give neither
  // OnDisable nor OnDestroy.
  EXPECT_FALSE(edited->HasAwoken());
  Object::DestroyImmediate(&edited->GetGameObject());
  // Woken and enabled in play mode: it is still disabled and destroyed.
  Object::DestroyImmediate(&played->GetGameObject());
  EXPECT_EQ(trace.calls, (Calls{"played.OnDisable", "played.OnDestroy"}));
}
