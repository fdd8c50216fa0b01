// How the packaged asset configuration reads its text keys: a null text key counts as an absent
// one and keeps the field's default ("TDAppId": null gives "", "Language": null the default
// language), so a configuration may leave a value unset either way; the analytics app id, for one,
// is expected to be none or empty when analytics stays off. Any other value that is not a string
// is still an error naming the field. Only the asset configuration's readers use this rule (the
// bootstrap's reduced view, and the full record that the update manager and the intro video read);
// every other record keeps the field table's own, under which null is an error for a non-optional
// field.
#pragma once

#include <string>

#include "engine/core/Exceptions.h"
#include "engine/core/Fields.h"
#include "engine/core/Json.h"

namespace GameAOT {

// Adds the text field `member` of T under `name` with the rule above.
template <class T>
void AssetConfigText(engine::FieldTable<T>& f, const std::string& name, std::string T::*member) {
  f.Field(name, member, [name, fallback = T{}.*member](const engine::Json& j) {
    if (j.is_null()) return fallback;
    if (!j.is_string())
      throw engine::JsonException("field '" + name + "': expected a string, got " +
                                  std::string(engine::JsonTypeName(j)));
    return j.get<std::string>();
  });
}

}  // namespace GameAOT
