#include "platform/network/PlainOrigin.h"

#include <gtest/gtest.h>

namespace qf {
namespace {

TEST(PlainOrigin, AcceptsOnlyAnHttpOrHttpsServer)
{
    struct Case {
        const char* address;
        bool plain;
    };
    const Case cases[] = {
        {"https://api.music.apple.com", true},
        {"http://127.0.0.1:8080/", true},
        {"ftp://example.com", false},
        {"file:///etc/passwd", false},
        {"https://", false},
        {"https://user:secret@example.com", false},
        {"https://example.com/v1", false},
        {"https://example.com/?a=b", false},
        {"https://example.com/#top", false},
        {"not a url at all", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isPlainOrigin(QUrl(QString::fromLatin1(c.address), QUrl::StrictMode)), c.plain) << c.address;
    }
}

} // namespace
} // namespace qf
