/*
 * Checks that an empty path disables the signposter, and that an enabled one writes a closed JSON
 * array holding a begin, an end and an escaped instant event.
 */
#include "platform/signpost/Signposter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace qf {
namespace {

TEST(Signposter, DisabledWithoutAFile)
{
    Signposter signposter("");
    EXPECT_FALSE(signposter.isEnabled());
    EXPECT_EQ(signposter.beginInterval("Launch"), 0u);
}

TEST(Signposter, WritesTraceEvents)
{
    const std::string path = testing::TempDir() + "signposter-trace.json";
    {
        Signposter signposter(path);
        ASSERT_TRUE(signposter.isEnabled());
        const auto id = signposter.beginInterval("resolve");
        signposter.emitEvent("Scroll \"frame\"");
        signposter.endInterval("resolve", id);
    }
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    const std::string json = text.str();
    EXPECT_EQ(json.front(), '[');
    EXPECT_NE(json.find("\"name\":\"resolve\",\"cat\":\"com.tolvane.quillfern\",\"ph\":\"b\""), std::string::npos);
    EXPECT_NE(json.find("\"ph\":\"e\""), std::string::npos);
    // The quotes in the event's name must appear backslash-escaped.
    EXPECT_NE(json.find("Scroll \\\"frame\\\""), std::string::npos);
    EXPECT_EQ(json.substr(json.size() - 3), "\n]\n");
    std::remove(path.c_str());
}

} // namespace
} // namespace qf
