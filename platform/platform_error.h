#pragma once
// Why the last window or display operation of the platform failed, in words for the user.

#include <string>

namespace vorlane::platform {

const std::string& PlatformError();
void SetPlatformError(std::string reason);

}  // namespace vorlane::platform
