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
    test::EndlessServer trickling(test::EndlessServer::Body::trickle);
    QNetworkAccessManager network;
    PreviewDownload download(network, QUrl(trickling.url("/previews/slow.wav")), nullptr,
                             std::chrono::milliseconds(300));
    QSignalSpy finished(&download, &PreviewDownload::finished);
    ASSERT_TRUE(test::waitUntil([&] { return finished.count() > 0; }, 60000)) << "the download never ended";
    EXPECT_FALSE(download.succeeded());
    EXPECT_EQ(download.failure(), "the preview did not arrive in time");
    EXPECT_TRUE(download.filePath().isEmpty());
    ASSERT_TRUE(trickling.waitForEnd());
    EXPECT_TRUE(trickling.closedByClient());
}

} // namespace
} // namespace qf
