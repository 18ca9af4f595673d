/*
 * Keeps the run's options in one process-wide value: SetRunOptions copies into it and
 * CurrentRunOptions returns a reference to it.
 */
#include "platform/run_options.h"

namespace vorlane::platform {
namespace {
RunOptions currentOptions;
}

const RunOptions& CurrentRunOptions() { return currentOptions; }

void SetRunOptions(const RunOptions& options) { currentOptions = options; }

}  // namespace vorlane::platform
