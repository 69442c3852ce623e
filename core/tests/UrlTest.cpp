#include "core/Url.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace qf {
namespace {

// A percent escape counts only with both its digits inside the text. Each text is read as the
// front of a longer one whose next characters would complete the escape, so reading past the
// text's end shows as a text taken.
TEST(Url, APercentEscapeCutShortByTheEndOfTheTextIsRefused)
{
    const std::string whole = "file:///a%41";
    ASSERT_TRUE(Url::parse(whole));
    EXPECT_EQ(Url::parse(whole)->localPath(), "/aA");
    for (const std::size_t cut : {1, 2}) {
        const std::string_view front = std::string_view(whole).substr(0, whole.size() - cut);
        EXPECT_FALSE(Url::parse(front).has_value()) << front;
    }
}

} // namespace
} // namespace qf
