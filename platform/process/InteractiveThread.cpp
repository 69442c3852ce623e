#include "platform/process/InteractiveThread.h"

#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace qf {
namespace {

// The kernel's struct sched_attr (its second version); the kernel's own header clashes with the C
// library's scheduling header.
struct KernelAttributes {
    std::uint32_t size = sizeof(KernelAttributes);
    std::uint32_t policy = 0;
    std::uint64_t flags = 0;
    std::int32_t nice = 0;
    std::uint32_t priority = 0;
    std::uint64_t runtime = 0;
    std::uint64_t deadline = 0;
    std::uint64_t period = 0;
    std::uint32_t utilisationMinimum = 0;
    std::uint32_t utilisationMaximum = 0;
};

// SCHED_FLAG_RESET_ON_FORK: threads and processes started later get the usual attributes.
constexpr std::uint64_t resetOnFork = 0x01;

std::optional<KernelAttributes> currentAttributes()
{
    KernelAttributes attributes;
    if (syscall(SYS_sched_getattr, 0, &attributes, sizeof attributes, 0) != 0) {
        return std::nullopt;
    }
    return attributes;
}

} // namespace

bool InteractiveThread::markCurrent()
{
    std::optional<KernelAttributes> attributes = currentAttributes();
    if (!attributes || attributes->policy != SCHED_OTHER) {
        return false;
    }
    attributes->size = sizeof(KernelAttributes);
    attributes->runtime = sliceNanoseconds;
    // Without it every thread started later (decoders, network, the pool) would inherit the
    // short slice and preempt the interface as readily as it preempts them.
    attributes->flags = resetOnFork;
    return syscall(SYS_sched_setattr, 0, &*attributes, 0) == 0;
}

std::optional<InteractiveThread::Scheduling> InteractiveThread::current()
{
    const std::optional<KernelAttributes> attributes = currentAttributes();
    if (!attributes) {
        return std::nullopt;
    }
    return Scheduling{static_cast<int>(attributes->policy), attributes->nice, attributes->runtime};
}

} // namespace qf
