/*
 * Checks how UpdateFeed reads an RSS appcast: which item is newest, when update reports a release
 * newer than the running one, and what malformed feeds, unreadable versions and file links give.
 * appcast wraps item XML in a channel that declares the namespace the version elements use.
 */
#include "app/shell/UpdateFeed.h"

#include <gtest/gtest.h>

namespace qf {
namespace {

QByteArray appcast(const QByteArray& items)
{
    return "<?xml version=\"1.0\"?><rss version=\"2.0\" xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/"
           "sparkle\"><channel><title>Quillfern</title>" +
           items + "</channel></rss>";
}

// Versions compare as numbers, so 1.10 beats 1.2. A version may come from a child element or from
// enclosure attributes, and an item with no version is passed over.
TEST(UpdateFeed, PicksTheNewestReleaseNewerThanTheRunningOne)
{
    const QByteArray feed = appcast(
        "<item><title>1.2</title><link>https://example.org/1.2</link>"
        "<sparkle:shortVersionString>1.2</sparkle:shortVersionString><sparkle:version>120</sparkle:version></item>"
        "<item><title>1.10</title><link>https://example.org/1.10</link>"
        "<enclosure url=\"https://example.org/q.tar\" sparkle:shortVersionString=\"1.10\" sparkle:version=\"1100\"/>"
        "</item>"
        "<item><title>no version</title></item>");

    const auto newest = UpdateFeed::newest(feed);
    ASSERT_TRUE(newest);
    EXPECT_EQ(newest->version, QVersionNumber(1, 10));
    EXPECT_EQ(newest->link, QUrl("https://example.org/1.10"));

    // update is true only when the newest release is strictly greater: 1.9.3 is older than 1.10,
    // 1.10 equals it, and 2.0 is ahead of it.
    EXPECT_TRUE(UpdateFeed::update(feed, "1.9.3"));
    EXPECT_FALSE(UpdateFeed::update(feed, "1.10"));
    EXPECT_FALSE(UpdateFeed::update(feed, "2.0"));
}

TEST(UpdateFeed, BadFeedsAndLinksGiveNothingUsable)
{
    // A truncated feed, text that is not XML and a version that is not a number each give nothing.
    EXPECT_FALSE(UpdateFeed::newest("<rss><channel><item>"));
    EXPECT_FALSE(UpdateFeed::newest("not xml at all"));
    EXPECT_FALSE(UpdateFeed::newest(appcast("<item><sparkle:version>soon</sparkle:version></item>")));
    // The build number stands in when there is no short version.
    const auto build = UpdateFeed::newest(appcast("<item><sparkle:version>7</sparkle:version></item>"));
    ASSERT_TRUE(build);
    EXPECT_EQ(build->version, QVersionNumber(7));

    // The item with a file: link still counts for its version, but its link comes back empty.
    const auto unsafe = UpdateFeed::newest(
        appcast("<item><link>file:///etc/passwd</link><sparkle:shortVersionString>9</sparkle:shortVersionString>"
                "</item>"));
    ASSERT_TRUE(unsafe);
    EXPECT_TRUE(unsafe->link.isEmpty());
}

} // namespace
} // namespace qf
