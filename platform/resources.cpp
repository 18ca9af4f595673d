/*
 * Looks resources up under one mutex. A hidden (type, name) pair reads as missing; otherwise the
 * newest replacement still in force wins, and only then are the embedded resources searched.
 * Replacements are only ever appended, never erased: ShowAllResources clears the hidden list and
 * marks each replacement out of force, so spans handed out earlier keep pointing at live bytes.
 */
#include "platform/resources.h"

#include <list>
#include <mutex>
#include <string>
#include <utility>

#include "platform/embedded_resources.h"

namespace vorlane::platform {
namespace {

struct Replacement {
    std::string type;
    std::string name;
    std::vector<std::uint8_t> bytes;  // with the NUL that follows every resource
    bool inForce = true;
};

std::mutex resourcesMutex;
std::vector<std::pair<std::string, std::string>> hiddenResources;
// A list, so that the bytes of every replacement ever made keep their place until the process ends.
std::list<Replacement> replacements;

bool IsHidden(std::string_view type, std::string_view name) {
    for (const auto& [hiddenType, hiddenName] : hiddenResources) {
        if (hiddenType == type && hiddenName == name) return true;
    }
    return false;
}

const Replacement* ReplacementOf(std::string_view type, std::string_view name) {
    // Searched from the back, so a later replacement of the same pair takes over from an earlier
    // one.
    for (auto it = replacements.rbegin(); it != replacements.rend(); ++it) {
        if (it->inForce && it->type == type && it->name == name) return &*it;
    }
    return nullptr;
}

}  // namespace

std::span<const std::uint8_t> FindResource(std::string_view type, std::string_view name) {
    {
        std::lock_guard lock(resourcesMutex);
        if (IsHidden(type, name)) return {};
        if (const Replacement* replacement = ReplacementOf(type, name)) {
            // The stored NUL is left out of the span but still sits right after it, as
            // FindResource promises for every resource.
            return std::span(replacement->bytes).first(replacement->bytes.size() - 1);
        }
    }
    // The embedded table is searched after the lock is released; none of the functions here change
    // it.
    for (const EmbeddedResource& resource : EmbeddedResources()) {
        if (resource.type == type && resource.name == name) return resource.bytes;
    }
    return {};
}

void ReplaceResource(std::string_view type, std::string_view name, std::vector<std::uint8_t> bytes) {
    // Added before storing, so the size minus one taken in FindResource is the caller's length,
    // even for empty bytes.
    bytes.push_back(0);
    std::lock_guard lock(resourcesMutex);
    replacements.push_back({std::string(type), std::string(name), std::move(bytes)});
}

void HideResource(std::string_view type, std::string_view name) {
    std::lock_guard lock(resourcesMutex);
    hiddenResources.emplace_back(type, name);
}

void ShowAllResources() {
    std::lock_guard lock(resourcesMutex);
    hiddenResources.clear();
    for (Replacement& replacement : replacements) replacement.inForce = false;
}

}  // namespace vorlane::platform
