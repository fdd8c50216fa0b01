/*
 * Turns the JSON text of the runtime settings and of a catalog into checked objects, and answers
 * key lookups on the catalog. Both Parse functions go through ParseIn and CheckFormat before they
 * read a field, and a failed check ends in Bad, which throws, so a caller gets a complete object
 * or an exception. A catalog is read in two steps: bundles first, into a name map, then entries,
 * whose dependencies are resolved against that map.
 */
#include "engine/assets/ContentCatalog.h"

#include "engine/core/Exceptions.h"
#include "engine/core/Json.h"

namespace engine {

namespace {

[[noreturn]] void Bad(const std::string& source, const std::string& what) {
  throw JsonException("'" + source + "': " + what);
}

Json ParseIn(std::string_view text, const std::string& source) {
  try {
    Json j = ParseJson(text);
    if (!j.is_object()) Bad(source, "not a JSON object");
    return j;
  } catch (const JsonException& e) {
    // Messages made by Bad start with a quote, and the object check above throws one inside this
    // try. It goes on unchanged; without this test the source name would be put in front twice.
    if (std::string_view(e.what()).starts_with("'")) throw;
    Bad(source, e.what());
  }
}

void CheckFormat(const Json& root, const std::string& source, int expected) {
  auto it = root.find("format");
  if (it == root.end() || !it->is_number_integer()) Bad(source, "no integer \"format\"");
  if (it->get<long long>() != expected)
    Bad(source, "format " + std::to_string(it->get<long long>()) + " is not supported (expected " +
                    std::to_string(expected) + ")");
}

std::string NonEmptyString(const Json& object, const char* key, const std::string& source,
                           const std::string& path) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_string() || it->get<std::string>().empty())
    Bad(source, "'" + path + "." + key + "' must be a non-empty string");
  return it->get<std::string>();
}

bool IsMd5Text(const std::string& s) {
  if (s.size() != 32) return false;
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

}  // namespace

std::string_view LocationResourceTypeName(LocationResourceType type) {
  switch (type) {
    case LocationResourceType::RuntimeSettingsData:
      return "RuntimeSettingsData";
    case LocationResourceType::CatalogData:
      return "CatalogData";
    case LocationResourceType::AssetBundle:
      return "AssetBundle";
    case LocationResourceType::Other:
      return "Other";
  }
  return "Other";
}

// With the id "{RuntimePath}/a.bundle" and the path "/data/aa", the token is found at 0, the path
// is appended and pos becomes 13; the next search finds nothing, so "/a.bundle" follows, giving
// "/data/aa/a.bundle". The search goes on in id, not in out, so a token inside runtimePath itself
// is left as it is and cannot cause an endless loop.
std::string ExpandRuntimePath(std::string_view id, const std::string& runtimePath) {
  std::string out;
  std::string_view token = ContentCatalog::kRuntimePathToken;
  for (size_t pos = 0;;) {
    size_t hit = id.find(token, pos);
    if (hit == std::string_view::npos) {
      out.append(id.substr(pos));
      return out;
    }
    out.append(id.substr(pos, hit - pos)).append(runtimePath);
    pos = hit + token.size();
  }
}

ContentRuntimeSettings ContentRuntimeSettings::Parse(std::string_view text,
                                                     const std::string& source,
                                                     const std::string& runtimePath) {
  Json root = ParseIn(text, source);
  CheckFormat(root, source, kFormatVersion);
  ContentRuntimeSettings settings;
  settings.catalog =
      ExpandRuntimePath(NonEmptyString(root, "catalog", source, "(root)"), runtimePath);
  return settings;
}

