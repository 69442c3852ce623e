#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

namespace qf::test {

// How far this process's peak resident memory rises from when it is made: making it resets the
// kernel's high-water mark to what is in use now.
class PeakMemoryRise {
public:
    // AddressSanitizer keeps what is freed in quarantine, up to 256 MiB, so there resident memory
    // measures the sanitizer, not the code.
#ifdef __SANITIZE_ADDRESS__
    static constexpr bool measurable = false;
#else
    static constexpr bool measurable = true;
#endif

    PeakMemoryRise()
    {
        // Writing 5 resets the high-water mark.
        std::ofstream("/proc/self/clear_refs") << "5";
        before_ = statusKiB("VmRSS:");
    }

    std::int64_t bytes() const
    {
        return (statusKiB("VmHWM:") - before_) * 1024;
    }

private:
    // Kibibytes of one field of /proc/self/status.
    static std::int64_t statusKiB(const char* field)
    {
        std::ifstream status("/proc/self/status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind(field, 0) == 0) {
                return std::stoll(line.substr(std::strlen(field)));
            }
        }
        return -1;
    }

    std::int64_t before_ = 0;
};

} // namespace qf::test
