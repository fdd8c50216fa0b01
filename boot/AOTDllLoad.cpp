// The managed-code loading: the managed-code bundle is opened from the first of its candidate paths
// that opens (debug folder, installed copy, packaged copy), the supplementary metadata of
// "patchedAOTAssemblyList" is added, then the assemblies of "HotUpdateAssemblyList" are loaded.
// Everything runs synchronously inside LoadHotUpdateDll on the main thread.
#include <fmt/format.h>

#include "boot/AOT.h"
#include "engine/assets/ManagedRuntime.h"
#include "engine/core/Application.h"
#include "engine/core/Assert.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"

using namespace engine;

namespace GameAOT {

namespace {

// Lines separated by "\n" or "\r\n" (one separator), empty ones skipped, nothing trimmed.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    size_t end = text.find('\n', start);
    std::string line = text.substr(start, end == std::string::npos ? end : end - start);
    if (end != std::string::npos && !line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(std::move(line));
    if (end == std::string::npos) return lines;
    start = end + 1;
  }
}

// Every ".dll" removed, left to right; the result is not searched again.
std::string WithoutDll(const std::string& name) {
  static constexpr std::string_view kDll = ".dll";
  std::string out;
  size_t start = 0;
  for (size_t at = name.find(kDll); at != std::string::npos; at = name.find(kDll, start)) {
    out.append(name, start, at - start);
    start = at + kDll.size();
  }
  out.append(name, start, std::string::npos);
  return out;
}

std::span<const std::uint8_t> ImageBytes(const TextAsset& asset) {
  return std::span(asset.GetBytes().data(), asset.GetBytes().size());
}

}  // namespace

void AOT::FailDllLoad(const std::string& reason) {
  Log::Error("[AOT] " + reason);
  m_DllLoadFailed = true;
  Application::Quit(kDllLoadFailureExitCode);
}

std::shared_ptr<AssetBundle> AOT::OpenDllBundle() {
  std::vector<std::string> reasons;
  for (size_t i = 0; i < m_BundleLoadPaths.size(); ++i) {
    const std::string& path = m_BundleLoadPaths[i];
    // The packaged copy lives inside the application package, where no existence test works.
    bool last = i + 1 == m_BundleLoadPaths.size();
    if (!last && !File::Exists(path)) {
      reasons.push_back(path + ": no such file");
      continue;
    }
    AssetBundleOpenResult opened = AssetBundle::Open(path);
    if (opened.bundle) return opened.bundle;
    reasons.push_back(opened.error);
  }
  std::string tried;
  for (const std::string& reason : reasons) tried += (tried.empty() ? "" : "; ") + reason;
  if (tried.empty()) tried = "its places are not known before the bootstrap starts";
  FailDllLoad(std::string(CSharpDllBundleName) + " opens from none of its places: " + tried);
  return nullptr;
}

std::shared_ptr<TextAsset> AOT::LoadDllBytes(const std::string& dllName) {
  if (!m_Bundle) {
    m_Bundle = OpenDllBundle();
    if (!m_Bundle) return nullptr;
    if (openDebug) Log::Info("[AOT] load " + dllName + " success! from file " + m_Bundle->Path());
  }
  try {
    return m_Bundle->LoadAsset<TextAsset>(dllName);
  } catch (const IOException& e) {
    FailDllLoad(std::string("the managed-code bundle cannot be read: ") + e.what());
    return nullptr;
  }
}

std::optional<std::vector<std::string>> AOT::LoadDllList(const char* listName) {
  std::shared_ptr<TextAsset> list = LoadDllBytes(listName);
  if (m_DllLoadFailed) return std::nullopt;
  if (!list) {
    FailDllLoad("the managed-code bundle " + m_Bundle->Path() + " holds no list \"" + listName +
                "\"");
    return std::nullopt;
  }
  return SplitLines(list->Text());
}

void AOT::LoadMetaDataDlls() {
  Log::Info("[AOT] load meta data start!");
  std::optional<std::vector<std::string>> lines = LoadDllList(PatchedAOTAssemblyList);
  if (!lines) return;
  for (const std::string& line : *lines) {
    std::shared_ptr<TextAsset> image = LoadDllBytes(WithoutDll(line));
    if (m_DllLoadFailed) return;
    if (!image) {
      TrackEvent("start_update_main_asset_error", "{}");
      continue;
    }
    // Metadata only widens what the ahead-of-time code can run; its result is not a reason to stop.
    (void)ManagedRuntime::LoadMetadataForAOTAssembly(ImageBytes(*image), MetadataMode::SuperSet);
  }
}

void AOT::LoadPackagesDlls() {
  Log::Info("[AOT] load packages dll Start");
  std::optional<std::vector<std::string>> lines = LoadDllList(HotUpdateAssemblyList);
  if (!lines) return;
  const int count = static_cast<int>(lines->size());
  for (int i = 0; i < count; ++i) {
    const std::string& line = (*lines)[static_cast<size_t>(i)];
    std::shared_ptr<TextAsset> image = LoadDllBytes(line);
    if (m_DllLoadFailed) return;
    Log::Info(fmt::format("[AOT] load packages dll Start {0} {1} {2}", i, line,
                          image ? "False" : "True"));
    s_Instance->OnDllLoad.Invoke(i + 1, count);
    if (!image) {
      FailDllLoad("the managed-code bundle " + m_Bundle->Path() + " holds no assembly \"" + line +
                  "\" listed in \"" + HotUpdateAssemblyList + "\"");
      return;
    }
    AssemblyLoadResult loaded = ManagedRuntime::LoadAssembly(ImageBytes(*image));
    if (loaded.code != LoadImageErrorCode::OK) {
      FailDllLoad("the assembly \"" + line + "\" of " + m_Bundle->Path() +
                  " is rejected by the managed-code runtime: " +
                  std::string(LoadImageErrorCodeName(loaded.code)));
      return;
    }
  }
}

void AOT::LoadHotUpdateDll() {
  ENGINE_ASSERT(s_Instance, "LoadHotUpdateDll before the bootstrap woke");
  TrackEvent("start_update_main_asset", "{}");
  LoadMetaDataDlls();
  if (m_DllLoadFailed) return;
  LoadPackagesDlls();
  if (m_DllLoadFailed) return;
  TrackEvent("start_update_main_asset_end", "{}");
  s_Instance->OnDllLoadComplete.Invoke();
}

}  // namespace GameAOT
