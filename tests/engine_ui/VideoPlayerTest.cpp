/*
 * Follows a video player from preparation to start, end, loop, stop and error on a stepped clock,
 * with no real video involved: a clip is a name and a length. Requests such as Prepare and Play
 * return at once, and their events are raised in later frames. The fixture writes each event into
 * a trace with its frame number, so tests compare order and timing together. The frame that raises
 * the start event does not advance the position, which is why expected ends lie one frame later
 * than the clip length alone suggests.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/GameObject.h"
#include "engine/media/AudioSource.h"
#include "engine/media/VideoPlayer.h"
#include "engine/render/Camera.h"
#include "tests/support/TestEngine.h"

using namespace engine;

namespace {

// Records the player's events as "<event>@<frame>" (with the playback position for the end).
class VideoTest : public testing_support::EngineTest {
 protected:
  VideoTest() { Frame(); }

  // The object is inactive while it is set up, so the clip, the play-on-wake flag and the event
  // handlers are in place before activation wakes the player.
  VideoPlayer* NewPlayer(double length, bool playOnAwake = false) {
    GameObject* go = GameObject::Create("FlashCg");
    go->SetActive(false);
    auto* player = go->AddComponent<VideoPlayer>();
    player->SetClip(VideoClip{"intro", length});
    player->SetPlayOnAwake(playOnAwake);
    Watch(*player);
    go->SetActive(true);
    return player;
  }

  void Watch(VideoPlayer& player) {
    player.PrepareCompleted().Add([this](VideoPlayer*) { Note("prepared"); });
    player.Started().Add([this](VideoPlayer*) { Note("started"); });
    player.LoopPointReached().Add([this](VideoPlayer* p) {
      Note("end");
      // Taken inside the handler, as the position at the moment the event is raised.
      endPosition = p->Time();
    });
    player.ErrorReceived().Add(
        [this](VideoPlayer*, const std::string& message) { Note("error(" + message + ")"); });
  }
  void Note(const std::string& what) {
    trace += what + "@" + std::to_string(GetClock().FrameCount()) + ";";
  }
  int FrameNow() { return GetClock().FrameCount(); }

  std::string trace;
  double endPosition = -1.0;
};

// Shaped like the intro component: on wake it routes the player and prepares it, plays when
// prepared, and on the end destroys the template instance.
class IntroLike : public Behaviour {
 public:
  // These pointers are borrowed and must be set before the object is activated, because waking
  // uses them.
  Camera* camera = nullptr;
  AudioSource* audio = nullptr;
  int* ends = nullptr;
  void Awake() override {
    auto* player = GetComponent<VideoPlayer>();
    if (!player) {
      ADD_FAILURE() << "the intro's object has no video player";
      return;
    }
    player->SetTargetCamera(camera);
    player->SetAudioOutputMode(VideoAudioOutputMode::AudioSource);
    player->SetTargetAudioSource(0, audio);
    player->SetPlayOnAwake(false);
    // Subscribing after this call misses nothing, since the prepared event comes in a later frame
    // and not from within Prepare.
    player->Prepare();
    player->PrepareCompleted().Add([](VideoPlayer* p) { p->Play(); });
    player->LoopPointReached().Add([this](VideoPlayer*) {
      ++*ends;
      Transform* parent = GetTransform().Parent();
      if (!parent) {
        ADD_FAILURE() << "the intro's object has no parent";
        return;
      }
      // Destroys the parent and with it this object and the player that is raising the event.
      // Destruction waits for the end of the frame, so the handler can return first.
      Object::Destroy(&parent->GetGameObject());
    });
  }
};

}  // namespace

TEST_F(VideoTest, PrepareThenPlayRaisesEventsInLaterFramesAndEndsAfterTheClip) {
  VideoPlayer* player = NewPlayer(3.0);
  int f0 = FrameNow();
  player->Prepare();
  EXPECT_FALSE(player->IsPrepared());
  Frame();  // the object's first frame: starts, then prepared
  EXPECT_TRUE(player->IsPrepared());
  EXPECT_EQ(trace, "prepared@" + std::to_string(f0 + 1) + ";");

  player->Play();
  EXPECT_TRUE(player->IsPlaying());
  Step(0.5);  // started: the position counts from here
  EXPECT_EQ(player->Time(), 0.0);
  Step(2.5);
  EXPECT_DOUBLE_EQ(player->Time(), 2.5);
  EXPECT_TRUE(player->IsPlaying());
  Step(0.25);
  EXPECT_EQ(trace.find("end"), std::string::npos);
  Step(0.25);  // 3 s after the start
  // Counted from f0: prepared in frame 1, started in frame 2 with its 0.5 s not counted, then 2.5,
  // 2.75 and 3.0 s in frames 3 to 5.
  EXPECT_EQ(trace, "prepared@" + std::to_string(f0 + 1) + ";started@" + std::to_string(f0 + 2) +
                       ";end@" + std::to_string(f0 + 5) + ";");
  EXPECT_DOUBLE_EQ(endPosition, 3.0);
  EXPECT_FALSE(player->IsPlaying());
  Step(10.0);  // reached once
  EXPECT_EQ(trace.find("end", trace.find("end") + 1), std::string::npos);

  // Played again after its end: from the start, with a new start event.
  trace.clear();
  player->Play();
  // The player is still prepared, so this frame starts it at once. The position stays 0 because a
  // starting frame's time is not counted.
  Step(1.0);
  EXPECT_EQ(trace, "started@" + std::to_string(FrameNow()) + ";");
  EXPECT_EQ(player->Time(), 0.0);
}

TEST_F(VideoTest, PlayOnWakeAndAPreparationTime) {
  GameObject* go = GameObject::Create("video");
  go->SetActive(false);
  auto* player = go->AddComponent<VideoPlayer>();
  EXPECT_TRUE(player->PlayOnAwake());
  player->SetClip(VideoClip{"intro", 2.0});
  player->SetPrepareSeconds(0.5);
  Watch(*player);
  go->SetActive(true);
  Frame();  // play on wake: asks to play, preparation begins
  // Playing is true from the request on, even while preparation is still under way.
  EXPECT_TRUE(player->IsPlaying());
  EXPECT_FALSE(player->IsPrepared());
  Step(0.25);
  EXPECT_FALSE(player->IsPrepared());
  Step(0.25);  // 0.5 s of preparation
  EXPECT_TRUE(player->IsPrepared());
  Step(0.25);  // started
  Step(2.0);
  int f = FrameNow();
  // The last three steps are one event each: prepared when the waiting time reaches 0.5 s, started
  // one frame later, and the end after a full 2 s step.
  EXPECT_EQ(trace, "prepared@" + std::to_string(f - 2) + ";started@" + std::to_string(f - 1) +
                       ";end@" + std::to_string(f) + ";");
}

TEST_F(VideoTest, ASiblingsWakeSwitchesPlayOnWakeOffAndDrivesTheIntro) {
  GameObject* ui = GameObject::Create("UI");
  auto* camera = ui->AddComponent<Camera>();
  auto* audio = ui->AddComponent<AudioSource>();
  GameObject* root = GameObject::Create("FlashCg");
  root->SetActive(false);
  // Tells later whether the object still exists, which a plain pointer could not do after its
  // destruction.
  Ref<GameObject> rootRef(root);
  GameObject* go = GameObject::Create("video");
  go->GetTransform().SetParent(&root->GetTransform());
  auto* player = go->AddComponent<VideoPlayer>();  // play on wake is on
  player->SetClip(VideoClip{"intro", 4.0});
  Watch(*player);
  auto* intro = go->AddComponent<IntroLike>();
  intro->camera = camera;
  intro->audio = audio;
  int ends = 0;
  intro->ends = &ends;
  // Activating the root wakes the child's components within this call, so the routing can be
  // checked before any frame runs. Play on wake acts in the first frame, which leaves the sibling
  // time to switch it off.
  root->SetActive(true);
  EXPECT_EQ(player->TargetCamera(), camera);
  EXPECT_EQ(player->GetTargetAudioSource(0), audio);
  EXPECT_EQ(player->GetTargetAudioSource(1), nullptr);

  int f0 = FrameNow();
  Frame();
  Frame();
  Step(4.0);
  // The prepared handler calls Play in the first frame, and the start follows in the second. The
  // third covers the clip's 4 s.
  EXPECT_EQ(trace, "prepared@" + std::to_string(f0 + 1) + ";started@" + std::to_string(f0 + 2) +
                       ";end@" + std::to_string(f0 + 3) + ";");
  EXPECT_EQ(ends, 1);
  EXPECT_FALSE(rootRef);  // destroyed at the end of that frame
}

TEST_F(VideoTest, StopPauseAndDisable) {
  VideoPlayer* player = NewPlayer(3.0);
  player->Play();
  Frame();
  Frame();  // prepared, started
  Step(1.0);
  player->Pause();
  EXPECT_TRUE(player->IsPaused());
  EXPECT_FALSE(player->IsPlaying());
  Step(5.0);
  EXPECT_DOUBLE_EQ(player->Time(), 1.0);
  player->Play();  // resumes: no second start
  // Continues from 1.0 to 2.5. The 5 s spent paused do not count.
  Step(1.5);
  EXPECT_DOUBLE_EQ(player->Time(), 2.5);
  player->Stop();
  EXPECT_FALSE(player->IsPlaying());
  // Stopping also discards the preparation, so the Play further down needs two frames again, one
  // to prepare and one to start.
  EXPECT_FALSE(player->IsPrepared());
  EXPECT_EQ(player->Time(), 0.0);
  Step(5.0);
  EXPECT_EQ(trace.find("end"), std::string::npos);
  EXPECT_EQ(trace.find("started", trace.find("started") + 1), std::string::npos);

  player->Play();
  Frame();
  Frame();
  player->SetEnabled(false);  // disabling stops it
  EXPECT_FALSE(player->IsPlaying());
  player->SetEnabled(true);  // play on wake is off: stays stopped
  Step(5.0);
  EXPECT_FALSE(player->IsPlaying());
  EXPECT_EQ(trace.find("end"), std::string::npos);
}

TEST_F(VideoTest, LoopingRaisesTheLoopPointEachTime) {
  VideoPlayer* player = NewPlayer(2.0);
  player->SetLooping(true);
  player->Play();
  Frame();
  Frame();
  // The first loop point falls at 2 s and the position returns to 0. The two 1 s steps after it
  // make the second.
  Step(2.0);
  Step(1.0);
  Step(1.0);
  size_t ends = 0;
  // The text end occurs in the trace only in loop-point entries, so counting its occurrences
  // counts the events.
  for (size_t at = trace.find("end"); at != std::string::npos; at = trace.find("end", at + 1))
    ++ends;
  EXPECT_EQ(ends, 2u);
  EXPECT_TRUE(player->IsPlaying());
  EXPECT_DOUBLE_EQ(player->Time(), 0.0);
}

TEST_F(VideoTest, NoPlayableClipReportsAnErrorNextFrame) {
  VideoPlayer* player = NewPlayer(0.0);
  player->Play();
  EXPECT_FALSE(player->IsPlaying());
  // The error is not raised from inside Play, so a caller can still add its handler after the
  // request.
  EXPECT_EQ(trace, "");
  Frame();
  EXPECT_EQ(trace, "error(the video clip 'intro' has no playable length)@" +
                       std::to_string(FrameNow()) + ";");
  trace.clear();
  // Having no clip at all is reported with a different message from a clip without length.
  player->SetClip(std::nullopt);
  player->Prepare();
  Frame();
  EXPECT_NE(trace.find("error(the video player has no clip)"), std::string::npos);
  EXPECT_FALSE(player->IsPrepared());
}
