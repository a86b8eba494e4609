#include "platform/audio/SndfileAudioPlayer.h"

#include "engine/SoundFileOpening.h"

#include <QAudioSink>
#include <QFile>
#include <QIODevice>
#include <QMediaDevices>
#include <QTimer>

#include <sndfile.h>

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <system_error>
#include <utility>
#include <vector>

namespace {

// How often the output's position is mirrored for the caller and the end is looked for.
constexpr int kPositionPollMs = 20;

// Frames decoded from the file as the sink asks for them, in the sink's format (float
// samples in the file's own channel layout and rate), and silence past the file's last frame.
// The silence keeps the output playing until the server has played that frame: a stream that
// runs dry before the server's buffer fills never starts, and stopping one drops what the
// server still holds. Never being at its end also keeps the sink from asking the server to
// drain with a pointer to itself that its stop does not take back, whose answer could reach
// a sink already deleted.
class FrameSource : public QIODevice
{
public:
    FrameSource(SNDFILE *file, int channels)
        : m_file(file)
        , m_channels(channels)
    {
    }

    bool isSequential() const override { return true; }
    bool atEnd() const override { return false; }
    void restartAt(qint64 frame)
    {
        sf_seek(m_file, frame, SEEK_SET);
        m_framesHandedOut = 0;
    }
    // Frames given to the sink since the last restart, silence included.
    qint64 framesHandedOut() const { return m_framesHandedOut; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 frameBytes = qint64(sizeof(float)) * m_channels;
        const sf_count_t wanted = maxSize / frameBytes;
        if (wanted <= 0)
            return 0;
        const sf_count_t got =
            std::max<sf_count_t>(sf_readf_float(m_file, reinterpret_cast<float *>(data), wanted), 0);
        std::fill(data + got * frameBytes, data + wanted * frameBytes, char(0));
        m_framesHandedOut += wanted;
        return wanted * frameBytes;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    SNDFILE *m_file;
    int m_channels;
    qint64 m_framesHandedOut = 0;
};

// Why the file could not be opened at all, from the system's error number.
QString openFailure(int error)
{
    if (error == ENOENT)
        return QStringLiteral("the file is missing");
    return QStringLiteral("the file cannot be opened (%1)")
        .arg(QString::fromStdString(std::generic_category().message(error)));
}

// Why libsndfile read no audio from an open file.
QString decodeFailure(const engine::SoundFileOpening &opening)
{
    switch (opening.error) {
    case SF_ERR_UNRECOGNISED_FORMAT:
        return QStringLiteral("the file is not audio");
    case SF_ERR_MALFORMED_FILE:
        return QStringLiteral("the audio file is damaged");
    case SF_ERR_UNSUPPORTED_ENCODING:
        return QStringLiteral("its audio encoding is not supported");
    default:
        return QStringLiteral("the file cannot be read (%1)").arg(QString::fromStdString(opening.message));
    }
}

// Why a file libsndfile opened cannot be played here; empty when it can.
QString playbackFailure(const SF_INFO &info, const QAudioDevice &device, const QAudioFormat &format)
{
    if (info.samplerate <= 0 || info.channels <= 0)
        return QStringLiteral("the file's header is invalid (sample rate %1, %2 channels)")
            .arg(info.samplerate)
            .arg(info.channels);
    if (info.frames <= 0)
        return QStringLiteral("the recording holds no sound");
    if (device.isNull())
        return QStringLiteral("there is no sound output");
    if (!device.isFormatSupported(format))
        return QStringLiteral("the sound output cannot play %1 Hz audio with %2 channels")
            .arg(info.samplerate)
            .arg(info.channels);
    return QString();
}

void setReason(QString *reason, const QString &text)
{
    if (reason)
        *reason = text;
}

} // namespace

// Everything that touches the file or the device after opening; lives on the player's thread.
class SndfileAudioPlayer::Output : public QObject
{
public:
    Output(SNDFILE *file, const SF_INFO &info, const QAudioDevice &device, const QAudioFormat &format,
           Shared *shared)
        : m_file(file)
        , m_info(info)
        , m_device(device)
        , m_format(format)
        , m_shared(shared)
    {
    }

    ~Output() override
    {
        if (m_poll)
            m_poll->stop();
        if (QAudioSink *sink = std::exchange(m_sink, nullptr)) {
            sink->stop();
            delete sink;
        }
        delete m_source;
        sf_close(m_file);
    }

    // Called on the player's thread. `request` is the number the player gave this start; a
    // later start, seek or pause asked for meanwhile has a higher one and makes this one moot.
    void startAt(qint64 frame, quint64 request, std::function<void()> onEnd)
    {
        if (request != m_shared->request)
            return;
        retireSink();
        ensureSource();
        m_onEnd = std::move(onEnd);
        m_startFrame = frame;
        m_source->restartAt(frame);
        // A new sink for every start: a sink that was stopped and started again often stayed
        // silent, its stream running on the server, nothing played and the end never came.
        m_sink = new QAudioSink(m_device, m_format, this);
        m_sink->start(m_source);
        m_poll->start();
    }

    void halt() { retireSink(); }

private:
    void ensureSource()
    {
        if (m_source)
            return;
        m_source = new FrameSource(m_file, m_info.channels);
        // Unbuffered: every frame it hands out goes to the sink, and after a seek the sink
        // reads from the new position, not what a buffer kept of the old one.
        m_source->open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        m_poll = new QTimer(this);
        m_poll->setInterval(kPositionPollMs);
        QObject::connect(m_poll, &QTimer::timeout, this, [this] { poll(); });
    }

