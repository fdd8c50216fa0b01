/*
 * Builds widget trees from JSON and checks that components get their fields, that references
 * between nodes resolve, and that bad values stop the whole document. The tests parse a text, hand
 * it to Documents with a name used in error messages, and then look up components by path below
 * the returned root. Sprite fields draw on the package, so its resources have to be installed
 * before a document that names them is instantiated. The last test reads a sample dialog from the
 * source tree in place of inline JSON.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Documents.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Files.h"
#include "engine/core/GameObject.h"
#include "engine/media/AudioSource.h"
#include "engine/media/VideoPlayer.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "tests/support/PackageFixture.h"
#include "tests/support/PngBytes.h"
#include "tests/support/TestEngine.h"

using namespace engine;

namespace {

class UiDocumentTest : public testing_support::EngineTest {
 protected:
  UiDocumentTest() {
    m_Package.SetResource("ageTip.png", ui_test::PngBytes(64, 32));
    m_Package.Install();
  }

  // The path is relative to the root and leaves out its name. A missing node and a missing
  // component both give null, so callers check the result before using it. The root itself must
  // not be null.
  template <class T>
  static T* At(GameObject* root, const std::string& path) {
    Transform* t = root->GetTransform().Find(path);
    return t ? t->GetGameObject().GetComponent<T>() : nullptr;
  }

  testing_support::PackageFixture m_Package;
};

// Several values are picked to show a rule: the slider's 250 lies above its maximum of 100, the
// volume of 3 above full volume, and the pivot gives one axis only. The video node refers to the
// Camera node, which comes after it in the text, so references can only be resolved once the later
// nodes exist.
const char* kScreen = R"({"objects": [{
  "name": "Loading", "layer": "UI",
  "components": [{"type": "Canvas"}, {"type": "CanvasGroup", "fields": {"m_Alpha": 0.5}},
                 {"type": "RectTransform", "fields": {"m_SizeDelta": [1280, 720]}}],
  "children": [
    {"name": "txt_desc", "components": [
      {"type": "RectTransform", "fields": {"m_AnchorMin": [0, 0], "m_AnchorMax": [1, 0],
                                           "m_Pivot": {"y": 0}, "m_AnchoredPosition": [0, 40],
                                           "m_SizeDelta": [-100, 30]}},
      {"type": "Text", "fields": {"m_Text": "", "m_Color": [1, 1, 0.5, 1], "m_FontSize": 22}}]},
    {"name": "node_slider", "active": false, "components": [
      {"type": "Slider", "fields": {"m_MinValue": 0, "m_MaxValue": 100, "m_WholeNumbers": true,
                                    "m_Value": 250}}]},
    {"name": "img_age_tip", "active": false, "components": [
      {"type": "Image", "fields": {"m_Sprite": "ageTip", "m_RaycastTarget": false}}]},
    {"name": "mask", "components": [
      {"type": "Image", "enabled": false, "fields": {"m_Sprite": "", "m_Color": [0, 0, 0, 0]}}]},
    {"name": "preview", "components": [
      {"type": "RawImage", "fields": {"m_UVRect": [0, 0, 0.5, 1]}}]},
    {"name": "btn_skip", "components": [{"type": "Button", "fields": {"m_Interactable": false}}]},
    {"name": "Video", "components": [
      {"type": "VideoPlayer", "fields": {
        "m_VideoClip": {"name": "opening", "length": 4.5}, "m_PlayOnAwake": false,
        "m_RenderMode": 1, "m_AudioOutputMode": 1,
        "m_TargetCamera": "Loading/Camera", "m_TargetAudioSources": ["Loading/Camera"]}}]},
    {"name": "Camera", "components": [
      {"type": "Camera"},
      {"type": "AudioSource", "fields": {"m_audioClip": "bgm", "m_Volume": 3, "Loop": true,
                                         "m_PlayOnAwake": false}}]}
  ]}]})";

}  // namespace

TEST_F(UiDocumentTest, ATemplateSetsWidgetAndMediaFieldsAndReferences) {
  GameObject* root = Documents::InstantiateTemplate(ParseJson(kScreen), "HotUpdate/Loading");
  ASSERT_NE(root, nullptr);
  ASSERT_NE(root->GetComponent<CanvasGroup>(), nullptr);
  EXPECT_FLOAT_EQ(root->GetComponent<CanvasGroup>()->Alpha(), 0.5f);

  auto* desc = At<Text>(root, "txt_desc");
  ASSERT_NE(desc, nullptr);
  EXPECT_EQ(desc->GetText(), "");
  EXPECT_EQ(desc->FontSize(), 22);
  EXPECT_EQ(desc->GetColor(), glm::vec4(1, 1, 0.5f, 1));
  auto& descRect = desc->GetRectTransform();
  EXPECT_EQ(descRect.Pivot(), glm::vec2(0.5f, 0.0f));  // only y given
  // The anchors span the parent's full width of 1280, and the size delta takes off 100, leaving
  // 1180. With the pivot at the middle the left edge is at -590. Vertically the anchors meet, so
  // the height is the delta's 30. The rect is measured from the pivot, so the anchored position of
  // 40 does not appear in it.
  EXPECT_EQ(descRect.Rect(), (UiRect{-590.0f, 0.0f, 1180.0f, 30.0f}));

  auto* slider = At<Slider>(root, "node_slider");
  ASSERT_NE(slider, nullptr);
  EXPECT_FLOAT_EQ(slider->Value(), 100.0f);  // clamped into its range
  EXPECT_TRUE(slider->WholeNumbers());

  // This node and the slider's are inactive, yet the path lookup finds them and their fields have
  // been set.
  auto* ageTip = At<Image>(root, "img_age_tip");
  ASSERT_TRUE(ageTip && ageTip->GetSprite());
  EXPECT_EQ(ageTip->GetSprite()->PixelWidth(), 64);
  EXPECT_FALSE(ageTip->RaycastTarget());
  auto* mask = At<Image>(root, "mask");
  ASSERT_NE(mask, nullptr);
  EXPECT_EQ(mask->GetSprite(), nullptr);
  EXPECT_FALSE(mask->Enabled());
  EXPECT_FLOAT_EQ(mask->Alpha(), 0.0f);

  ASSERT_NE(At<RawImage>(root, "preview"), nullptr);
  ASSERT_NE(At<Button>(root, "btn_skip"), nullptr);
  EXPECT_EQ(At<RawImage>(root, "preview")->UvRect(), glm::vec4(0, 0, 0.5f, 1));
  EXPECT_EQ(At<RawImage>(root, "preview")->GetTexture(), nullptr);
  EXPECT_FALSE(At<Button>(root, "btn_skip")->Interactable());

  auto* video = At<VideoPlayer>(root, "Video");
  ASSERT_TRUE(video && video->Clip());
  EXPECT_EQ(video->Clip()->name, "opening");
  EXPECT_DOUBLE_EQ(video->Length(), 4.5);
  EXPECT_FALSE(video->PlayOnAwake());
  // The document stores enum fields as numbers. The 1 in each of the two mode fields is read
  // against that field's own enum.
  EXPECT_EQ(video->GetRenderMode(), VideoRenderMode::CameraNearPlane);
  EXPECT_EQ(video->AudioOutputMode(), VideoAudioOutputMode::AudioSource);
  // In the document the reference is written with the root's name in front, Loading/Camera, while
  // this lookup starts below the root.
  EXPECT_EQ(video->TargetCamera(), At<Camera>(root, "Camera"));
  auto* audio = At<AudioSource>(root, "Camera");
  ASSERT_NE(audio, nullptr);
  EXPECT_EQ(video->GetTargetAudioSource(0), audio);
  EXPECT_EQ(audio->Clip(), "bgm");
  // The 3 from the document is clamped to 1.
  EXPECT_FLOAT_EQ(audio->Volume(), 1.0f);
  EXPECT_TRUE(audio->Loop());
  EXPECT_FALSE(audio->IsPlaying());
}

TEST_F(UiDocumentTest, BadWidgetFieldsFailTheDocumentNamingIt) {
  m_Package.SetResource("broken.png", "not a png at all, just some text bytes");
  // The package is installed again so that the resource added after the fixture's constructor can
  // be loaded.
  m_Package.Install();
  struct Case {
    const char* fields;
    const char* type;
    const char* says;
  };
  // The last column is a part of the message that points to the cause: the field, a nested member
  // such as m_VideoClip.length, or the path that was not found. For the broken PNG the sprite's
  // own error text comes after the field's name.
  const Case cases[] = {
      {R"({"m_Sprite": "broken"})", "Image", "field 'm_Sprite': sprite 'broken' is not a PNG"},
      {R"({"m_Sprite": 7})", "Image", "m_Sprite"},
      {R"({"m_Value": "full"})", "Slider", "m_Value"},
      {R"({"m_VideoClip": {"length": "long"}})", "VideoPlayer", "m_VideoClip.length"},
      {R"({"m_TargetCamera": "Nowhere/Camera"})", "VideoPlayer", "Nowhere/Camera"},
      {R"({"m_AnchorMin": [0, 0, 0]})", "RectTransform", "m_AnchorMin"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    // One object with one component, so the field under test is the only thing that can fail.
    std::string doc = std::string(R"({"objects": [{"name": "Bad", "components": [{"type": ")") +
                      c.type + R"(", "fields": )" + c.fields + "}]}]}";
    try {
      Documents::InstantiateTemplate(ParseJson(doc), "HotUpdate/Bad");
      ADD_FAILURE() << "accepted";
    } catch (const JsonException& e) {
      std::string what = e.what();
      EXPECT_NE(what.find("document 'HotUpdate/Bad'"), std::string::npos) << what;
      EXPECT_NE(what.find(c.says), std::string::npos) << what;
    }
  }
  // None of the failed documents left its object behind, though each had named one.
  EXPECT_EQ(GameObject::Find("Bad"), nullptr);
}

TEST_F(UiDocumentTest, TheSampleConfirmDialogHasTheNodesTheLoadingScreenUses) {
  // The dialog is read from the sample package itself, so renaming or moving one of the nodes
  // listed below in that file fails this test.
  std::string text = File::ReadAllText(
      std::string(GC_SOURCE_DIR) + "/samples/package/resources/HotUpdate/Hot_Confirm.prefab.json");
  // The dialog is created below an existing object, and the paths that follow start at the dialog
  // and not at this parent.
  GameObject* ui = GameObject::Create("UI");
  GameObject* dialog =
      Documents::InstantiateTemplate(ParseJson(text), "HotUpdate/Hot_Confirm", &ui->GetTransform());
  ASSERT_NE(dialog, nullptr);
  EXPECT_NE(dialog->GetComponent<Canvas>(), nullptr);
  for (const char* path :
       {"title", "desc", "node_btn_layout/btn_cancel/text", "node_btn_layout/btn_confirm/text"}) {
    SCOPED_TRACE(path);
    EXPECT_NE(At<Text>(dialog, path), nullptr);
  }
  for (const char* path :
       {"node_btn_layout/btn_cancel", "node_btn_layout/btn_confirm", "btn_close"}) {
    SCOPED_TRACE(path);
    auto* button = At<Button>(dialog, path);
    ASSERT_NE(button, nullptr);
    int clicks = 0;
    // The handler stays on the button after this pass of the loop, while the counter it refers to
    // does not. The button must not be clicked again later.
    button->OnClick().Add([&] { ++clicks; });
    EXPECT_TRUE(button->Click());
    EXPECT_EQ(clicks, 1);
  }
}
