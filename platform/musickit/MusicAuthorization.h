#pragma once

#include <QCoroTask>

namespace qf {

// Access to Apple Music is the presence of both tokens: there is no prompt on this platform.
struct MusicAuthorization {
    enum class Status { notDetermined, denied, restricted, authorized };

    // Authorized with tokens; without them denied once access was asked for in this process,
    // else not determined (the first run, before the user connects).
    static Status currentStatus();
    // Reads the tokens again: present gives authorized, absent denied.
    static QCoro::Task<Status> request();
};

} // namespace qf
