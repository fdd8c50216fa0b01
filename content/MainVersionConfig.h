// The version service's answer: result code, message and the data with the content version ids,
// the content root, the allow flag and the application info whose "config" is a JSON text of extra
// switches.
#pragma once

#include <string>

#include "engine/core/Fields.h"

class MainVCfgDataAppInfo {
 public:
  std::string flag;
  std::string name;
  std::string os_type;
  std::string config;  // a JSON text of extra switches
  std::string status;

  static void DescribeFields(engine::FieldTable<MainVCfgDataAppInfo>& f);
};

class MainVCfgData {
 public:
  std::string intranet;    // content version id for devices allowed the internal version
  std::string extranet;    // content version id for every other device
  std::string patch_link;  // content root on the content server
  bool is_allow = false;   // only a JSON true qualifies
  MainVCfgDataAppInfo app_info;

  static void DescribeFields(engine::FieldTable<MainVCfgData>& f);
};

class MainVersionConfig {
 public:
  int resultCode = 0;  // 200 means success
  std::string message;
  MainVCfgData data;

  static void DescribeFields(engine::FieldTable<MainVersionConfig>& f);
};
