#include "engine/core/Json.h"

#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Exceptions.h"

namespace engine {

namespace {

// Builds the value as nlohmann's own parser does (a repeated key keeps its first place and takes
// the last value), only faster for large objects, such as the version configuration's table of
// thousands of bundles: an ordered object finds a key by a linear search, and its members (whose
// keys are const) are copied, not moved, whenever its storage grows. So an object's members are
// gathered in a plain vector, repeated keys of a large one are found through an index, and the
// object is built once, at its end, at its final size.
class OrderedDomBuilder {
 public:
  explicit OrderedDomBuilder(Json& root) : m_Root(root) {}

  bool null() { return Put(nullptr); }
  bool boolean(bool value) { return Put(value); }
  bool number_integer(Json::number_integer_t value) { return Put(value); }
  bool number_unsigned(Json::number_unsigned_t value) { return Put(value); }
  bool number_float(Json::number_float_t value, const std::string&) { return Put(value); }
  bool string(Json::string_t& value) { return Put(std::move(value)); }
  bool binary(Json::binary_t& value) { return Put(Json::binary(std::move(value))); }
  bool start_object(std::size_t) {
    Put(Json::object());
    m_Open.push_back({m_Last, true});
    return true;
  }
  bool start_array(std::size_t) {
    Put(Json::array());
    m_Open.push_back({m_Last, false});
    return true;
  }
  bool end_object() {
    Open& open = m_Open.back();
    auto& members = static_cast<Json::object_t::Container&>(open.value->get_ref<Json::object_t&>());
    members.reserve(open.members.size());
    for (auto& [name, value] : open.members)
      members.emplace_back(std::move(name), std::move(value));
    m_Open.pop_back();
    return true;
  }
  bool end_array() {
    m_Open.pop_back();
    return true;
  }
  bool key(Json::string_t& name) {
    Open& open = m_Open.back();
    std::vector<std::pair<std::string, Json>>& members = open.members;
    constexpr size_t kScanned = 16;
    if (members.size() > kScanned && !open.index) {
      open.index = std::make_unique<std::unordered_map<std::string, size_t>>();
      for (size_t i = 0; i < members.size(); ++i) open.index->emplace(members[i].first, i);
    }
    if (open.index) {
      auto [it, added] = open.index->emplace(name, members.size());
      if (!added) {
        open.slot = it->second;
        return true;
      }
    } else {
      for (size_t i = 0; i < members.size(); ++i)
        if (members[i].first == name) {
          open.slot = i;
          return true;
        }
    }
    open.slot = members.size();
    members.emplace_back(std::move(name), nullptr);
    return true;
  }
  // The exception as nlohmann's own parser throws it: the error's own type.
  [[noreturn]] bool parse_error(std::size_t, const std::string&,
                                const nlohmann::detail::exception& e) {
    if (e.id >= 400 && e.id < 500) throw *static_cast<const nlohmann::detail::out_of_range*>(&e);
    throw *static_cast<const nlohmann::detail::parse_error*>(&e);
  }

 private:
  struct Open {
    Json* value;
    bool isObject;
    std::vector<std::pair<std::string, Json>> members = {};  // an object's, until its end
    std::unique_ptr<std::unordered_map<std::string, size_t>> index = {};  // large objects only
    size_t slot = 0;  // the member the next value goes to
  };

  // Places the value in the innermost open container (or as the root); m_Last is where it went.
  bool Put(Json value) {
    if (m_Open.empty()) {
      m_Root = std::move(value);
      m_Last = &m_Root;
    } else if (Open& open = m_Open.back(); open.isObject) {
      Json& slot = open.members[open.slot].second;
      slot = std::move(value);
      m_Last = &slot;
    } else {
      open.value->push_back(std::move(value));
      m_Last = &open.value->back();
    }
    return true;
  }

  Json& m_Root;
  Json* m_Last = nullptr;
  std::vector<Open> m_Open;
};

}  // namespace

Json ParseJson(std::string_view text) {
  try {
    Json root;
    OrderedDomBuilder builder(root);
    Json::sax_parse(text.begin(), text.end(), &builder);
    return root;
  } catch (const nlohmann::json::parse_error& e) {
    // nlohmann's own message quotes the text it last read; give the position only.
    throw JsonException("JSON parse error at byte " + std::to_string(e.byte));
  } catch (const nlohmann::json::exception&) {
    // A number too large for a double ("1e309") is nlohmann's out_of_range, whose message quotes
    // the number: it is a parse error like any other.
    throw JsonException("JSON parse error: a number out of range");
  }
}

std::string DumpJson(const Json& value, int indent) {
  return value.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string_view JsonTypeName(const Json& value) {
  switch (value.type()) {
    case Json::value_t::object:
      return "object";
    case Json::value_t::array:
      return "array";
    case Json::value_t::string:
      return "string";
    case Json::value_t::boolean:
      return "boolean";
    case Json::value_t::null:
      return "null";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
      return "number";
    default:
      return "value";
  }
}

}  // namespace engine
