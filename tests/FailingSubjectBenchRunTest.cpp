#include "tests/support/QuillfernRun.h"

#include <gtest/gtest.h>

namespace qf::test {
namespace {

// A benchmark whose subject failed to load measures the failure, not the subject: against a server
// that refuses it, each mode reports an error naming what failed and none of its figures.
TEST(FailingSubjectBenchRun, AModeWhoseSubjectFailedReportsAnErrorAndNoFigure)
{
    const struct {
        const char* mode;
        const char* refused;
        // A part of the error that names what failed.
        const char* named;
        const char* figure;
    } cases[] = {
        {"search", "catalog/[^/]+/search", "the catalog search for \"", "catalogMedian"},
        {"pages", "albums/[^/?]+/tracks", "the tracks of \"", "msAlbumMedian"},
        {"reopen", "/artwork/", " album covers did not load", "msCoversFirst"},
        {"scroll-grid", "me/library/albums", "the library has no albums to scroll", "frames"},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.mode);
        const FixtureServer server({QStringLiteral("--fail"), QLatin1String(example.refused)});
        const QuillfernRun::Outcome outcome = QuillfernRun::bench(QLatin1String(example.mode), server);
        ASSERT_FALSE(outcome.line.isEmpty()) << outcome.explained();
        const QString error = outcome.result.value(QLatin1String("error")).toString();
        EXPECT_TRUE(error.contains(QLatin1String(example.named))) << outcome.explained();
        EXPECT_FALSE(outcome.result.contains(QLatin1String(example.figure))) << outcome.explained();
    }
}

} // namespace
} // namespace qf::test
