// Scene component: publishes its dark power as the global float "_GlobalDarkPow" through the global
// render settings every frame, and puts the configured value back when it is disabled. It runs the
// same way in the editor as in play; the value takes effect only when "_GlobalDarkPow" is one of
// the configured floats.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Fields.h"

class GlobalRenderSettingDark : public engine::Behaviour {
 public:
  bool ExecuteAlways() const override { return true; }
  void Update() override;
  void OnDisable() override;

  float DarkPower() const { return m_DarkPower; }
  void SetDarkPower(float value) { m_DarkPower = value; }

  static void DescribeFields(engine::FieldTable<GlobalRenderSettingDark>& f) {
    f.Field("m_DarkPower", &GlobalRenderSettingDark::m_DarkPower);
  }

 private:
  float m_DarkPower = 1.0f;
};
