// Where content bytes come from: a local path, a "file://" URL, or a "jar:file://PACKAGE!/ENTRY"
// URL into the application package (read from the process's package when it is that file).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Files.h"

namespace engine::internal {

// "http://" or "https://" (case-insensitive scheme).
bool IsRemoteUrl(std::string_view location);
bool IsJarUrl(std::string_view location);
// The file-system path of a plain path or a "file://" URL (jar URLs come back unchanged).
std::string LocalPathOf(std::string_view location);
// The bytes at a local path, file URL or jar URL; nullopt with the reason in `error`.
std::optional<Bytes> ReadContentBytes(const std::string& location, std::string& error);

}  // namespace engine::internal
