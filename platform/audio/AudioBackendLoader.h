#pragma once

#include <QFuture>

#include <string>
#include <vector>

namespace qf {

struct AudioBackend;

// Finds and loads the audio module. It is looked for next to the running program first, then in
// the program's private library folder, then at the path the build put it, never at a path from
// the environment or the command line, so no one can make the program load code from elsewhere.
struct AudioBackendLoader {
    struct Result {
        const AudioBackend* backend = nullptr;
        std::string error; // why no module could be loaded
    };

    // The process's module: loaded by the first call from any thread, then kept until exit. A
    // failure is kept too; every caller gets the same result.
    static const Result& shared();
    // True once shared() has answered, with a module or with its failure; never waits.
    static bool isLoaded();
    // Starts shared() on a thread of its own unless that has begun; the future finishes once it
    // has answered. The module takes a noticeable moment and tens of megabytes to load, so callers
    // start it when playing is likely and await it instead of blocking their thread.
    static QFuture<void> loadInBackground();
    // Loads the first of `candidates` that is a module of this build; the error names the first
    // candidate that exists but fails, or the first one when none exists.
    static Result load(const std::vector<std::string>& candidates);
    // Where shared() looks, in order.
    static std::vector<std::string> candidates();
};

} // namespace qf
