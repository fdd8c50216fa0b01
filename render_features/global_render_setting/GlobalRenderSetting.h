// Publishes named global shader values configured on the renderer asset: its textures once, when
// the feature is created, and its floats every frame at the very start of each base camera (pass
// event 0). The game code, GlobalRenderSettingDark and the render-objects pass change or read the
// floats by exact, case-sensitive name; a reset puts a float back to its configured value. The
// feature created last is reachable through instance(); disposing any feature empties it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/render/ScriptableRenderPass.h"
#include "engine/render/ScriptableRendererFeature.h"
#include "render_features/global_render_setting/FloatSetting.h"

class GlobalRenderSetting : public engine::ScriptableRendererFeature {
 public:
  class GlobalRenderSettingPass : public engine::ScriptableRenderPass {
   public:
    explicit GlobalRenderSettingPass(engine::RenderPassEvent evt);
    // The list it publishes; shared with its owner, not copied.
    void SetFloatSettings(const std::vector<FloatSetting>* list) { m_FloatSettings = list; }
    void Execute(engine::ScriptableRenderContext& context,
                 engine::RenderingData& renderingData) override;

   private:
    const std::vector<FloatSetting>* m_FloatSettings = nullptr;
  };

  ~GlobalRenderSetting() override;
  using engine::ScriptableRendererFeature::Dispose;

  static GlobalRenderSetting* instance() { return s_Instance; }

  // The first per-frame entry with that name takes the value; other names change nothing.
  void SetFloatValue(const std::string& name, float value);
  // The per-frame value of the first entry with that name; 0 when there is none.
  float GetFloatValue(const std::string& name) const;
  // The configured value of the first entry with that name; 0 when there is none.
  float GetFloatValueRaw(const std::string& name) const;
  // Every per-frame entry at an index where the configured list has that name gets the configured
  // entry back.
  void ResetFloatValue(const std::string& name);

  void Create() override;
  void AddRenderPasses(engine::ScriptableRenderer& renderer,
                       engine::RenderingData& renderingData) override;

  const std::vector<FloatSetting>& PerFrameFloatSettings() const { return m_PerFrameFloatSettings; }

  std::vector<TextureSetting> textureSettings;
  std::vector<FloatSetting> floatSettings;

  static void DescribeFields(engine::FieldTable<GlobalRenderSetting>& f);
  // Forgets the feature created last (a fresh process has none).
  static void ResetInstance() { s_Instance = nullptr; }

 protected:
  void Dispose(bool disposing) override;

 private:
  std::vector<FloatSetting> m_PerFrameFloatSettings;
  std::unique_ptr<GlobalRenderSettingPass> m_RenderSettingPass;
  static inline GlobalRenderSetting* s_Instance = nullptr;
};