std::shared_ptr<ContentCatalog> ContentCatalog::Parse(std::string_view text,
                                                      const std::string& source,
                                                      const std::string& runtimePath) {
  Json root = ParseIn(text, source);
  CheckFormat(root, source, kFormatVersion);
  auto catalog = std::make_shared<ContentCatalog>();
  catalog->m_Source = source;
  // The default stands only when the field is absent; a locatorId that is present but empty or not
  // a string throws.
  catalog->m_LocatorId = kDefaultLocatorId;
  if (auto it = root.find("locatorId"); it != root.end())
    catalog->m_LocatorId = NonEmptyString(root, "locatorId", source, "(root)");

  // Index from bundle name to location, needed only while parsing. The same pointers go into
  // m_Bundles and into the entries' dependencies, so entries that name the same bundle share one
  // location object.
  std::map<std::string, std::shared_ptr<const ResourceLocation>, std::less<>> bundles;
  if (auto it = root.find("bundles"); it != root.end()) {
    if (!it->is_object()) Bad(source, "'bundles' must be an object");
    for (auto& [name, b] : it->items()) {
      std::string path = "bundles." + name;
      if (name.empty()) Bad(source, "a bundle has an empty name");
      if (!b.is_object()) Bad(source, "'" + path + "' must be an object");
      auto location = std::make_shared<ResourceLocation>();
      location->primaryKey = name;
      location->internalId =
          ExpandRuntimePath(NonEmptyString(b, "internalId", source, path), runtimePath);
      location->resourceType = LocationResourceType::AssetBundle;
      location->assetType = "AssetBundle";
      if (auto md5 = b.find("md5"); md5 != b.end()) {
        if (!md5->is_string() || !IsMd5Text(md5->get<std::string>()))
          Bad(source, "'" + path + ".md5' must be 32 lower-case hexadecimal digits");
        location->md5 = md5->get<std::string>();
      }
      if (auto size = b.find("size"); size != b.end()) {
        if (!size->is_number_integer() || size->get<long long>() < 0)
          Bad(source, "'" + path + ".size' must be a non-negative integer");
        location->size = size->get<std::int64_t>();
      }
      bundles[name] = location;
      // Bundles are not entered in m_ByKey, so Locate knows a bundle's name only if an entry also
      // uses it as a key, and then returns that entry's location.
      catalog->m_Bundles.push_back(location);
    }
  }

  auto entries = root.find("entries");
  if (entries == root.end() || !entries->is_array()) Bad(source, "no \"entries\" array");
  for (size_t i = 0; i < entries->size(); ++i) {
    const Json& e = (*entries)[i];
    std::string path = "entries[" + std::to_string(i) + "]";
    if (!e.is_object()) Bad(source, "'" + path + "' must be an object");
    auto keys = e.find("keys");
    if (keys == e.end() || !keys->is_array() || keys->empty())
      Bad(source, "'" + path + ".keys' must be a non-empty array");
    auto location = std::make_shared<ResourceLocation>();
    location->internalId =
        ExpandRuntimePath(NonEmptyString(e, "internalId", source, path), runtimePath);
    location->assetType = NonEmptyString(e, "type", source, path);
    location->resourceType = LocationResourceType::Other;
    auto deps = e.find("dependencies");
    if (deps == e.end() || !deps->is_array() || deps->empty())
      Bad(source, "'" + path + ".dependencies' must name the bundle that holds the asset");
    for (const Json& d : *deps) {
      if (!d.is_string()) Bad(source, "'" + path + ".dependencies' must hold bundle names");
      auto b = bundles.find(d.get<std::string>());
      if (b == bundles.end())
        Bad(source,
            "'" + path + ".dependencies' names the unknown bundle '" + d.get<std::string>() + "'");
      location->dependencies.push_back(b->second);
    }
    std::vector<std::string> entryKeys;
    for (const Json& k : *keys) {
      if (!k.is_string() || k.get<std::string>().empty())
        Bad(source, "'" + path + ".keys' must hold non-empty strings");
      entryKeys.push_back(k.get<std::string>());
    }
    location->primaryKey = entryKeys.front();
    for (auto& key : entryKeys) {
      auto& list = catalog->m_ByKey[key];
      // An empty list means the key is new, so m_KeyOrder gets each key once, in order of first
      // appearance. This must run before the push below, which makes the list non-empty.
      if (list.empty()) catalog->m_KeyOrder.push_back(key);
      // Comparing with the last element is enough: a location is added only during its own entry,
      // so a key repeated there, as in ["a", "a"], finds it at the back. Another entry with the
      // key "a" has its own location and is appended, which gives two.
      if (list.empty() || list.back() != location) list.push_back(location);
    }
  }
  return catalog;
}

// The reference points into the catalog, or to a shared empty list for an unknown key, so it must
// not be used after the catalog is gone. std::less<> lets find take the string_view without
// building a string.
const std::vector<std::shared_ptr<const ResourceLocation>>& ContentCatalog::Locate(
    std::string_view key) const {
  static const std::vector<std::shared_ptr<const ResourceLocation>> kNone;
  auto it = m_ByKey.find(key);
  return it == m_ByKey.end() ? kNone : it->second;
}

std::vector<std::string> ContentCatalog::Keys() const { return m_KeyOrder; }

}  // namespace engine
