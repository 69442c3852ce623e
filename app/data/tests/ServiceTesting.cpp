/*
 * Sets both token environment variables to fixed test values and makes MusicTokens read them
 * again.
 */
#include "app/data/tests/ServiceTesting.h"

#include "platform/musickit/MusicTokens.h"

namespace qf::test {

void useTestTokens()
{
    qputenv("QUILLFERN_DEVELOPER_TOKEN", "demo-developer-token");
    qputenv("QUILLFERN_MUSIC_USER_TOKEN", "demo-user-token");
    MusicTokens::reload();
}

} // namespace qf::test
