#pragma once
// Finding the program's own resources by type and name (numbers are written as decimal names).

#include <cstdint>
#include <span>
#include <string_view>

namespace vorlane::platform {

// The resource's bytes, valid until the process ends; an empty span when none bears the name.
std::span<const std::uint8_t> FindResource(std::string_view type, std::string_view name);

// Makes a resource look missing (or present again), so that tests can run without it.
void HideResource(std::string_view type, std::string_view name);
void ShowAllResources();

}  // namespace vorlane::platform
