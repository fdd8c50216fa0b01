// A behaviour that writes every lifecycle call to a shared trace as "<name>.<Call>".
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace testing_support {

struct Trace {
  std::vector<std::string> calls;
  void Add(std::string s) { calls.push_back(std::move(s)); }
  void Clear() { calls.clear(); }
};

class Recorder : public engine::Behaviour {
 public:
  static inline Trace* s_Trace = nullptr;
  std::string tag = "r";

  void Awake() override { Add("Awake"); }
  void OnEnable() override { Add("OnEnable"); }
  void Start() override { Add("Start"); }
  void Update() override {
    if (recordUpdates) Add("Update");
  }
  void LateUpdate() override {
    if (recordUpdates) Add("LateUpdate");
  }
  void OnDisable() override { Add("OnDisable"); }
  void OnDestroy() override { Add("OnDestroy"); }
  void OnTransformParentChanged() override { Add("ParentChanged"); }

  bool recordUpdates = true;

 private:
  void Add(const char* call) {
    if (s_Trace) s_Trace->Add(tag + "." + call);
  }
};

}  // namespace testing_support
