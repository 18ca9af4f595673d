/*
 * Holds one process-wide reason string: each SetPlatformError replaces it, and PlatformError
 * returns a reference to it.
 */
#include "platform/platform_error.h"

#include <utility>

namespace vorlane::platform {
namespace {
std::string lastError;
}

const std::string& PlatformError() { return lastError; }

void SetPlatformError(std::string reason) { lastError = std::move(reason); }

}  // namespace vorlane::platform
