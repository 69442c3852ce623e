/*
 * Google Benchmark cases for account generation, two API requests against a 50,000-song account,
 * and artwork and preview rendering. The API cases share one FixtureApi built on first use. It is
 * built before the timed loop, so its generation cost is not measured.
 */
#include "tools/fixture-api/FixtureApi.h"
#include "tools/fixture-api/MediaAssets.h"
#include "tools/fixture-api/account/DemoAccount.h"

#include <benchmark/benchmark.h>

namespace qf::fixture {
namespace {

// Used both as a benchmark argument and as the size of the shared account.
constexpr std::size_t largeLibrary = 50000;

void generateAccount(benchmark::State& state)
{
    for (auto _ : state) {
        // The seed is fixed at 1; range(0) carries the Arg value, 600 or 50,000 songs.
        benchmark::DoNotOptimize(DemoAccount::generate(1, static_cast<std::size_t>(state.range(0))));
    }
}
BENCHMARK(generateAccount)->Arg(600)->Arg(largeLibrary)->Unit(benchmark::kMillisecond);

FixtureApi& largeApi()
{
    // A function-local static built once, on the first call. The headers from authorized carry the
    // same two values given here.
    static FixtureApi api(DemoAccount::generate(1, largeLibrary), {"developer", "user"}, "http://127.0.0.1:1");
    return api;
}

ApiRequest authorized(std::string path, std::map<std::string, std::string> query)
{
    // Method, path, query, then the two auth headers; the last member is left empty.
    return {"GET",
            std::move(path),
            std::move(query),
            {{"authorization", "Bearer developer"}, {"music-user-token", "user"}},
            {}};
}

// One page of 100 library songs from the middle of a 50,000-song library, as JSON text.
void serveLibraryPage(benchmark::State& state)
{
    auto& api = largeApi();
    // The request is built once outside the loop, so only handle is timed.
    const auto request = authorized("/v1/me/library/songs", {{"limit", "100"}, {"offset", "25000"}});
    for (auto _ : state) {
        benchmark::DoNotOptimize(api.handle(request));
    }
}
BENCHMARK(serveLibraryPage)->Unit(benchmark::kMicrosecond);

void serveCatalogSearch(benchmark::State& state)
{
    auto& api = largeApi();
    const auto request = authorized(
        "/v1/catalog/us/search", {{"term", "quiet har"}, {"types", "songs,albums,artists,playlists"}, {"limit", "10"}});
    for (auto _ : state) {
        benchmark::DoNotOptimize(api.handle(request));
    }
}
BENCHMARK(serveCatalogSearch)->Unit(benchmark::kMicrosecond);

void artworkPng(benchmark::State& state)
{
    const auto side = static_cast<int>(state.range(0));
    for (auto _ : state) {
        // The image is square, with sides of 300 and 1,200 from the Args.
        benchmark::DoNotOptimize(MediaAssets::artworkPng("1400000000", side, side));
    }
}
BENCHMARK(artworkPng)->Arg(300)->Arg(1200)->Unit(benchmark::kMillisecond);

void previewWav(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(MediaAssets::previewWav("1000000000"));
    }
}
BENCHMARK(previewWav)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace qf::fixture