    // Stops the sink that plays and lets it go. Its deletion waits for the event loop: a sink's
    // destructor runs the loop, which must not run the next start in the middle of this one.
    void retireSink()
    {
        if (m_poll)
            m_poll->stop();
        QAudioSink *sink = std::exchange(m_sink, nullptr);
        if (!sink)
            return;
        sink->stop();
        sink->deleteLater();
    }

    // The end comes once the server has taken a whole buffer of silence after the file's last
    // frame: the output holds back at most that much, so the last frame has been played. The
    // sink's own position runs ahead of that: it is reckoned from the clock since the server's
    // last report, also while the server has not begun to play, and counts what the server
    // took ahead of the speaker as played.
    void poll()
    {
        if (!m_sink)
            return;
        const qint64 played = m_sink->processedUSecs() * m_info.samplerate / 1000000;
        m_shared->positionFrames = std::min<qint64>(m_startFrame + played, m_info.frames);
        const qint64 frameBytes = qint64(sizeof(float)) * m_info.channels;
        const qint64 buffer = m_sink->bufferSize();
        const qint64 waiting = std::clamp<qint64>(buffer - m_sink->bytesFree(), 0, buffer) / frameBytes;
        const qint64 taken = m_startFrame + m_source->framesHandedOut() - waiting;
        if (taken < m_info.frames + buffer / frameBytes)
            return;
        m_poll->stop();
        m_sink->stop();
        m_shared->positionFrames = m_info.frames;
        m_shared->playing = false;
        if (m_onEnd)
            m_onEnd();
    }

    SNDFILE *m_file;
    SF_INFO m_info;
    QAudioDevice m_device;
    QAudioFormat m_format;
    Shared *m_shared;
    FrameSource *m_source = nullptr;
    QAudioSink *m_sink = nullptr;
    QTimer *m_poll = nullptr;
    qint64 m_startFrame = 0;
    std::function<void()> m_onEnd;
};

std::unique_ptr<SndfileAudioPlayer> SndfileAudioPlayer::open(const QString &path, QString *reason)
{
    // Opened here rather than by libsndfile, whose report of a system error loses the error
    // number; the cost is the same: one open and the header read.
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        setReason(reason, openFailure(errno));
        return nullptr;
    }
    SF_INFO info{};
    const engine::SoundFileOpening opening = engine::openSoundFile(descriptor, SFM_READ, &info, SF_TRUE);
    SNDFILE *file = opening.file;
    if (!file) {
        setReason(reason, decodeFailure(opening));
        return nullptr;
    }
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    QAudioFormat format;
    format.setSampleRate(info.samplerate);
    format.setChannelCount(info.channels);
    format.setSampleFormat(QAudioFormat::Float);
    const QString failure = playbackFailure(info, device, format);
    if (!failure.isEmpty()) {
        sf_close(file);
        setReason(reason, failure);
        return nullptr;
    }
    auto player =
        std::unique_ptr<SndfileAudioPlayer>(new SndfileAudioPlayer(nullptr, info.samplerate, info.frames));
    player->m_output = new Output(file, info, device, format, &player->m_shared);
    player->m_output->moveToThread(&player->m_thread);
    player->m_thread.start();
    return player;
}

SndfileAudioPlayer::SndfileAudioPlayer(Output *output, int sampleRate, qint64 frames)
    : m_output(output)
    , m_sampleRate(sampleRate)
    , m_frames(frames)
{
    m_thread.setObjectName(QStringLiteral("audio-player"));
}

SndfileAudioPlayer::~SndfileAudioPlayer()
{
    Output *output = m_output;
    QMetaObject::invokeMethod(
        output, [output] { delete output; }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

double SndfileAudioPlayer::duration() const
{
    return double(m_frames) / m_sampleRate;
}

double SndfileAudioPlayer::currentTime() const
{
    return double(m_shared.positionFrames.load()) / m_sampleRate;
}

void SndfileAudioPlayer::setCurrentTime(double seconds)
{
    const qint64 frame = std::clamp<qint64>(qint64(seconds * m_sampleRate), 0, m_frames);
    m_shared.positionFrames = frame;
    if (m_shared.playing)
        startOutputAt(frame);
}

void SndfileAudioPlayer::play()
{
    if (m_shared.playing)
        return;
    qint64 frame = m_shared.positionFrames;
    if (frame >= m_frames)
        frame = 0;
    m_shared.positionFrames = frame;
    m_shared.playing = true;
    startOutputAt(frame);
}

void SndfileAudioPlayer::pause()
{
    m_shared.playing = false;
    stopOutput();
}

void SndfileAudioPlayer::stop()
{
    pause();
}

bool SndfileAudioPlayer::isPlaying() const
{
    return m_shared.playing;
}

void SndfileAudioPlayer::startOutputAt(qint64 frame)
{
    Output *output = m_output;
    // The end is reported on this player's thread; a call still queued when the player is
    // destroyed is dropped with it.
    auto onEnd = [this] {
        QMetaObject::invokeMethod(
            this, [this] { Q_EMIT finished(); }, Qt::QueuedConnection);
    };
    // Numbered, so a drag over the timeline that asks for many starts opens one stream for the
    // last of them instead of one for each.
    const quint64 request = ++m_shared.request;
    QMetaObject::invokeMethod(output,
                              [output, frame, request, onEnd] { output->startAt(frame, request, onEnd); });
}

void SndfileAudioPlayer::stopOutput()
{
    ++m_shared.request;
    Output *output = m_output;
    // Blocking, so the position read right after a pause no longer moves.
    QMetaObject::invokeMethod(
        output, [output] { output->halt(); }, Qt::BlockingQueuedConnection);
}
