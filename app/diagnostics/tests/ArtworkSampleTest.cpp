/*
 * Tests the artwork sample's helpers: which album indices are visited, which stored cover URLs are
 * built and which of them may be fetched, the pass threshold, and the texts reported for notes,
 * download bodies and shortened error messages.
 */
#include "app/diagnostics/ArtworkSample.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

namespace qf {
namespace {

// Builds an album with library ref "l.<number>" and, only when a template is given, an artwork ref
// made from it.
Collection album(int number, std::optional<std::string> urlTemplate)
{
    std::optional<ArtworkRef> artwork;
    if (urlTemplate) {
        artwork = ArtworkRef(*urlTemplate, std::nullopt, std::nullopt);
    }
    return Collection(ItemRef::library("l." + std::to_string(number)), ItemKind::album, "Album", "Artist", artwork);
}

TEST(ArtworkSample, VisitsAtMostAHundredAlbumsAtAnEvenStep)
{
    struct Case {
        std::size_t albums;
        std::size_t visited;
        std::size_t step;
    };
    // Up to a hundred albums every one is visited. Beyond that, the step is the count divided by a
    // hundred, rounded down in these cases, so 1234 albums visit 0, 12, … 1188 and 250 albums
    // visit every second one.
    for (const Case& c : {Case{250, 100, 2}, Case{99, 99, 1}, Case{1234, 100, 12}, Case{100, 100, 1}, Case{0, 0, 1}}) {
        const std::vector<std::size_t> indices = ArtworkSample::indices(c.albums);
        ASSERT_EQ(indices.size(), c.visited) << c.albums;
        for (std::size_t position = 0; position < indices.size(); ++position) {
            EXPECT_EQ(indices[position], position * c.step) << c.albums;
        }
    }
}

TEST(ArtworkSample, SamplesTheCoversOfAlbumsWithArtworkAtThreeHundredPixels)
{
    std::vector<Collection> albums;
    albums.push_back(album(0, "https://covers.example/a/{w}x{h}bb.jpg"));
    albums.push_back(album(1, std::nullopt));
    albums.push_back(album(2, "file:///home/someone/.ssh/{w}x{h}"));
    albums.push_back(album(3, "not a url {w}"));
    albums.push_back(album(4, "covers/{w}x{h}bb.jpg"));
    // Albums without artwork, and templates that do not give an absolute URL, are dropped; in the
    // rest {w} and {h} become 300.
    const std::vector<QUrl> urls = ArtworkSample::storedUrls(albums);
    ASSERT_EQ(urls.size(), 2u);
    EXPECT_EQ(urls[0], QUrl("https://covers.example/a/300x300bb.jpg"));
    EXPECT_EQ(urls[1], QUrl("file:///home/someone/.ssh/300x300"));
    // The file URL is sampled, so it counts against the verdict, but it is never fetched.
    EXPECT_TRUE(ArtworkSample::isFetchable(urls[0]));
    EXPECT_FALSE(ArtworkSample::isFetchable(urls[1]));
    for (const char* other : {"ftp://host/a.png", "data:image/png;base64,AAAA", "qrc:/a.png", "HTTP://host/a.png"}) {
        const QUrl url(QString::fromLatin1(other));
        EXPECT_EQ(ArtworkSample::isFetchable(url), url.scheme() == "http") << other;
    }
    // The scheme named is https, that of the first sampled URL.
    EXPECT_EQ(ArtworkSample::liveNote(0, 0, urls),
              "covers from live MusicKit items: 0 of 0; sample stored URL scheme: https");
}

TEST(ArtworkSample, PassesWithNinetyPercentOfAtLeastOneCover)
{
    struct Case {
        std::size_t loaded;
        std::size_t sampled;
        bool passes;
    };
    // 18 of 20 is 90 % and passes, and 17 of 20 is 85 % and fails; 0 of 0 fails because at least
    // one cover must be sampled.
    for (const Case& c : {Case{18, 20, true}, Case{17, 20, false}, Case{100, 100, true}, Case{0, 0, false},
                          Case{1, 1, true}, Case{0, 1, false}}) {
        EXPECT_EQ(ArtworkSample::passes(c.loaded, c.sampled), c.passes) << c.loaded << " of " << c.sampled;
    }
    EXPECT_EQ(ArtworkSample::checkText(18, 20), "covers from stored library URLs: 18 of 20");
}

TEST(ArtworkSample, NotesWithoutAnyCover)
{
    EXPECT_EQ(ArtworkSample::fetchNote({}), "raw fetches: [:]");
    EXPECT_EQ(ArtworkSample::liveNote(14, 20, {}),
              "covers from live MusicKit items: 14 of 20; sample stored URL scheme: none");
    // Keys are listed in byte order, so "HTTP 404" comes before the lowercase "data…" key.
    EXPECT_EQ(ArtworkSample::fetchNote({{"data, decodable true", 18}, {"HTTP 404", 2}}),
              "raw fetches: [\"HTTP 404\": 2, \"data, decodable true\": 18]");
}

TEST(ArtworkSample, OutcomeOfADownload)
{
    // A 4×4 PNG encoded in memory gives a body that decodes as an image.
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    EXPECT_EQ(ArtworkSample::bodyOutcome(png), "data, decodable true");
    EXPECT_EQ(ArtworkSample::bodyOutcome("{\"errors\":[]}"), "data, decodable false");
    EXPECT_EQ(ArtworkSample::bodyOutcome({}), "empty, decodable false");
}

TEST(ArtworkSample, ErrorTextsAreCutByCharactersNeverInsideOne)
{
    // 119 characters of padding put the character under test at position 120, the last one kept;
    // what follows it is dropped.
    const QString start(119, QLatin1Char('a'));
    struct Case {
        QString error;
        QString kept;
    };
    const std::vector<Case> cases{
        // An emoji is two UTF-16 units and four UTF-8 bytes; it stays whole.
        {start + QString::fromUtf8("\xf0\x9f\x98\x80") + "b", start + QString::fromUtf8("\xf0\x9f\x98\x80")},
        // An e with a combining accent is one character.
        {start + QString::fromUtf8("e\xcc\x81") + "zz", start + QString::fromUtf8("e\xcc\x81")},
        {start + QString::fromUtf8("\xc3\xa9\xc3\xa9"), start + QString::fromUtf8("\xc3\xa9")},
        {"short", "short"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ArtworkSample::failureOutcome(c.error), c.kept.toStdString()) << c.error.toStdString();
    }
    EXPECT_EQ(ArtworkSample::firstCharacters(QString::fromUtf8("\xf0\x9f\x98\x80\xf0\x9f\x98\x80"), 1),
              QString::fromUtf8("\xf0\x9f\x98\x80"));
}

} // namespace
} // namespace qf
