#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>

#include <optional>

#include <arpa/inet.h>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qf::test {

// The uid of "nobody", whom a test running as root becomes to act as another local user.
constexpr uid_t nobody = 65534;

// Connects to 127.0.0.1:port as nobody, sends request and reads the answer until the server closes
// the connection. The number of bytes of the answer; none when the test cannot act as another user
// (it is not root) or the connection failed. Qt's events go on meanwhile, so a server of this
// process answers.
inline std::optional<int> answerBytesForNobody(quint16 port, const QByteArray& request)
{
    if (::geteuid() != 0) {
        return std::nullopt;
    }
    int result[2] = {-1, -1};
    if (::pipe(result) != 0) {
        return std::nullopt;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        // Only system calls from here: the child of a process with threads.
        int received = -1;
        // A socket belongs to whoever made it.
        const bool becameNobody = ::setgid(nobody) == 0 && ::setuid(nobody) == 0;
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        timeval patience{30, 0};
        if (becameNobody && fd >= 0 && ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof(patience)) == 0 &&
            ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) {
            received = 0;
            ::send(fd, request.constData(), static_cast<size_t>(request.size()), MSG_NOSIGNAL);
            char buffer[4096];
            ssize_t count = 0;
            while ((count = ::recv(fd, buffer, sizeof(buffer), 0)) > 0) {
                received += static_cast<int>(count);
            }
        }
        [[maybe_unused]] const ssize_t written = ::write(result[1], &received, sizeof(received));
        ::_exit(0);
    }
    ::close(result[1]);
    std::optional<int> answer;
    if (child > 0) {
        pollfd ready{result[0], POLLIN, 0};
        const QDeadlineTimer deadline(60000);
        while (::poll(&ready, 1, 0) == 0 && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        int received = -1;
        if (::read(result[0], &received, sizeof(received)) == sizeof(received) && received >= 0) {
            answer = received;
        }
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    }
    ::close(result[0]);
    return answer;
}

// Connections to 127.0.0.1:port from nobody, about 200 a second, each sending request: a third
// reset at once (no socket is left to ask about), a third closed at once (the request still waits
// to be read, on a socket nobody holds), a third held until the server ends them. Runs in a child process
// until the flood ends; connections() counts those made so far. Acts only when the test is root.
class FloodAsNobody {
public:
    FloodAsNobody(quint16 port, const QByteArray& request)
    {
        if (::geteuid() != 0 || ::pipe2(made_, O_CLOEXEC | O_NONBLOCK) != 0) {
            return;
        }
        child_ = ::fork();
        if (child_ != 0) {
            ::close(made_[1]);
            made_[1] = -1;
            return;
        }
        // Only system calls from here: the child of a process with threads.
        if (::setgid(nobody) != 0 || ::setuid(nobody) != 0) {
            ::_exit(1);
        }
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        for (unsigned count = 0;; ++count) {
            const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) {
                ::send(fd, request.constData(), static_cast<size_t>(request.size()), MSG_NOSIGNAL);
                if (count % 3 == 0) {
                    const linger reset{1, 0};
                    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof(reset));
                } else if (count % 3 == 2) {
                    // Held open until the server ends it, so that it has an owner to be found.
                    const timeval patience{30, 0};
                    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof(patience));
                    char answer = 0;
                    [[maybe_unused]] const ssize_t read = ::recv(fd, &answer, 1, 0);
                }
                [[maybe_unused]] const ssize_t written = ::write(made_[1], "c", 1);
            }
            if (fd >= 0) {
                ::close(fd);
            }
            const timespec pause{0, 5'000'000};
            ::nanosleep(&pause, nullptr);
        }
    }
    ~FloodAsNobody()
    {
        if (child_ > 0) {
            ::kill(child_, SIGKILL);
            ::waitpid(child_, nullptr, 0);
        }
        for (const int fd : made_) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
    }
    FloodAsNobody(const FloodAsNobody&) = delete;
    FloodAsNobody& operator=(const FloodAsNobody&) = delete;

    bool started() const { return child_ > 0; }
    int connections()
    {
        char buffer[256];
        ssize_t count = 0;
        while ((count = ::read(made_[0], buffer, sizeof(buffer))) > 0) {
            madeCount_ += static_cast<int>(count);
        }
        return madeCount_;
    }

private:
    int made_[2] = {-1, -1};
    pid_t child_ = -1;
    int madeCount_ = 0;
};

} // namespace qf::test
