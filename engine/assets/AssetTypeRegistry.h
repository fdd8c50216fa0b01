// What each asset type of a bundle becomes when it is loaded: a factory per type name, given the
// asset's stored bytes. The engine registers its plain data types (AssetTypes.h); a facility that
// owns richer objects (the render layer's materials, meshes and shaders) registers its own factory
// under the same name, which replaces the plain one for every later load.
//
// Process-wide; register at start-up on the main thread.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Files.h"
#include "engine/core/Json.h"
#include "engine/core/Object.h"

namespace engine {

class AssetBundle;

// One asset being made: its bytes, and a way to reach the assets it refers to.
class AssetReadContext {
 public:
  AssetReadContext(const std::string& name, const std::string& type, const Bytes& bytes,
                   AssetBundle& bundle)
      : m_Name(name), m_Type(type), m_Bytes(bytes), m_Bundle(bundle) {}

  const std::string& Name() const { return m_Name; }
  const std::string& Type() const { return m_Type; }
  const Bytes& GetBytes() const { return m_Bytes; }
  AssetBundle& Bundle() const { return m_Bundle; }
  // The bytes as UTF-8 text, a leading byte-order mark dropped.
  std::string Text() const;
  // The bytes as JSON; JsonException (position only) when they are not.
  Json ParseJson() const;
  // Another asset by name and type name: this bundle first, then the other loaded bundles in load
  // order. Null when none holds one; throws as AssetBundle::LoadAsset does.
  std::shared_ptr<Object> Reference(std::string_view name, std::string_view type) const;

 private:
  const std::string& m_Name;
  const std::string& m_Type;
  const Bytes& m_Bytes;
  AssetBundle& m_Bundle;
};

// Makes the asset; throws (JsonException, ArgumentException, ...) when the bytes do not fit the
// type. A null result counts as a rejection.
using AssetFactory = std::function<std::shared_ptr<Object>(const AssetReadContext&)>;

class AssetTypeRegistry {
 public:
  // The process's registry, with the engine's types registered on first use.
  static AssetTypeRegistry& Global();

  // Replaces any factory of that name.
  void Register(std::string typeName, AssetFactory factory);
  const AssetFactory* Find(std::string_view typeName) const;
  bool Contains(std::string_view typeName) const { return Find(typeName) != nullptr; }
  // Puts the engine's own factories back (tests that replaced one).
  void RegisterBuiltInTypes();

 private:
  std::map<std::string, AssetFactory, std::less<>> m_Factories;
};

}  // namespace engine
