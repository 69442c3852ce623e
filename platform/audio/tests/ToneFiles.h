#pragma once

#include "tests/support/EndsWithTest.h"

#include <QDir>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace qf::testing {

// Short sine tones written by the ffmpeg tool into a temporary folder, in any container and codec.
class ToneFiles {
public:
    struct Tone {
        double seconds = 1.0;
        double frequency = 440;
        int sampleRate = 44100;
        int channels = 2;
        QStringList codec; // extra encoder arguments, e.g. {"-c:a", "alac"}
    };

    // Returns the absolute path of the new file, or an empty string (and a test failure).
    std::string make(const QString& name, const Tone& tone)
    {
        const QString path = dir_.filePath(name);
        QStringList arguments{"-v",
                              "error",
                              "-y",
                              "-f",
                              "lavfi",
                              "-i",
                              QString("sine=frequency=%1:sample_rate=%2:duration=%3")
                                  .arg(tone.frequency)
                                  .arg(tone.sampleRate)
                                  .arg(tone.seconds),
                              "-ac",
                              QString::number(tone.channels)};
        arguments << tone.codec << path;
        QProcess ffmpeg;
        test::endsWithTest(ffmpeg);
        ffmpeg.start("ffmpeg", arguments);
        const bool done = ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0;
        EXPECT_TRUE(done) << "ffmpeg failed for " << name.toStdString() << ": "
                          << ffmpeg.readAllStandardError().toStdString();
        return done ? path.toStdString() : std::string();
    }

    // A file with the given bytes, for inputs that are not audio.
    std::string write(const QString& name, const QByteArray& bytes)
    {
        QFile file(dir_.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName().toStdString();
    }

    QString path(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
};

} // namespace qf::testing
