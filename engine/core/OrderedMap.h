// A map that keeps its keys in insertion order (a JSON object's member order), with hashed lookup.
// Read from and written to JSON as an object.
#pragma once

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/FieldCodecs.h"

namespace engine {

// Entries live in a vector in insertion order, and a hash index maps each key to its position
// there, so lookup is hashed while iteration follows the vector. The two must agree after every
// change. Iterators expose the stored key as writable, but changing it would leave the index
// pointing under the old key.
template <class V>
class OrderedMap {
 public:
  using value_type = std::pair<std::string, V>;
  using iterator = typename std::vector<value_type>::iterator;
  using const_iterator = typename std::vector<value_type>::const_iterator;

  size_t size() const { return m_Items.size(); }
  bool empty() const { return m_Items.empty(); }
  iterator begin() { return m_Items.begin(); }
  iterator end() { return m_Items.end(); }
  const_iterator begin() const { return m_Items.begin(); }
  const_iterator end() const { return m_Items.end(); }

  bool Contains(const std::string& key) const { return m_Index.count(key) != 0; }
  // The pointer aims into the vector, so a later insertion, removal or Clear can invalidate it.
  V* Find(const std::string& key) {
    auto it = m_Index.find(key);
    return it == m_Index.end() ? nullptr : &m_Items[it->second].second;
  }
  const V* Find(const std::string& key) const {
    auto it = m_Index.find(key);
    return it == m_Index.end() ? nullptr : &m_Items[it->second].second;
  }
  // Inserts at the end or replaces in place (keeping the key's position).
  V& Set(const std::string& key, V value) {
    if (V* existing = Find(key)) return *existing = std::move(value);
    // The size before the append is the position the new item will take: with two items stored,
    // the third is indexed as 2.
    m_Index.emplace(key, m_Items.size());
    m_Items.emplace_back(key, std::move(value));
    return m_Items.back().second;
  }
  // A missing key is inserted with a default value; use Find for a lookup that must not grow the
  // map.
  V& operator[](const std::string& key) {
    if (V* existing = Find(key)) return *existing;
    return Set(key, V{});
  }
  bool Remove(const std::string& key) {
    auto it = m_Index.find(key);
    if (it == m_Index.end()) return false;
    m_Items.erase(m_Items.begin() + static_cast<long>(it->second));
    // Erasing shifts every later item down by one, so removing the first of a, b, c moves b from 1
    // to 0 and c from 2 to 1. The index is rebuilt to match, which makes removal linear in the
    // map's size.
    Reindex();
    return true;
  }
  void Clear() {
    m_Items.clear();
    m_Index.clear();
  }

 private:
  void Reindex() {
    m_Index.clear();
    for (size_t i = 0; i < m_Items.size(); ++i) m_Index.emplace(m_Items[i].first, i);
  }
  std::vector<value_type> m_Items;
  std::unordered_map<std::string, size_t> m_Index;
};

namespace internal {

template <class V>
struct FieldCodec<OrderedMap<V>> {
  static void Read(const Json& j, OrderedMap<V>& out, ReadContext* ctx, const std::string& path) {
    if (!j.is_object()) ThrowFieldType(path, "an object", j);
    // Earlier entries are dropped rather than merged, but only after the type check, so a value
    // that is not an object leaves the map unchanged.
    out.Clear();
    for (auto it = j.begin(); it != j.end(); ++it) {
      V value{};
      FieldCodec<V>::Read(it.value(), value, ctx, path + "." + it.key());
      out.Set(it.key(), std::move(value));
    }
  }
  static Json Write(const OrderedMap<V>& map) {
    Json out = Json::object();
    for (auto& [k, v] : map) out[k] = FieldCodec<V>::Write(v);
    return out;
  }
};

}  // namespace internal
}  // namespace engine
