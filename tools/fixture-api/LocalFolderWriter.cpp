/*
 * Turns the LocalFolderPlan of an account into audio files on disk by running one ffmpeg process
 * for each planned file. write starts every encoder before waiting for any, and each one writes to
 * a .partial file beside its target. It then reaps the processes in order, adds an ID3v2 tag to
 * WAV output with TagLib, and renames successful files into place. The first error met is kept and
 * thrown as Error once every started process has been waited for.
 */
#include "tools/fixture-api/LocalFolderWriter.h"

#include "tools/fixture-api/account/LocalFolderPlan.h"

#include <cerrno>
#include <filesystem>
#include <map>
#include <spawn.h>
#include <sys/wait.h>
#include <taglib/id3v2tag.h>
#include <taglib/wavfile.h>
#include <vector>

extern char** environ;

namespace qf::fixture {

namespace {

// Maps a plan's format to the ffmpeg codec and container arguments. A format missing from the
// table makes at() throw std::out_of_range out of write.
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

// Starts ffmpeg with the arguments directly (no shell).
pid_t startFfmpeg(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    // argv[0] is the program name. The other pointers point into arguments, which must stay alive
    // until posix_spawnp returns.
    argv.push_back(const_cast<char*>("ffmpeg"));
    for (const auto& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    pid_t child = 0;
    // posix_spawnp searches PATH, and write reports a nonzero result here as ffmpeg not being
    // installed.
    if (posix_spawnp(&child, "ffmpeg", nullptr, nullptr, argv.data(), environ) != 0) {
        return -1;
    }
    return child;
}

bool succeeded(pid_t child)
{
    int status = 0;
    // waitpid is retried when a signal interrupts it. Any other error, an exit by signal or a
    // nonzero exit status counts as failure.
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            return false;
        }
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::vector<std::string> arguments(const LocalFolderPlan::File& file, const std::string& output)
{
    // The source is a generated sine tone made stereo. -map_metadata -1 drops inherited metadata
    // so only the four tags set below are written, and the bitexact flags ask for the same output
    // on every run.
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
    // The output path must come after all options.
    arguments.push_back(output);
    return arguments;
}

// ffmpeg tags a WAV file only in its RIFF INFO list, which some readers (TagLib 1.x through its
// generic interface) do not look at; an ID3v2 chunk as well makes every reader see the tags.
bool addId3Tag(const std::filesystem::path& path, const LocalFolderPlan::File& file)
{
    TagLib::RIFF::WAV::File wav(path.c_str());
    if (!wav.isValid()) {
        return false;
    }
    auto* tag = wav.ID3v2Tag();
    tag->setTitle(TagLib::String(file.title, TagLib::String::UTF8));
    tag->setArtist(TagLib::String(file.artist, TagLib::String::UTF8));
    tag->setAlbum(TagLib::String(file.album, TagLib::String::UTF8));
    tag->setTrack(static_cast<unsigned>(file.trackNumber));
    return wav.save();
}

} // namespace

void LocalFolderWriter::write(const DemoAccount& account, const std::string& folder)
{
    namespace fs = std::filesystem;
    struct Job {
        fs::path target;
        fs::path partial;
        LocalFolderPlan::File file;
        pid_t child = -1;
    };
    // All encoders run at once; each writes beside its target and is renamed when it succeeded.
    std::vector<Job> jobs;
    std::string failure;
    // An error stops new jobs from starting, but the jobs already started are still waited for
    // below, so no process is left unreaped.
    for (const auto& file : LocalFolderPlan::plan(account)) {
        Job job;
        job.target = fs::path(folder) / file.relativePath;
        job.partial = fs::path(job.target.string() + ".partial");
        job.file = file;
        std::error_code error;
        fs::create_directories(job.target.parent_path(), error);
        if (error) {
            failure = "Could not create " + job.target.parent_path().string() + ": " + error.message();
            break;
        }
        job.child = startFfmpeg(arguments(file, job.partial.string()));
        if (job.child < 0) {
            failure = "The ffmpeg tool was not found; install the ffmpeg package.";
            break;
        }
        jobs.push_back(job);
    }
    for (const auto& job : jobs) {
        std::error_code error;
        // A WAV is tagged while it still has its .partial name, so a file whose tagging fails is
        // removed just like one whose encoding failed.
        if (!succeeded(job.child) || (job.file.format == "wav" && !addId3Tag(job.partial, job.file))) {
            fs::remove(job.partial, error);
            // Keeps the first failure, including one from the starting loop, while the remaining
            // jobs are still reaped and cleaned up.
            failure = failure.empty() ? "ffmpeg could not write " + job.target.string() + "." : failure;
            continue;
        }
        // The rename replaces an existing file of the same name, so targets receive only finished
        // files.
        fs::rename(job.partial, job.target, error);
        if (error && failure.empty()) {
            failure = "Could not write " + job.target.string() + ": " + error.message();
        }
    }
    if (!failure.empty()) {
        throw Error(failure);
    }
}

} // namespace qf::fixture
