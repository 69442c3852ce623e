/*
 * Checks AudioFile against tone files made by ToneFiles. Each listed codec must decode to the
 * right format, length and loudness, and seeks must land on exact frames. File URLs must be
 * accepted, and each kind of unusable location must raise the matching AudioError kind.
 */
#include "platform/audio/AudioFile.h"
#include "platform/audio/AudioError.h"
#include "platform/audio/tests/ToneFiles.h"

#include <QFile>
#include <QUrl>

#include <cmath>
#include <vector>

namespace qf {
namespace {

using Tone = testing::ToneFiles::Tone;

struct Decoded {
    std::vector<float> left, right;
};

// Reads 1000-frame blocks until read returns 0, keeping the right plane only for stereo files.
Decoded decodeAll(AudioFile& file)
{
    Decoded out;
    std::vector<float> left(1000), right(1000);
    float* planes[2] = {left.data(), right.data()};
    while (const int n = file.read(planes, 1000)) {
        out.left.insert(out.left.end(), left.begin(), left.begin() + n);
        if (file.format().channels == 2) {
            out.right.insert(out.right.end(), right.begin(), right.begin() + n);
        }
    }
    return out;
}

// Root mean square over the index range from to to, which excludes to; to must be greater than
// from.
double rms(const std::vector<float>& samples, std::size_t from, std::size_t to)
{
    double sum = 0;
    for (std::size_t i = from; i < to; ++i) {
        sum += double(samples[i]) * samples[i];
    }
    return std::sqrt(sum / double(to - from));
}

struct FormatCase {
    const char* name;
    QStringList codec;
    int sampleRate;
    int channels;
};

class AudioFileFormats : public ::testing::TestWithParam<FormatCase> {};

TEST_P(AudioFileFormats, DecodesWholeToneAtItsOwnRate)
{
    const FormatCase& c = GetParam();
    testing::ToneFiles files;
    // One second of a 1000 Hz tone at the case's rate and channel count, made with the case's
    // codec arguments.
    const std::string path = files.make(c.name, Tone{1.0, 1000, c.sampleRate, c.channels, c.codec});
    AudioFile file(path);
    EXPECT_EQ(file.format(), (AudioFormat{double(c.sampleRate), c.channels}));
    const Decoded decoded = decodeAll(file);
    // Lossy codecs pad a little; the tone is one second long.
    EXPECT_NEAR(double(decoded.left.size()), c.sampleRate, c.sampleRate * 0.03);
    // ffmpeg's sine source has amplitude 1/8 (RMS 0.0884); spreading it over two channels halves
    // its power in each.
    const double expected = c.channels == 2 ? 0.0625 : 0.0884;
    // Frames 4000 to 20000 skip any padding at the start and stay inside the tone, even at 22050
    // Hz.
    EXPECT_NEAR(rms(decoded.left, 4000, 20000), expected, 0.005);
    if (c.channels == 2) {
        EXPECT_NEAR(rms(decoded.right, 4000, 20000), expected, 0.005);
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, AudioFileFormats,
                         ::testing::Values(FormatCase{"tone.mp3", {"-c:a", "libmp3lame"}, 44100, 2},
                                           FormatCase{"tone-aac.m4a", {"-c:a", "aac"}, 48000, 2},
                                           FormatCase{"tone-alac.m4a", {"-c:a", "alac"}, 44100, 2},
                                           FormatCase{"tone.flac", {}, 96000, 2}, FormatCase{"tone.wav", {}, 22050, 1},
                                           FormatCase{"tone.aiff", {}, 44100, 2},
                                           FormatCase{"tone.ogg", {"-c:a", "libvorbis"}, 44100, 2}),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             std::replace_if(
                                 name.begin(), name.end(), [](char ch) { return !std::isalnum(ch); }, '_');
                             return name;
                         });

TEST(AudioFile, SeekLandsOnTheExactFrameAndPastTheEndReadsNothing)
{
    testing::ToneFiles files;
    const std::string path = files.make("seek.wav", Tone{1.0, 440, 44100, 2, {}});
    AudioFile whole(path);
    // A full decode from the start is the reference that the seek is compared with, sample for
    // sample.
    const Decoded reference = decodeAll(whole);

    AudioFile file(path);
    file.seek(22050);
    const Decoded rest = decodeAll(file);
    // Seeking to 22050 drops exactly that many frames, no more and no fewer.
    ASSERT_EQ(rest.left.size(), reference.left.size() - 22050);
    EXPECT_EQ(rest.left[0], reference.left[22050]);
    EXPECT_EQ(rest.left[1000], reference.left[23050]);

    // Seeking back after reading to the end must replay the whole file.
    file.seek(0);
    EXPECT_EQ(decodeAll(file).left.size(), reference.left.size());

    // Five seconds into a one-second file, reading gives nothing and does not throw.
    file.seek(44100 * 5);
    EXPECT_TRUE(decodeAll(file).left.empty());
}

TEST(AudioFile, OpensFileUrlsWithEscapedCharacters)
{
    testing::ToneFiles files;
    const std::string path = files.make("a tone #1.flac", Tone{0.2, 440, 44100, 2, {}});
    // The space and the # are percent-encoded in the URL, and path() must give back the plain file
    // path.
    const QString url = QUrl::fromLocalFile(QString::fromStdString(path)).toString(QUrl::FullyEncoded);
    AudioFile file(url.toStdString());
    EXPECT_EQ(file.path(), path);
}

TEST(AudioFile, RefusesWhatIsNotAPlayableLocalFile)
{
    testing::ToneFiles files;
    const std::string good = files.make("good.flac", Tone{1.0, 440, 44100, 2, {}});
    QFile goodFile(QString::fromStdString(good));
    ASSERT_TRUE(goodFile.open(QIODevice::ReadOnly));
    const QByteArray bytes = goodFile.readAll();
    QFile wavFile(QString::fromStdString(files.make("good.wav", Tone{1.0, 440, 44100, 2, {}})));
    ASSERT_TRUE(wavFile.open(QIODevice::ReadOnly));
    const QByteArray wavBytes = wavFile.readAll();

    struct Case {
        std::string location;
        AudioError::Kind kind;
    };
    const std::vector<Case> cases{
        {files.path("missing.mp3").toStdString(), AudioError::Kind::notFound},
        {files.path("").toStdString(), AudioError::Kind::notFound},
        {"http://127.0.0.1:9/tone.mp3", AudioError::Kind::notLocal},
        {"relative/tone.mp3", AudioError::Kind::notLocal},
        {files.write("notes.mp3", "These are not the sounds you are looking for.\n"), AudioError::Kind::notAudio},
        // A playlist naming a network stream must not make the decoder reach for it.
        {files.write("list.m3u8", "#EXTM3U\n#EXTINF:1,\nhttp://127.0.0.1:9/a.mp3\n"), AudioError::Kind::notAudio},
        // Cut inside the container's header, and cut right after it, before any sample.
        {files.write("cut.flac", bytes.left(42)), AudioError::Kind::notAudio},
        {files.write("cut.wav", wavBytes.left(78)), AudioError::Kind::damaged},
        {files.write("empty.wav", QByteArray()), AudioError::Kind::notAudio},
    };
    // Each case must throw an AudioError of the expected kind with a non-empty message. Opening at
    // all is a failure.
    for (const Case& c : cases) {
        try {
            AudioFile file(c.location);
            ADD_FAILURE() << "opened " << c.location;
        } catch (const AudioError& error) {
            EXPECT_EQ(error.kind(), c.kind) << c.location << ": " << error.what();
            EXPECT_NE(std::string(error.what()), "");
        }
    }
}

} // namespace
} // namespace qf
