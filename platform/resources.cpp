#include "platform/resources.h"

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/embedded_resources.h"

namespace vorlane::platform {
namespace {

std::mutex hiddenMutex;
std::vector<std::pair<std::string, std::string>> hiddenResources;

bool IsHidden(std::string_view type, std::string_view name) {
    std::lock_guard lock(hiddenMutex);
    for (const auto& [hiddenType, hiddenName] : hiddenResources) {
        if (hiddenType == type && hiddenName == name) return true;
    }
    return false;
}

}  // namespace

std::span<const std::uint8_t> FindResource(std::string_view type, std::string_view name) {
    if (IsHidden(type, name)) return {};
    for (const EmbeddedResource& resource : EmbeddedResources()) {
        if (resource.type == type && resource.name == name) return resource.bytes;
    }
    return {};
}

void HideResource(std::string_view type, std::string_view name) {
    std::lock_guard lock(hiddenMutex);
    hiddenResources.emplace_back(type, name);
}

void ShowAllResources() {
    std::lock_guard lock(hiddenMutex);
    hiddenResources.clear();
}

}  // namespace vorlane::platform
