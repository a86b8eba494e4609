#pragma once

#include <sndfile.h>

#include <mutex>
#include <string>

namespace engine {

// A sound file opened through libsndfile, or why it could not be.
struct SoundFileOpening
{
    SNDFILE *file = nullptr;
    // libsndfile's error number and text for a failed open.
    int error = SF_ERR_NO_ERROR;
    std::string message;
};

namespace detail {

inline std::mutex &soundFileOpenLock()
{
    static std::mutex lock;
    return lock;
}

template<typename Open>
SoundFileOpening openedWith(Open open)
{
    const std::lock_guard guard(soundFileOpenLock());
    SoundFileOpening result;
    result.file = open();
    if (!result.file) {
        result.error = sf_error(nullptr);
        result.message = sf_strerror(nullptr);
    }
    return result;
}

} // namespace detail

// libsndfile tells why an open failed only through one variable of the whole process, which
// every open on any thread sets again: a waveform read beside a failed play made its reason
// "No Error". Every open of the program goes through here, so an open and the reading of its
// error are one step.
inline SoundFileOpening openSoundFile(const char *path, int mode, SF_INFO *info)
{
    return detail::openedWith([&] { return sf_open(path, mode, info); });
}

// The same for a file already opened; libsndfile closes the descriptor with the file when
// closeDescriptor is set, and also when it fails to open it.
inline SoundFileOpening openSoundFile(int descriptor, int mode, SF_INFO *info, int closeDescriptor)
{
    return detail::openedWith([&] { return sf_open_fd(descriptor, mode, info, closeDescriptor); });
}

} // namespace engine
