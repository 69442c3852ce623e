/*
 * install() copies the report folder and version into fixed static buffers, sets up an alternate
 * signal stack and registers handle() for each of fatalSignals. When one of those signals arrives,
 * handle() builds the file name and report text in stack-held Buffers without allocating, writes
 * the file with open/write/close, then raises the signal again. The static buffers are written
 * only by install(), so it has to run before any signal it covers can arrive; a second call
 * overwrites them.
 */
#include "app/shell/CrashHandler.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <system_error>

namespace qf {
namespace {

// install() rejects folders of this length or longer, so the folder always fits; Buffer keeps 256
// more bytes for "/crash-", two numbers and ".report".
constexpr std::size_t pathCapacity = 3072;
constexpr std::size_t versionCapacity = 64;

char reportFolder[pathCapacity];
std::size_t reportFolderLength = 0;
// Not null-terminated: reportVersionLength gives its end, and install() cuts longer versions to
// versionCapacity bytes.
char reportVersion[versionCapacity];
std::size_t reportVersionLength = 0;
// A stack of its own, so that a stack overflow can still be reported.
alignas(16) char alternateStack[64 * 1024];

// Fixed-size text built without the heap; append() stops silently at capacity instead of writing
// past it.
struct Buffer {
    char data[pathCapacity + 256];
    std::size_t length = 0;

    void append(const char* text, std::size_t count)
    {
        for (std::size_t i = 0; i < count && length < sizeof data; ++i) {
            data[length++] = text[i];
        }
    }
    void append(const char* text) { append(text, std::strlen(text)); }
    // Digits come out least significant first and are copied back in reverse: -305 gives
    // '5','0','3','-', then appends "-305". Negating through unsigned also covers the most
    // negative value; 24 bytes hold its 19 digits and sign.
    void append(long long number)
    {
        char digits[24];
        std::size_t count = 0;
        const bool negative = number < 0;
        unsigned long long value = negative ? 0ULL - static_cast<unsigned long long>(number) : number;
        do {
            digits[count++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value != 0);
        if (negative) {
            digits[count++] = '-';
        }
        while (count > 0) {
            append(&digits[--count], 1);
        }
    }
};

const char* signalName(int signal)
{
    switch (signal) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGABRT:
        return "SIGABRT";
    case SIGBUS:
        return "SIGBUS";
    case SIGFPE:
        return "SIGFPE";
    case SIGILL:
        return "SIGILL";
    default:
        return "unknown";
    }
}

// The name is crash-<seconds>-<pid>.report; with O_EXCL an existing file is never overwritten, and
// when open fails no report is left, though handle() still raises the signal again.
void writeReport(int signal)
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);

    Buffer path;
    path.append(reportFolder, reportFolderLength);
    path.append("/crash-");
    path.append(static_cast<long long>(now.tv_sec));
    path.append("-");
    path.append(static_cast<long long>(getpid()));
    path.append(".report");
    // The terminator goes after the text or, if the buffer filled, over its last byte, which cuts
    // the path short.
    path.data[path.length < sizeof path.data ? path.length : sizeof path.data - 1] = '\0';

    Buffer report;
    report.append("signal ");
    report.append(static_cast<long long>(signal));
    report.append(" ");
    report.append(signalName(signal));
    report.append("\ntime ");
    report.append(static_cast<long long>(now.tv_sec));
    report.append("\nversion ");
    report.append(reportVersion, reportVersionLength);
    report.append("\n");

    const int file = open(path.data, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (file < 0) {
        return;
    }
    std::size_t written = 0;
    // write() may take only part of the text, so the loop resumes at the offset and gives up on an
    // error or a zero count.
    while (written < report.length) {
        const ssize_t count = write(file, report.data + written, report.length - written);
        if (count <= 0) {
            break;
        }
        written += static_cast<std::size_t>(count);
    }
    close(file);
}

void handle(int signal)
{
    writeReport(signal);
    // SA_RESETHAND restored the default action; raising again ends the process with this signal.
    raise(signal);
}

} // namespace

bool CrashHandler::install(const std::filesystem::path& folder, std::string_view version)
{
    const std::string path = folder.string();
    // Checked before anything is installed, so a false return leaves the signal actions as they
    // were.
    if (path.empty() || path.size() >= pathCapacity) {
        return false;
    }
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        return false;
    }
    std::memcpy(reportFolder, path.data(), path.size());
    reportFolderLength = path.size();
    reportVersionLength = version.size() < versionCapacity ? version.size() : versionCapacity;
    std::memcpy(reportVersion, version.data(), reportVersionLength);

    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    sigaltstack(&stack, nullptr);

    struct sigaction action {};
    action.sa_handler = handle;
    // SA_ONSTACK runs the handler on alternateStack; SA_RESETHAND makes it run once per signal.
    action.sa_flags = SA_RESETHAND | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (const int signal : fatalSignals) {
        sigaction(signal, &action, nullptr);
    }
    return true;
}

} // namespace qf
