/*
 * Checks AudioBackendLoader in two ways. A background load finishes once and shares one result for
 * the whole process. Loading from a list of candidates either yields a backend or gives an error
 * that names the most telling failure.
 */
#include "platform/audio/AudioBackendLoader.h"
#include "platform/audio/AudioBackend.h"
#include "platform/audio/tests/ToneFiles.h"

#include <dlfcn.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace qf {
namespace {

TEST(AudioBackendLoader, FindsTheModuleOnceForTheWholeProcessAlsoWhenLoadedInTheBackground)
{
    const QFuture<void> loading = AudioBackendLoader::loadInBackground();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!loading.isFinished() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(loading.isFinished());
    EXPECT_TRUE(AudioBackendLoader::isLoaded());
    // The module is already loaded, so a second background load comes back finished.
    EXPECT_TRUE(AudioBackendLoader::loadInBackground().isFinished());
    const AudioBackendLoader::Result& result = AudioBackendLoader::shared();
    ASSERT_NE(result.backend, nullptr) << result.error;
    EXPECT_NE(result.backend->openDecoder, nullptr);
    EXPECT_NE(result.backend->createDevice, nullptr);
    EXPECT_NE(result.backend->listOutputs, nullptr);
    // shared() must hand out the same object every time.
    EXPECT_EQ(&AudioBackendLoader::shared(), &result);
}

TEST(AudioBackendLoader, TriesEachCandidateAndNamesWhyNoneLoads)
{
    testing::ToneFiles files;
    const std::string missing = files.path("missing.so").toStdString();
    const std::string garbage = files.write("garbage.so", "not a shared object");
    // The last default candidate is taken to be the real module, which the final case must load.
    const std::string module = AudioBackendLoader::candidates().back();
    Dl_info info{};
    // dladdr on abort names the C library, a real shared object without the backend's entry
    // symbol.
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&std::abort), &info), 0);
    const std::string withoutEntry = info.dli_fname;

    struct Case {
        std::vector<std::string> candidates;
        std::string errorMentions; // empty: the module loads
    };
    const std::vector<Case> cases{
        {{missing}, missing},
        // A file that is there but no module says more than one that is absent.
        {{missing, garbage}, garbage},
        {{withoutEntry}, AudioBackend::entryName},
        {{}, "no place"},
        {{missing, garbage, module}, ""},
    };
    for (const Case& c : cases) {
        const AudioBackendLoader::Result result = AudioBackendLoader::load(c.candidates);
        if (c.errorMentions.empty()) {
            EXPECT_NE(result.backend, nullptr) << result.error;
        } else {
            EXPECT_EQ(result.backend, nullptr);
            EXPECT_NE(result.error.find(c.errorMentions), std::string::npos) << result.error;
        }
    }
}

} // namespace
} // namespace qf
