#include "tests/support/QuillfernRun.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace qf::test {
namespace {

QStringList checkTexts(const QuillfernRun::Outcome& outcome)
{
    QStringList texts;
    for (const QJsonValue& record : outcome.result.value(QLatin1String("checks")).toArray()) {
        texts.push_back(record.toObject().value(QLatin1String("check")).toString());
    }
    return texts;
}

TEST(PlaylistSelfTestRun, TheFirstRunCreatesThePlaylistAndTheSecondAddsToIt)
{
    const FixtureServer server;
    const QuillfernRun::Outcome first = QuillfernRun::selfTest(QStringLiteral("playlist"), server);
    ASSERT_FALSE(first.line.isEmpty()) << first.explained();
    EXPECT_TRUE(first.result.value(QLatin1String("pass")).toBool()) << first.explained();
    EXPECT_EQ(checkTexts(first), QStringList({"the new playlist shows at once", "Apple Music accepts the write",
                                              "the library lists the song in Quillfern Selftest",
                                              "the new playlist stays in the sidebar after a library reload"}))
        << first.explained();
    EXPECT_EQ(first.result.value(QLatin1String("notes")).toArray().size(), 1);

    const QuillfernRun::Outcome second = QuillfernRun::selfTest(QStringLiteral("playlist"), server);
    ASSERT_FALSE(second.line.isEmpty()) << second.explained();
    EXPECT_TRUE(second.result.value(QLatin1String("pass")).toBool()) << second.explained();
    EXPECT_EQ(checkTexts(second),
              QStringList({"Apple Music accepts the write", "the library lists the song in Quillfern Selftest"}))
        << second.explained();
    EXPECT_EQ(second.result.value(QLatin1String("notes")).toArray().at(0).toString(),
              "MusicKit's local library lists Quillfern Selftest: true");
}

TEST(PlaylistSelfTestRun, AFailedWriteFailsTheSettleCheckWithTheNotice)
{
    // Only the create is refused; the listing of the same resource carries a query.
    const FixtureServer server({QStringLiteral("--status"), QStringLiteral("^/v1/me/library/playlists$=500")});
    const QuillfernRun::Outcome outcome = QuillfernRun::selfTest(QStringLiteral("playlist"), server);
    ASSERT_FALSE(outcome.line.isEmpty()) << outcome.explained();
    EXPECT_FALSE(outcome.result.value(QLatin1String("pass")).toBool());
    const QStringList texts = checkTexts(outcome);
    ASSERT_GE(texts.size(), 2) << outcome.explained();
    EXPECT_TRUE(texts.at(1).startsWith("Apple Music accepts the write (")) << outcome.explained();
    EXPECT_FALSE(outcome.result.value(QLatin1String("checks")).toArray().at(1).toObject().value("ok").toBool());
}

} // namespace
} // namespace qf::test
