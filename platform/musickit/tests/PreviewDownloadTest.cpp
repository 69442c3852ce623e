#include "platform/musickit/PreviewDownload.h"

#include "tests/support/EndlessServer.h"
#include "tests/support/WaitUntil.h"

#include <QNetworkAccessManager>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace qf {
namespace {

// A preview that comes a byte at a time is never silent long enough for the inactivity limit; the
// time limit on the whole download ends it, and its connection closes.
TEST(PreviewDownload, APreviewThatTricklesInFailsAtItsTimeLimit)
{
    // The manager outlives the judging: ending it would close every connection it holds.
    QNetworkAccessManager network;
    EXPECT_TRUE(test::EndlessServer::closesAtItsDeadline(
        1, [&](const std::vector<test::EndlessServer*>& servers, std::chrono::milliseconds deadline) {
            PreviewDownload download(network, QUrl(servers[0]->url("/previews/slow.wav")), nullptr, deadline);
            QSignalSpy finished(&download, &PreviewDownload::finished);
            ASSERT_TRUE(test::waitUntil([&] { return finished.count() > 0; }, 120000)) << "the download never ended";
            EXPECT_FALSE(download.succeeded());
            EXPECT_EQ(download.failure(), "the preview did not arrive in time");
            EXPECT_TRUE(download.filePath().isEmpty());
        }));
}

} // namespace
} // namespace qf
