/*
 * Feeds raw request bytes to HttpRequestReader and checks three things: the state it reports after
 * each feed, the parsed method, target, headers and body once a request is complete, and the HTTP
 * status it names when it refuses a request.
 */
#include "platform/musickit/HttpRequestReader.h"

#include <gtest/gtest.h>

namespace qf {
namespace {

using State = HttpRequestReader::State;

// Going by the cases below, 64 is the largest body accepted, since a Content-Length of 65 gets
// 413, and a 300-byte header line goes past 256, getting 431.
constexpr HttpRequestReader::Limits limits{256, 64};

TEST(HttpRequestReaderTest, ReadsARequestArrivingInPiecesAndNothingAfterIt)
{
    HttpRequestReader reader(limits);
    const QByteArray bytes = "POST /s/token HTTP/1.1\r\nHost: 127.0.0.1\r\nOrigin: http://127.0.0.1:1\r\n"
                             "Content-Length: 5\r\n\r\nhelloGET /next HTTP/1.1\r\n\r\n";
    // The first 39 bytes, fed one at a time, all fall inside the header lines, so every one of
    // these feeds must leave the reader still reading.
    for (qsizetype index = 0; index + 1 < 40; ++index) {
        ASSERT_EQ(reader.feed(bytes.mid(index, 1)), State::reading);
    }
    // The rest holds the five-byte body and the start of a second request. The reader completes at
    // the end of the body, and later bytes, here or in the next feed, change nothing.
    EXPECT_EQ(reader.feed(bytes.mid(39)), State::complete);
    EXPECT_EQ(reader.feed("more"), State::complete);
    EXPECT_EQ(reader.request().method, "POST");
    EXPECT_EQ(reader.request().target, "/s/token");
    // The header is looked up by its lower-case name although the request sent "Origin".
    EXPECT_EQ(reader.request().headers.value("origin"), "http://127.0.0.1:1");
    EXPECT_EQ(reader.request().body, "hello");
}

TEST(HttpRequestReaderTest, RefusesWhatItWillNotRead)
{
    struct Case {
        QByteArray bytes;
        int status;
    };
    const Case cases[] = {
        {"POST /t HTTP/1.1\r\nContent-Length: 65\r\n\r\n", 413},
        {"POST /t HTTP/1.1\r\nContent-Length: 99999999999999999999\r\n\r\n", 400},
        {"POST /t HTTP/1.1\r\nContent-Length: -1\r\n\r\n", 400},
        {"POST /t HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\n", 400},
        {"POST /t HTTP/1.1\r\nOrigin: a\r\nOrigin: b\r\n\r\n", 400},
        {"POST /t HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", 501},
        {"GET /t HTTP/1.1\r\nX: a\r\n folded\r\n\r\n", 400},
        {"GET /t HTTP/1.1\r\nBad Name: a\r\n\r\n", 400},
        {"GET /t HTTP/1.1\nX: bare line feed\r\n\r\n", 400},
        {"GET http://elsewhere/t HTTP/1.1\r\n\r\n", 400},
        {"GET /t HTTP/2.0\r\n\r\n", 505},
        {"GET  /t HTTP/1.1\r\n\r\n", 400},
        {"GET /t HTTP/1.1\r\nX: " + QByteArray(300, 'a') + "\r\n\r\n", 431},
        {"GET /t HTTP/1.1\r\nX: " + QByteArray(300, 'a'), 431},
    };
    // Each case fails within a single feed; the last is refused while its header line is still
    // unfinished.
    for (const Case& refused : cases) {
        HttpRequestReader reader(limits);
        EXPECT_EQ(reader.feed(refused.bytes), State::failed) << refused.bytes.constData();
        EXPECT_EQ(reader.failureStatus(), refused.status) << refused.bytes.constData();
    }
}

} // namespace
} // namespace qf
