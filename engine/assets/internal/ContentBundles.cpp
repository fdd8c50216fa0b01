// The bundles the content layer holds open, and the download cache behind remote ids.
#include "engine/assets/AssetBundle.h"
#include "engine/assets/internal/ContentFiles.h"
#include "engine/assets/internal/ContentState.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Files.h"
#include "engine/core/Md5.h"

namespace engine::internal {

BundleLease& BundleLease::operator=(BundleLease&& other) noexcept {
  if (this != &other) {
    Release();
    m_Key = std::move(other.m_Key);
    m_Bundle = std::move(other.m_Bundle);
    m_Generation = other.m_Generation;
    other.m_Bundle.reset();
  }
  return *this;
}

void BundleLease::Release() {
  if (!m_Bundle) return;
  m_Bundle.reset();
  ContentState::Get().ReleaseBundle(m_Key, m_Generation);
}

void ContentState::AcquireBundle(const ResourceLocation& location, BundleDone done) {
  std::string id;
  try {
    id = Transform(location);
  } catch (const std::exception& e) {
    done({}, FullText(e));
    return;
  }
  if (auto it = m_Bundles.find(id); it != m_Bundles.end()) {
    if (it->second.loading) {
      it->second.waiters.push_back(std::move(done));
    } else {
      ++it->second.holds;
      done(BundleLease(id, it->second.bundle, m_Generation), {});
    }
    return;
  }
  m_Bundles[id].waiters.push_back(std::move(done));
  std::uint64_t generation = m_Generation;
  Fetch(id, location.md5, [this, id, generation](const FetchResult& fetched) {
    auto it = m_Bundles.find(id);
    if (generation != m_Generation || it == m_Bundles.end()) return;
    std::shared_ptr<AssetBundle> bundle;
    std::string error = fetched.error;
    if (error.empty()) {
      auto opened = AssetBundle::Open(fetched.path);
      bundle = std::move(opened.bundle);
      error = std::move(opened.error);
    }
    auto waiters = std::exchange(it->second.waiters, {});
    if (!bundle) {
      m_Bundles.erase(it);
      for (auto& waiter : waiters) waiter({}, error);
      return;
    }
    it->second.bundle = bundle;
    it->second.loading = false;
    it->second.holds += static_cast<int>(waiters.size());
    for (auto& waiter : waiters) waiter(BundleLease(id, bundle, generation), {});
  });
}

void ContentState::ReleaseBundle(const std::string& key, std::uint64_t generation) {
  if (m_Destroying || generation != m_Generation) return;
  auto it = m_Bundles.find(key);
  if (it == m_Bundles.end() || it->second.loading) return;
  if (--it->second.holds > 0) return;
  auto bundle = std::move(it->second.bundle);
  m_Bundles.erase(it);
  bundle->Unload(true);
}

void ContentState::Fetch(const std::string& id, const std::string& md5, FetchDone done) {
  if (!IsRemoteUrl(id)) {
    done({id, {}});
    return;
  }
  // The cached file is named by a digest of the URL and the expected MD5, so neither the URL's text
  // can steer the path nor an older copy stand in for a newer bundle at the same address.
  std::string folder = CacheFolder();
  std::string file = Path::Combine(folder, Md5::ComputeHex(id + "\n" + md5) + ".content");
  if (File::Exists(file)) {
    done({file, {}});
    return;
  }
  if (!m_Downloader) {
    done({{}, "'" + id + "' is remote and no content downloader is installed"});
    return;
  }
  try {
    Directory::CreateDirectory(folder);
  } catch (const std::exception& e) {
    done({{}, FullText(e)});
    return;
  }
  std::string part = file + ".part";
  std::uint64_t generation = m_Generation;
  m_Downloader->Download(id, part, [=, this](const ContentDownloadResult& result) {
    if (generation != m_Generation) return;
    std::string error;
    try {
      if (!result.success)
        error = "downloading '" + id + "' failed: " + result.error;
      else if (!File::Exists(part))
        error = "downloading '" + id + "' produced no file";
      else if (!md5.empty()) {
        std::string actual = Md5::ComputeFileHex(part);
        if (actual != md5) error = "'" + id + "' arrived with MD5 " + actual + " instead of " + md5;
      }
      if (error.empty())
        File::Replace(part, file);
      else
        File::Delete(part);
    } catch (const std::exception& e) {
      error = FullText(e);
    }
    done(error.empty() ? FetchResult{file, {}} : FetchResult{{}, error});
  });
}

bool ContentState::ClearDownloadCache() {
  std::string folder = CacheFolder();
  try {
    if (!Directory::Exists(folder)) return true;
    // A download still under way keeps its partial file; it lands as usual.
    for (const std::string& file : Directory::GetFiles(folder))
      if (Path::GetExtension(file) != ".part") File::Delete(file);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace engine::internal
