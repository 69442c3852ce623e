#pragma once

#include "platform/musickit/MusicTokens.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtGlobal>

namespace qf::test {

// Points the tokens file into the test's own configuration folder and clears the token
// variables, those taken from the environment too, so a test reads only the tokens it writes there.
inline void useOwnTokensFolder(const QTemporaryDir& config)
{
    qunsetenv("QUILLFERN_DEVELOPER_TOKEN");
    qunsetenv("QUILLFERN_MUSIC_USER_TOKEN");
    MusicTokens::takeFromEnvironment();
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    QDir().mkpath(config.path() + "/tolvane/Quillfern");
}

} // namespace qf::test
