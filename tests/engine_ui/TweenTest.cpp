/*
 * Drives tweens and sequences with a stepped clock and checks the values they write, the order of
 * their callbacks and when they go away. A tween made in a test is held by the engine's runner,
 * which advances it once a frame, starting with the frame after its creation. A sequence places
 * intervals, callbacks and nested tweens on one timeline. Tests keep a handle only where they want
 * to ask about a tween later, and record callbacks in a trace string whose order is then compared.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/media/Tweens.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "tests/support/TestEngine.h"

using namespace engine;

namespace {

class TweenTest : public testing_support::EngineTest {
 protected:
  TweenTest() { Frame(); }  // the engine is running; game time 0

  // Starts opaque, with three different colour channels, so a fade that disturbs the colour or
  // mixes up channels shows in the result.
  Image* NewImage(const std::string& name) {
    GameObject* go = GameObject::Create(name);
    auto* image = go->AddComponent<Image>();
    image->SetColor({0.2f, 0.4f, 0.6f, 1.0f});
    return image;
  }

  // The splash's shape: wait, show (alpha 0), fade in over 0.75 s, fade out over 0.25 s, finish.
  std::shared_ptr<Sequence> SplashSequence(Image& image, double delay, std::string& trace) {
    // The callbacks hold references to the image and the trace, so both must outlive any call. The
    // duration is the delay plus 1 s, as the callbacks take no time.
    auto seq = Tweens::NewSequence();
    seq->AppendInterval(delay)
        .AppendCallback([&image, &trace] {
          image.GetGameObject().SetActive(true);
          image.SetAlpha(0.0f);
          trace += "show;";
        })
        .Append(Tweens::Fade(image, 1.0f, 0.75))
        .Append(Tweens::Fade(image, 0.0f, 0.25))
        .AppendCallback([&trace] { trace += "finish;"; });
    // Ties the whole sequence to the object. Without it the sequence would play on after the
    // object is destroyed, and the first callback would use a dead image.
    seq->SetTarget(image.GetGameObject());
    return seq;
  }
};

}  // namespace

TEST_F(TweenTest, FadeFollowsItsEaseOnTheSteppedClock) {
  auto* group = GameObject::Create("Loading")->AddComponent<CanvasGroup>();
  Image* mask = NewImage("mask");
  auto linear = Tweens::Fade(*group, 0.0f, 1.0);
  linear->SetEase(Ease::Linear);
  auto eased = Tweens::Fade(*mask, 0.0f, 1.0);  // the default ease
  EXPECT_EQ(eased->GetEase(), kDefaultEase);

  // With the default ease the alpha is (1 - t) squared: 0.5625 at 0.25 s, 0.25 at 0.5 s and 0.0625
  // at 0.75 s. The steps are exact binary fractions, so no rounding builds up in the times.
  const struct {
    double step;
    float linear;
    float eased;
  } rows[] = {
      {0.0, 1.0f, 1.0f},  // the frame after creation, no time yet
      {0.25, 0.75f, 1.0f - 0.4375f},
      {0.25, 0.5f, 0.25f},
      {0.25, 0.25f, 1.0f - 0.9375f},
      {0.5, 0.0f, 0.0f},  // past the end: the end value
  };
  double t = 0.0;
  for (const auto& row : rows) {
    t += row.step;
    SCOPED_TRACE("t = " + std::to_string(t));
    Step(row.step);
    EXPECT_FLOAT_EQ(group->Alpha(), row.linear);
    EXPECT_FLOAT_EQ(mask->Alpha(), row.eased);
  }
  // The colour keeps its other channels; finished tweens are gone.
  EXPECT_FLOAT_EQ(mask->GetColor().r, 0.2f);
  EXPECT_FLOAT_EQ(mask->GetColor().b, 0.6f);
  EXPECT_TRUE(linear->IsComplete());
  EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, SequenceRunsIntervalCallbackAndFadesInTimelineOrder) {
  Image* image = NewImage("img_2");
  // The sequence runs although its target is inactive. It has to, since its own first callback is
  // what activates the object.
  image->GetGameObject().SetActive(false);
  std::string trace;
  auto seq = SplashSequence(*image, 1.0, trace);
  seq->OnComplete([&] { trace += "complete;"; });
  EXPECT_DOUBLE_EQ(seq->Duration(), 2.0);

  // Times are absolute here and turned into steps below. An entry that falls exactly on a step's
  // time runs in that step: at 1.0 the callback has already set alpha 0. Half way through a fade
  // the ease has covered 0.75 of the way, which gives 0.75 going in and 1 - 0.75 = 0.25 going out.
  const struct {
    double at;
    const char* trace;
    float alpha;
    bool active;
  } rows[] = {
      {0.5, "", 1.0f, false},
      {1.0, "show;", 0.0f, true},
      {1.375, "show;", 0.75f, true},  // fade in: half way, eased
      {1.75, "show;", 1.0f, true},
      {1.875, "show;", 0.25f, true},  // fade out: half way, eased
      {2.0, "show;finish;complete;", 0.0f, true},
  };
  double now = 0.0;
  for (const auto& row : rows) {
    SCOPED_TRACE("t = " + std::to_string(row.at));
    Step(row.at - now);
    now = row.at;
    EXPECT_EQ(trace, row.trace);
    EXPECT_FLOAT_EQ(image->Alpha(), row.alpha);
    EXPECT_EQ(image->GetGameObject().ActiveSelf(), row.active);
  }
  EXPECT_TRUE(seq->IsComplete());
  EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, OneLargeStepRunsEveryStepInOrder) {
  Image* image = NewImage("img_1");
  std::string trace;
  auto seq = Tweens::NewSequence();
  auto fadeIn = Tweens::Fade(*image, 1.0f, 0.75);
  // The text form of 1 is 1.000000, cut here to 1.0. It shows that the end value was written
  // before the completion callback ran.
  fadeIn->OnComplete([&] { trace += "in(" + std::to_string(image->Alpha()).substr(0, 3) + ");"; });
  // The joined tween starts together with the fade in and lasts 0.5 s against 0.75 s. When one
  // step covers both, they are still handled in the order they were added, so the fade's entry
  // comes before the join's. The setter logs only the value 5, so a single entry also shows that
  // the end value was written once.
  seq->AppendCallback([&] {
       image->SetAlpha(0.0f);
       trace += "show;";
     })
      .Append(fadeIn)
      .Join(Tweens::To([] { return 0.0f; }, [&](float v) { trace += v == 5.0f ? "join;" : ""; },
                       5.0f, 0.5))
      .Append(Tweens::Fade(*image, 0.0f, 0.25))
      .AppendCallback([&] { trace += "finish;"; });
  Step(10.0);
  EXPECT_EQ(trace, "show;in(1.0);join;finish;");
  // The fade in started from the 0 the callback set, not from the alpha at creation.
  EXPECT_FLOAT_EQ(fadeIn->StartValue(), 0.0f);
  EXPECT_FLOAT_EQ(image->Alpha(), 0.0f);
  EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, TweensStartInTheFrameAfterTheyWereMade) {
  std::string trace;
  auto first = Tweens::NewSequence();
  first->AppendCallback([&] {
    trace += "first;";
    // Made during the tween pass: waits for the next frame, even with no time passing.
    Tweens::NewSequence()->AppendCallback([&] { trace += "second;"; });
  });
  // A new sequence counts as active at once, although nothing in it has run yet.
  EXPECT_EQ(Tweens::ActiveCount(), 1);
  EXPECT_EQ(trace, "");
  Frame();
  EXPECT_EQ(trace, "first;");
  Frame();
  EXPECT_EQ(trace, "first;second;");
  EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, TweensDieWithTheirTarget) {
  Image* image = NewImage("img_3");
  bool completed = false;
  auto fade = Tweens::Fade(*image, 0.0f, 1.0);
  fade->OnComplete([&] { completed = true; });
  Step(0.5);
  // Half way through the fade. Losing its target ends the tween without calling its completion
  // callback.
  Object::DestroyImmediate(&image->GetGameObject());
  Step(1.0);
  EXPECT_FALSE(fade->IsActive());
  EXPECT_FALSE(completed);

  // A sequence targeting its object: its callbacks never run once the object is gone.
  Image* splash = NewImage("FlashImg");
  std::string trace;
  auto seq = SplashSequence(*splash, 1.0, trace);
  // Stops short of the 1 s delay, so the show callback is still to come when the object is
  // destroyed.
  Step(0.5);
  Object::Destroy(&splash->GetGameObject());  // at the end of the next frame
  Frame();
  // Long enough to cover the whole 2 s timeline, had the sequence survived.
  Step(5.0);
  EXPECT_EQ(trace, "");
  EXPECT_FALSE(seq->IsActive());

  // Without a target, a nested step whose object is gone is skipped; the rest goes on.
  Image* other = NewImage("img_4");
  auto loose = Tweens::NewSequence();
  trace.clear();
  // No target is set on the sequence itself. Only the nested fade depends on the object, so losing
  // it does not end the sequence.
  loose->Append(Tweens::Fade(*other, 0.0f, 1.0)).AppendCallback([&] { trace += "after;"; });
  Step(0.25);
  Object::DestroyImmediate(&other->GetGameObject());
  Step(1.0);
  EXPECT_EQ(trace, "after;");
  EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, KillByTargetWithAndWithoutCompletion) {
  auto* group = GameObject::Create("Loading")->AddComponent<CanvasGroup>();
  Image* image = NewImage("mask");
  int done = 0;
  Tweens::Fade(*group, 0.0f, 1.0)->OnComplete([&] { ++done; });
  Tweens::Fade(*image, 0.0f, 1.0)->OnComplete([&] { ++done; });
  Step(0.5);
  EXPECT_TRUE(Tweens::IsTweening(*group));
  EXPECT_EQ(Tweens::Kill(*group), 1);
  // Killing with completion writes the end value and calls the completion callback. The plain kill
  // above does neither, which is why the count below is 1.
  EXPECT_EQ(Tweens::Kill(*image, true), 1);
  EXPECT_FLOAT_EQ(image->Alpha(), 0.0f);  // jumped to its end
  EXPECT_GT(group->Alpha(), 0.0f);        // left where it was
  EXPECT_EQ(done, 1);
  EXPECT_EQ(Tweens::Kill(*group), 0);
  EXPECT_FALSE(Tweens::IsTweening(*group));
}

TEST_F(TweenTest, ScaleTweenAndPause) {
  GameObject* button = GameObject::Create("btn_skip");
  // The skip button's tween: scale 1 to 1, no motion.
  button->GetTransform().SetLocalScale(glm::vec3(1.0f));
  auto still = Tweens::Scale(button->GetTransform(), 1.0f, 2.0);
  GameObject* box = GameObject::Create("box");
  auto grow = Tweens::Scale(box->GetTransform(), glm::vec3(3.0f, 2.0f, 1.0f), 2.0);
  grow->SetEase(Ease::Linear);
  Step(1.0);
  EXPECT_EQ(button->GetTransform().LocalScale(), glm::vec3(1.0f));
  // Half of the 2 s has passed, so each axis is half way from 1 to its end: 2 for an end of 3, and
  // 1.5 for an end of 2.
  EXPECT_EQ(box->GetTransform().LocalScale(), glm::vec3(2.0f, 1.5f, 1.0f));

  grow->Pause();
  // The paused tween gains no time from these 5 s, while the unpaused one passes its 2 s and
  // completes.
  Step(5.0);
  EXPECT_EQ(box->GetTransform().LocalScale(), glm::vec3(2.0f, 1.5f, 1.0f));
  EXPECT_TRUE(still->IsComplete());
  grow->Play();
  Step(0.5);  // resumes where it paused
  EXPECT_EQ(box->GetTransform().LocalScale(), glm::vec3(2.5f, 1.75f, 1.0f));
  Step(0.5);
  EXPECT_TRUE(grow->IsComplete());
}

TEST_F(TweenTest, AThrowingCallbackIsLoggedAndOnlyItsTweenStops) {
  std::string trace;
  auto bad = Tweens::NewSequence();
  bad->AppendCallback([] { throw std::runtime_error("callback failed"); })
      .AppendInterval(1.0)
      .AppendCallback([&] { trace += "never;"; });
  auto good = Tweens::NewSequence();
  good->AppendInterval(1.0).AppendCallback([&] { trace += "good;"; });
  // The failing sequence was made first and throws in this step. The other one still gets its
  // turn, so the exception does not leave the runner's pass.
  Step(2.0);
  EXPECT_TRUE(m_Log->Contains("callback failed"));
  EXPECT_EQ(trace, "good;");
  // A tween stopped by an exception is inactive without counting as complete.
  EXPECT_FALSE(bad->IsActive());
  EXPECT_FALSE(bad->IsComplete());
}

TEST_F(TweenTest, PlayingTweensGoAwayWithTheirEngine) {
  auto token = std::make_shared<int>(0);
  auto seq = Tweens::NewSequence();
  seq->AppendInterval(10.0).AppendCallback([token] { ++*token; });
  // One reference is held here and one by the callback's capture, so the count tells whether the
  // callback still exists.
  EXPECT_EQ(token.use_count(), 2);
  // Drops the test's own handle first. Otherwise the handle would keep the sequence and its
  // captured token alive after the engine is gone.
  seq.reset();
  m_Engine.reset();
  EXPECT_EQ(token.use_count(), 1);  // the runner and its tweens were freed

  EngineOptions options;
  options.clockMode = ClockMode::Manual;
  m_Engine = std::make_unique<Engine>(std::move(options));
  EXPECT_EQ(Tweens::ActiveCount(), 0);
  // Longer than the old 10 s interval, so a sequence carried over into the new engine would show
  // by raising the token's value.
  Step(20.0);
  EXPECT_EQ(*token, 0);
}
