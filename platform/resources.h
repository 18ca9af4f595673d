#pragma once
// Finding the program's own resources by type and name (numbers are written as decimal names).
// The embedded ones can be replaced (a user's kit) or made to look missing (tests).

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace vorlane::platform {

// The resource's bytes, valid until the process ends and followed by one NUL byte; an empty span
// when none bears the name.
std::span<const std::uint8_t> FindResource(std::string_view type, std::string_view name);

// From now on (type, name) gives these bytes, whether or not one is embedded. Bytes given out
// before stay valid: nothing a replacement held is ever freed.
void ReplaceResource(std::string_view type, std::string_view name, std::vector<std::uint8_t> bytes);

// Makes a resource look missing, so that tests can run without it.
void HideResource(std::string_view type, std::string_view name);

// Every resource as embedded again: nothing hidden, nothing replaced.
void ShowAllResources();

}  // namespace vorlane::platform
