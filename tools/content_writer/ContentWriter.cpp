/*
 * Collects assets and catalog records in memory, then serialises them in one go as a zip bundle, a
 * JSON settings file or a binary assembly image. The typed add methods of BundleWriter all turn
 * their input into bytes and pass through Add, and nothing reaches the disk until Write.
 * CatalogWriter builds up JSON in the same chained style and wraps the result in a one-asset
 * bundle, so a catalog has the same container as the content it lists. Format versions and fixed
 * entry names come from the engine's reader classes, which keeps both sides on the same constants.
 */
#include "tools/content_writer/ContentWriter.h"

#include "engine/assets/AssemblyImage.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/ContentCatalog.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Md5.h"
#include "engine/core/ZipArchive.h"

using namespace engine;

namespace tools {

namespace {

Bytes ToBytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

// Appends the low `size` bytes, least significant first, and drops higher bits: 0x0102 with size 2
// gives 02 01. `size` must not exceed 4, since shifting a 32-bit value by 32 is undefined.
void PutLe(Bytes& out, std::uint32_t value, int size) {
  for (int i = 0; i < size; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

}  // namespace

BundleWriter& BundleWriter::Add(std::string name, std::string type, Bytes bytes) {
  m_Assets.push_back({std::move(name), std::move(type), std::move(bytes)});
  return *this;
}

BundleWriter& BundleWriter::AddText(std::string name, std::string_view text) {
  return Add(std::move(name), "TextAsset", ToBytes(text));
}

BundleWriter& BundleWriter::AddBytes(std::string name, Bytes bytes) {
  return Add(std::move(name), "TextAsset", std::move(bytes));
}

BundleWriter& BundleWriter::AddScene(std::string name, const Json& document) {
  return Add(std::move(name), "Scene", ToBytes(DumpJson(document)));
}

BundleWriter& BundleWriter::AddJson(std::string name, std::string type, const Json& payload) {
  return Add(std::move(name), std::move(type), ToBytes(DumpJson(payload)));
}

void BundleWriter::Write(const std::string& path) const {
  Json manifest = {{"format", AssetBundle::kFormatVersion}};
  if (!m_Name.empty()) manifest["name"] = m_Name;
  Json assets = Json::array();
  ZipWriter zip;
  for (size_t i = 0; i < m_Assets.size(); ++i) {
    // Entries are numbered: asset names are free text, zip entry names had better not be.
    std::string entry = "assets/" + std::to_string(i);
    // The index links the manifest record to its zip entry, so two assets with the same name still
    // get separate entries.
    assets.push_back({{"name", m_Assets[i].name}, {"type", m_Assets[i].type}, {"entry", entry}});
    zip.Add(entry, m_Assets[i].bytes);
  }
  manifest["assets"] = std::move(assets);
  zip.Add(AssetBundle::kManifestEntry, std::string_view(DumpJson(manifest, 2)));
  zip.Write(path);
}

CatalogWriter& CatalogWriter::AddBundle(std::string name, std::string internalId, std::string md5,
                                        std::int64_t size) {
  Json bundle = {{"internalId", std::move(internalId)}};
  if (!md5.empty()) bundle["md5"] = std::move(md5);
  if (size > 0) bundle["size"] = size;
  // Adding a name again replaces the earlier record, whereas AddEntry appends even when keys
  // repeat.
  m_Bundles[std::move(name)] = std::move(bundle);
  return *this;
}

// The file is read during this call, so it must already be in its final form; rewriting it
// afterwards leaves the recorded hash and size stale.
CatalogWriter& CatalogWriter::AddBundleFile(std::string name, std::string internalId,
                                            const std::string& file) {
  return AddBundle(std::move(name), std::move(internalId), Md5::ComputeFileHex(file),
                   File::Length(file));
}

CatalogWriter& CatalogWriter::AddEntry(std::vector<std::string> keys, std::string internalId,
                                       std::string type, std::vector<std::string> dependencies) {
  m_Entries.push_back({{"keys", std::move(keys)},
                       {"internalId", std::move(internalId)},
                       {"type", std::move(type)},
                       {"dependencies", std::move(dependencies)}});
  return *this;
}

Json CatalogWriter::ToJson() const {
  return {{"format", ContentCatalog::kFormatVersion},
          {"locatorId", m_LocatorId},
          {"bundles", m_Bundles},
          {"entries", m_Entries}};
}

void CatalogWriter::Write(const std::string& path) const {
  BundleWriter("catalog").AddText(ContentCatalog::kCatalogAsset, DumpJson(ToJson(), 2)).Write(path);
}

void WriteContentSettings(const std::string& path, const std::string& catalogId) {
  Json settings = {{"format", ContentRuntimeSettings::kFormatVersion}, {"catalog", catalogId}};
  File::WriteAllText(path, DumpJson(settings, 2));
}

// The fields are packed without padding. For the name "Game", the name starts at offset 8, the
// payload size at 12, the 16-byte digest at 16 and the payload at 32. The digest covers the
// payload only, not the header or name.
Bytes BuildAssemblyImage(std::string_view name, std::span<const std::uint8_t> payload) {
  if (!AssemblyImage::IsValidName(name))
    throw ArgumentException("'" + std::string(name) + "' is not a valid assembly name");
  // The size is stored in four bytes, so a larger payload would have its length cut by the cast
  // below.
  if (payload.size() > 0xFFFFFFFFu) throw ArgumentException("the payload is too large");
  Bytes out(AssemblyImage::kMagic, AssemblyImage::kMagic + 4);
  PutLe(out, AssemblyImage::kFormatVersion, 2);
  PutLe(out, static_cast<std::uint32_t>(name.size()), 2);
  out.insert(out.end(), name.begin(), name.end());
  PutLe(out, static_cast<std::uint32_t>(payload.size()), 4);
  Md5::Digest digest = Md5::Compute(payload);
  out.insert(out.end(), digest.begin(), digest.end());
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

}  // namespace tools
