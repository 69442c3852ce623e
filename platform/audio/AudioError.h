#pragma once

#include <stdexcept>
#include <string>

namespace qf {

// A failure of the audio layer; what() is the text shown to the user.
class AudioError : public std::runtime_error {
public:
    enum class Kind { notLocal, notFound, notAudio, damaged, output };

    AudioError(Kind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}

    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

} // namespace qf
