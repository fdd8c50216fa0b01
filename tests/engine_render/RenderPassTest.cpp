// The pass base and the renderer's target binding: event and input values, pass defaults, load
// and store action setters (indices, counts), the effective actions of a binding, and a scheduled
// pass's load actions in the binding the renderer makes for it.
#include <variant>

#include "engine/render/CommandBuffer.h"
#include "engine/render/CpuDevice.h"
#include "engine/render/RenderPassEvent.h"
#include "engine/render/ScriptableRenderPass.h"
#include "engine/render/ScriptableRenderer.h"
#include "tests/engine_render/RenderTestSupport.h"

namespace render_test {
namespace {

using namespace engine;
using Load = RenderBufferLoadAction;
using Store = RenderBufferStoreAction;

// The empty body gives a concrete pass whose settings can be checked without anything being drawn.
class NullPass : public ScriptableRenderPass {
 public:
  void Execute(ScriptableRenderContext&, RenderingData&) override {}
};

// The numbers are pinned because they order the passes and leave gaps between events. Two
// enumerators differ only in the case of one letter, yet have separate values, 150 and 151.
TEST(RenderPassEventTest, EventsAndInputsHaveTheirValues) {
  struct Row {
    RenderPassEvent e;
    int value;
  } events[] = {
      {RenderPassEvent::BeforeRendering, 0},
      {RenderPassEvent::BeforeRenderingShadows, 50},
      {RenderPassEvent::AfterRenderingShadows, 100},
      {RenderPassEvent::BeforeRenderingPrePasses, 150},
      {RenderPassEvent::BeforeRenderingPrepasses, 151},
      {RenderPassEvent::AfterRenderingPrePasses, 200},
      {RenderPassEvent::BeforeRenderingGbuffer, 210},
      {RenderPassEvent::AfterRenderingGbuffer, 220},
      {RenderPassEvent::BeforeRenderingDeferredLights, 230},
      {RenderPassEvent::AfterRenderingDeferredLights, 240},
      {RenderPassEvent::BeforeRenderingOpaques, 250},
      {RenderPassEvent::AfterRenderingOpaques, 300},
      {RenderPassEvent::BeforeRenderingSkybox, 350},
      {RenderPassEvent::AfterRenderingSkybox, 400},
      {RenderPassEvent::RenderingCharacterMask, 410},
      {RenderPassEvent::RenderingModel, 415},
      {RenderPassEvent::RenderingHightlightModel, 435},
      {RenderPassEvent::AfterRenderingHightlightModel, 440},
      {RenderPassEvent::BeforeRenderingTransparents, 450},
      {RenderPassEvent::AfterRenderingTransparents, 500},
      {RenderPassEvent::BeforeRenderingPostProcessing, 550},
      {RenderPassEvent::AfterRenderingPostProcessing, 600},
      {RenderPassEvent::AfterRendering, 1000},
  };
  for (const Row& r : events) EXPECT_EQ(ToInt(r.e), r.value);
  // The inputs are single bits, so a pass can combine them: Depth and Color together make 5.
  EXPECT_EQ(static_cast<int>(ScriptableRenderPassInput::None), 0);
  EXPECT_EQ(static_cast<int>(ScriptableRenderPassInput::Depth), 1);
  EXPECT_EQ(static_cast<int>(ScriptableRenderPassInput::Normal), 2);
  EXPECT_EQ(static_cast<int>(ScriptableRenderPassInput::Color), 4);
  EXPECT_EQ(static_cast<int>(ScriptableRenderPassInput::Motion), 8);
  EXPECT_EQ(static_cast<int>(ScriptableRenderPassInput::TransparentColor), 16);
  // DontCare is 2 as a load action but 3 as a store action, so the two enums can't be converted
  // into each other by number.
  EXPECT_EQ(static_cast<int>(Load::DontCare), 2);
  EXPECT_EQ(static_cast<int>(Store::DontCare), 3);
}

// Loading is the default for all eight colour slots and for depth, so a pass that configures
// nothing keeps what is already in its target.
TEST(RenderPassTest, NewPassLoadsEverythingAndIsNotCrossStack) {
  NullPass pass;
  for (Load a : pass.colorLoadActions()) EXPECT_EQ(a, Load::Load);
  EXPECT_EQ(pass.colorLoadActions().size(), 8u);
  EXPECT_EQ(pass.depthLoadAction(), Load::Load);
  EXPECT_FALSE(pass.isCrossStackPass());
  pass.SetIsCrossStackPass(true);
  EXPECT_TRUE(pass.isCrossStackPass());
}

// The list setter overwrites the leading entries and leaves the rest alone. Three given entries
// change slots 0 to 2, ten change all eight with the last two ignored, and an empty list changes
// nothing.
TEST(RenderPassTest, LoadActionSettersCopyAtMostEightAndRejectBadIndices) {
  struct Row {
    const char* name;
    size_t given;
    int changed;  // entries that became DontCare
  } rows[] = {{"3 entries", 3, 3}, {"10 entries", 10, 8}, {"none", 0, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A fresh pass for each row keeps the entries changed by one row from counting in the next.
    NullPass pass;
    std::vector<Load> actions(row.given, Load::DontCare);
    pass.ConfigureColorLoadActions(&actions);
    for (int i = 0; i < 8; ++i)
      EXPECT_EQ(pass.colorLoadActions()[static_cast<size_t>(i)],
                i < row.changed ? Load::DontCare : Load::Load)
          << "entry " << i;
  }
  NullPass pass;
  // A null list is an error, unlike an empty one, which is accepted and has no effect.
  EXPECT_THROW(pass.ConfigureColorLoadActions(nullptr), ArgumentNullException);
  // Valid slots run from 0 to 7. The value 8 checks the upper edge and -1 the lower, for the load
  // and the store setter alike.
  for (int bad : {8, 9, -1, -100}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(pass.ConfigureColorLoadAction(Load::Clear, bad), IndexOutOfRangeException);
    EXPECT_THROW(pass.ConfigureColorStoreAction(Store::DontCare, bad), IndexOutOfRangeException);
  }
  pass.ConfigureColorLoadAction(Load::Clear, 7);
  EXPECT_EQ(pass.colorLoadActions()[7], Load::Clear);
  pass.ConfigureDepthLoadAction(Load::DontCare);
  EXPECT_EQ(pass.depthLoadAction(), Load::DontCare);
}

// A store action carries a mark that the pass set it, a load action does not. Setting the load
// action of slot 2 therefore must not make its store action look overridden.
TEST(RenderPassTest, LoadActionIsNotMarkedAsSetUnlikeTheStoreAction) {
  NullPass pass;
  pass.ConfigureColorLoadAction(Load::DontCare, 2);
  EXPECT_FALSE(pass.IsColorStoreActionOverridden(2));
  pass.ConfigureColorStoreAction(Store::DontCare, 2);
  EXPECT_TRUE(pass.IsColorStoreActionOverridden(2));
  EXPECT_FALSE(pass.IsDepthStoreActionOverridden());
  pass.ConfigureDepthStoreAction(Store::DontCare);
  EXPECT_TRUE(pass.IsDepthStoreActionOverridden());
}

// The clear flag decides before the requested load action: an attachment about to be cleared gets
// DontCare, since its old content would be overwritten anyway. An attachment that isn't cleared
// keeps the requested action, even Load::Clear.
TEST(RenderPassTest, BindingTurnsClearedAttachmentsToDontCare) {
  struct Row {
    const char* name;
    ClearFlag clear;
    Load colorIn, depthIn;
    Load colorOut, depthOut;
  } rows[] = {
      {"DontCare colour, colour cleared", ClearFlag::Color, Load::DontCare, Load::Load,
       Load::DontCare, Load::Load},
      {"DontCare colour, nothing cleared", ClearFlag::None, Load::DontCare, Load::Load,
       Load::DontCare, Load::Load},
      {"Load colour, colour cleared", ClearFlag::Color, Load::Load, Load::Load, Load::DontCare,
       Load::Load},
      {"Load colour, nothing cleared", ClearFlag::None, Load::Load, Load::Load, Load::Load,
       Load::Load},
      {"Clear depth, depth cleared", ClearFlag::Depth, Load::Load, Load::Clear, Load::Load,
       Load::DontCare},
      {"Clear depth, nothing cleared", ClearFlag::None, Load::Load, Load::Clear, Load::Load,
       Load::Clear},
      {"everything cleared", ClearFlag::All, Load::Load, Load::Load, Load::DontCare,
       Load::DontCare},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    CommandBuffer cmd;
    ScriptableRenderer::SetRenderTarget(cmd, RenderTargetIdentifier("_Color"),
                                        RenderTargetIdentifier("_Depth"), row.clear, {0, 0, 0, 0},
                                        Store::Store, Store::DontCare, row.colorIn, row.depthIn);
    ASSERT_GE(cmd.Commands().size(), 1u);
    // The binding has to be the first command, ahead of any clear. std::get throws if another kind
    // of command is there, which fails the test.
    auto& bind = std::get<commands::SetRenderTarget>(cmd.Commands()[0]);
    EXPECT_EQ(bind.colorLoad, row.colorOut);
    EXPECT_EQ(bind.depthLoad, row.depthOut);
    // Clearing affects the load side only, so both store actions must come through unchanged in
    // every row.
    EXPECT_EQ(bind.colorStore, Store::Store);
    EXPECT_EQ(bind.depthStore, Store::DontCare);
    // A clear adds one command of its own after the binding; with ClearFlag::None the binding
    // stands alone.
    EXPECT_EQ(cmd.Commands().size(), row.clear == ClearFlag::None ? 1u : 2u);
  }
}

class PassBindingTest : public RenderTest {};

TEST_F(PassBindingTest, TheRendererBindsAScheduledPassWithItsOwnLoadActions) {
  struct Row {
    const char* name;
    Load color, depth;
    // DontCare shows the device's marker colour in place of the old content, Clear gives zeros and
    // Load keeps the fill, so each action leaves a different pixel.
    glm::vec4 pixel;  // the screen after the binding, from a known content
  } rows[] = {
      {"DontCare colour, Clear depth", Load::DontCare, Load::Clear, CpuDevice::kMarkerColor},
      {"Clear colour, DontCare depth", Load::Clear, Load::DontCare, {0, 0, 0, 0}},
      {"Load colour, Load depth", Load::Load, Load::Load, {0.25f, 0.5f, 0.75f, 1}},
  };
  // The pass has no function to run, so it draws nothing and the pixel shows only what the binding
  // did.
  LambdaPass probe("Probe", RenderPassEvent::BeforeRendering);
  // The key must equal the feature's name in the pipeline description below, because HookFeature
  // looks its hook up by that name and does nothing when it finds none.
  HookFeature::Hooks()["probe"] = [&](ScriptableRenderer& r, RenderingData&) {
    r.EnqueuePass(&probe);
  };
  MakePipeline(Json::array({Json{{"type", "HookFeature"}, {"name", "probe"}}}));
  // The camera clears nothing, so no load action can come from a clear.
  MakeCamera("Base", {0, 0, -5})->SetClearFlags(CameraClearFlags::Nothing);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The hook enqueues the same pass object every frame, so actions changed here take effect at
    // the next RenderFrame without rebuilding the pipeline.
    probe.ConfigureColorLoadAction(row.color);
    probe.ConfigureDepthLoadAction(row.depth);
    // The previous row may have replaced the screen's content, so the known colour is filled in
    // again before each frame.
    Display::Main().Backbuffer().FillColor({0.25f, 0.5f, 0.75f, 1});
    RenderFrame();
    const CameraRecord& rec = Record("Base");
    // The search starts at the probe's own BeginSample, so bindings recorded earlier in the
    // camera's frame are skipped.
    const int bind = rec.IndexOf("SetRenderTarget", {}, rec.IndexOf("BeginSample", "Probe"));
    ASSERT_GE(bind, 0);
    const RecordedCommand& b = rec.commands[static_cast<size_t>(bind)];
    // The probe configures no target of its own, so it is bound to the camera's.
    EXPECT_EQ(b.name, "CameraTarget");
    EXPECT_EQ(b.colorLoad, row.color);
    EXPECT_EQ(b.depthLoad, row.depth);
    // With no Clear command in the record, the zero pixel of the second row can only come from the
    // load action.
    EXPECT_EQ(rec.IndexOf("Clear"), -1) << "nothing cleared";
    EXPECT_TRUE(NearColor(Pixel(5, 5), row.pixel));
  }
}

// This overload takes no load actions, so both colour targets and the depth target must fall back
// to Load. They share one binding command with a single colour action.
TEST(RenderPassTest, MultiTargetAndBlitBindingsKeepLoading) {
  CommandBuffer cmd;
  cmd.SetRenderTarget({RenderTargetIdentifier("_A"), RenderTargetIdentifier("_B")},
                      RenderTargetIdentifier("_D"));
  ASSERT_FALSE(cmd.Commands().empty());
  auto& bind = std::get<commands::SetRenderTarget>(cmd.Commands()[0]);
  EXPECT_EQ(bind.colors.size(), 2u);
  EXPECT_EQ(bind.colorLoad, Load::Load);
  EXPECT_EQ(bind.depthLoad, Load::Load);
}

}  // namespace
}  // namespace render_test
