#include "tools/fixture-api/LocalFolderWriter.h"

#include "tools/fixture-api/account/LocalFolderPlan.h"

#include <filesystem>
#include <map>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace qf::fixture {

namespace {

const std::map<std::string, std::vector<std::string>>& encoders()
{
    static const std::map<std::string, std::vector<std::string>> table{
        {"mp3", {"-c:a", "libmp3lame", "-b:a", "96k", "-f", "mp3"}},
        {"flac", {"-c:a", "flac", "-f", "flac"}},
        {"m4a", {"-c:a", "aac", "-b:a", "96k", "-f", "ipod"}},
        {"ogg", {"-c:a", "libvorbis", "-q:a", "2", "-f", "ogg"}},
        {"wav", {"-c:a", "pcm_s16le", "-f", "wav"}},
    };
    return table;
}

// Runs ffmpeg with the arguments directly (no shell) and waits for it.
int runFfmpeg(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>("ffmpeg"));
    for (const auto& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawnp(&child, "ffmpeg", nullptr, nullptr, argv.data(), environ) != 0) {
        throw LocalFolderWriter::Error("The ffmpeg tool was not found; install the ffmpeg package.");
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            throw LocalFolderWriter::Error("Lost track of the ffmpeg process.");
        }
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

void LocalFolderWriter::write(const DemoAccount& account, const std::string& folder)
{
    namespace fs = std::filesystem;
    for (const auto& file : LocalFolderPlan::plan(account)) {
        const auto target = fs::path(folder) / file.relativePath;
        const auto partial = fs::path(target.string() + ".partial");
        std::error_code failure;
        fs::create_directories(target.parent_path(), failure);
        if (failure) {
            throw Error("Could not create " + target.parent_path().string() + ": " + failure.message());
        }
        std::vector<std::string> arguments{"-nostdin",
                                           "-hide_banner",
                                           "-loglevel",
                                           "error",
                                           "-y",
                                           "-f",
                                           "lavfi",
                                           "-i",
                                           "sine=frequency=" + std::to_string(file.frequency) +
                                               ":sample_rate=44100:duration=" + std::to_string(file.seconds),
                                           "-ac",
                                           "2",
                                           "-map_metadata",
                                           "-1",
                                           "-metadata",
                                           "title=" + file.title,
                                           "-metadata",
                                           "artist=" + file.artist,
                                           "-metadata",
                                           "album=" + file.album,
                                           "-metadata",
                                           "track=" + std::to_string(file.trackNumber),
                                           "-fflags",
                                           "+bitexact",
                                           "-flags:a",
                                           "+bitexact"};
        const auto& encoder = encoders().at(file.format);
        arguments.insert(arguments.end(), encoder.begin(), encoder.end());
        arguments.push_back(partial.string());
        if (runFfmpeg(arguments) != 0) {
            fs::remove(partial, failure);
            throw Error("ffmpeg could not write " + target.string() + ".");
        }
        fs::rename(partial, target, failure);
        if (failure) {
            throw Error("Could not write " + target.string() + ": " + failure.message());
        }
    }
}

} // namespace qf::fixture
