#include "platform/thread.h"

#include <pthread.h>
#include <sched.h>

namespace vorlane::platform {

std::thread StartHighPriorityThread(void (*body)()) {
    std::thread thread(body);
    // Real-time round-robin needs privileges most users lack; failing leaves the default policy.
    sched_param param{};
    param.sched_priority = sched_get_priority_min(SCHED_RR);
    pthread_setschedparam(thread.native_handle(), SCHED_RR, &param);
    return thread;
}

}  // namespace vorlane::platform
