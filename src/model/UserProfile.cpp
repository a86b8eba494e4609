/*
 * Holds the user's preferences in memory: they are read from the shared Settings when the profile
 * is made and written back by each setter. Reading is forgiving: each helper accepts only the
 * stored types it understands and gives a default for anything else, so a hand-edited value of the
 * wrong type does not stop the start. Each setter assigns, emits its change signal and then
 * stores. store raises m_storing for the length of its write, and readIn ignores keys reported
 * while it is set. For any other change, readIn rereads the one key the Settings report and
 * publishes it only when it differs. shared() builds the one instance on its first call, with the
 * top inset source set before then.
 */
#include "model/UserProfile.h"

#include "model/Settings.h"
#include "model/StoredForms.h"
#include "model/Template.h"

#include <QJsonDocument>
#include <QScopedValueRollback>

#include <sys/utsname.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Covers the integer metatypes only. Bool and the character types count as neither integers nor
// numbers here.
bool isIntegerType(int typeId)
{
    switch (typeId) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

bool isNumberType(int typeId)
{
    return isIntegerType(typeId) || typeId == QMetaType::Double || typeId == QMetaType::Float;
}

// The stored text; a stored number reads as its text, as a string read of the settings does.
std::optional<QString> readString(const QVariant &value)
{
    // A number or a Bool gives its QVariant text, so 42 gives "42" and true gives "true". Any
    // other type, such as a byte array or a list, gives none.
    if (value.typeId() == QMetaType::QString)
        return value.toString();
    if (isNumberType(value.typeId()) || value.typeId() == QMetaType::Bool)
        return value.toString();
    return std::nullopt;
}

bool readBool(const QVariant &value, bool fallback)
{
    // Only a real Bool counts: a stored text "true" or the number 1 gives the fallback.
    return value.typeId() == QMetaType::Bool ? value.toBool() : fallback;
}

double readDouble(const QVariant &value, double fallback)
{
    // Any integer or floating type is taken, so a stored 3 reads as 3.0.
    return isNumberType(value.typeId()) ? value.toDouble() : fallback;
}

int readInteger(const QVariant &value, int fallback)
{
    if (isIntegerType(value.typeId())) {
        // A stored number beyond the property's range is as wrong as a text; cutting it down
        // to 32 bits would turn 4294967301 into 5.
        bool ok = false;
        // Unsigned wide values are compared in their own unsigned type against int's maximum.
        if (value.typeId() == QMetaType::ULongLong || value.typeId() == QMetaType::ULong) {
            const qulonglong number = value.toULongLong(&ok);
            return ok && number <= qulonglong(std::numeric_limits<int>::max()) ? int(number) : fallback;
        }
        const qlonglong number = value.toLongLong(&ok);
        const bool fits =
            number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max();
        return ok && fits ? int(number) : fallback;
    }
    // A double is taken only when it is whole and within int's size: 30.0 gives 30, while 30.5 or
    // 3e9 gives the fallback. A Float, a text or any other type also gives the fallback.
    if (value.typeId() == QMetaType::Double) {
        const double number = value.toDouble();
        if (number == std::trunc(number) && std::abs(number) <= double(std::numeric_limits<int>::max()))
            return int(number);
    }
    return fallback;
}

template<typename E>
E readRaw(const QVariant &value, E fallback)
{
    // Goes through the stored text, so a value of the wrong type, or a text that names no value,
    // gives the fallback. For example, an unknown style text reads as clean.
    const auto text = readString(value);
    if (!text)
        return fallback;
    return fromRawValue<E>(*text).value_or(fallback);
}

QUuid defaultTemplateForStyle(CleanupStyle style)
{
    // clean, and any value outside the listed cases, ends at Generic Clean.
    switch (style) {
    case CleanupStyle::bullets:
        return Template::genericBulletsID();
    case CleanupStyle::tasks:
        return Template::genericTasksID();
    case CleanupStyle::email:
        return Template::emailReplyID();
    case CleanupStyle::clean:
        break;
    }
    return Template::genericCleanID();
}

QString readName(const Settings &settings)
{
    return readString(settings.value(UserProfile::nameKey)).value_or(QString());
}

UserProfile::UseCase readUseCase(const Settings &settings)
{
    return readRaw(settings.value(UserProfile::useCaseKey), UserProfile::UseCase::mixed);
}

QString readTranscriptionLanguage(const Settings &settings)
{
    // auto is the result when nothing readable as text is stored.
    return readString(settings.value(UserProfile::transcriptionLanguageKey)).value_or(QStringLiteral("auto"));
}

CleanupStyle readCleanupStyle(const Settings &settings)
{
    return readRaw(settings.value(UserProfile::cleanupStyleKey), CleanupStyle::clean);
}

// A stored identifier, else the style's built-in template, which is stored at once; but a value
// written by hand in a form that is not read stays in the file as the user wrote it.
std::optional<QUuid> readDefaultTemplateID(Settings &settings, CleanupStyle style)
{
    // The result always holds a value, either the parsed id or the built-in, so callers never get
    // none from here. This runs both in the constructor and in readIn, and both may write the
    // file.
    const QString key = UserProfile::defaultTemplateIDKey;
    const auto stored = readString(settings.value(key));
    // Stored text in the 8-4-4-4-12 form, in either letter case, is taken as it stands, and
    // nothing is written.
    if (const auto parsed = stored ? StoredForms::parseUuid(*stored) : std::nullopt)
        return parsed;
    const QUuid builtIn = defaultTemplateForStyle(style);
    // A missing or unreadable value is replaced in the file by the built-in's upper-case text. The
    // exception is a key that holdsUnreadValue reports, which is left as it is.
    if (!settings.holdsUnreadValue(key))
        settings.setValue(key, StoredForms::uuidText(builtIn));
    return builtIn;
}

TranscriberModelSize readTranscriptionModel(const Settings &settings)
{
    // A stored raw value wins. Without one, the default is medium when isArmMachine holds and
    // small otherwise.
    return readRaw(settings.value(UserProfile::transcriptionModelKey),
                   UserProfile::isArmMachine() ? TranscriberModelSize::medium : TranscriberModelSize::small);
}

PillPositionMode readPillPositionMode(const Settings &settings, double mainScreenTopInset)
{
    // The default is notch when the screen has a top inset above zero, and free otherwise. The
    // inset is the one given to the constructor.
    return readRaw(settings.value(UserProfile::pillPositionModeKey),
                   mainScreenTopInset > 0 ? PillPositionMode::notch : PillPositionMode::free);
}

QList<CustomCategory> readCustomCategories(const Settings &settings)
{
    const QVariant categories = settings.value(UserProfile::customCategoriesKey);
    // The list is stored as JSON bytes. Any other stored type, text that is not a JSON array, or
    // an array that listFromJson refuses gives an empty list, never part of one.
    if (categories.typeId() != QMetaType::QByteArray)
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(categories.toByteArray());
    if (!document.isArray())
        return {};
    return CustomCategory::listFromJson(document.array()).value_or(QList<CustomCategory>());
}

} // namespace

namespace {

std::function<double()> &topInsetSource()
{
    // Function-local, so it exists before any caller sets it. It stays empty until
    // setMainScreenTopInsetSource is called.
    static std::function<double()> source;
    return source;
}

} // namespace

void UserProfile::setMainScreenTopInsetSource(std::function<double()> source)
{
    // Has effect only before the first shared() call, because the instance reads the inset once
    // when it is built.
    topInsetSource() = std::move(source);
}

UserProfile &UserProfile::shared()
{
    // Without a source the inset is 0, so the pill position defaults to free.
    static UserProfile *instance = [] {
        const std::function<double()> &source = topInsetSource();
        return new UserProfile(Settings::shared(), source ? source() : 0.0);
    }();
    return *instance;
}

bool UserProfile::isArmMachine()
{
    // uname is asked once, and a failure counts as not ARM. The test is a prefix: armv7l gives
    // true and x86_64 gives false.
    static const bool arm = [] {
        struct utsname name
        {
        };
        if (uname(&name) != 0)
            return false;
        return QByteArray(name.machine).startsWith("arm");
    }();
    return arm;
}

UserProfile::UserProfile(Settings &settings, double mainScreenTopInset, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_mainScreenTopInset(mainScreenTopInset)
{
    // The order matters: m_cleanupStyle must be read before the default template id, which falls
    // back to that style's built-in and may write it to the file.
    m_name = readName(settings);
    m_useCase = readUseCase(settings);
    m_autoPaste = readBool(settings.value(autoPasteKey), true);
    m_cleanupEnabled = readBool(settings.value(cleanupEnabledKey), true);
    m_localOnly = readBool(settings.value(localOnlyKey), true);
    m_transcriptionLanguage = readTranscriptionLanguage(settings);
    m_translateToEnglish = readBool(settings.value(translateToEnglishKey), false);
    m_savedConfirmationDuration =
        readDouble(settings.value(savedConfirmationDurationKey), defaultSavedConfirmationDuration);
    m_errorDisplayDuration = readDouble(settings.value(errorDisplayDurationKey), defaultErrorDisplayDuration);
    m_cleanupStyle = readCleanupStyle(settings);
    m_defaultTemplateID = readDefaultTemplateID(settings, m_cleanupStyle);
    m_soundFeedbackEnabled = readBool(settings.value(soundFeedbackEnabledKey), true);
    m_transcriptionModel = readTranscriptionModel(settings);
    m_pillPositionMode = readPillPositionMode(settings, mainScreenTopInset);
    m_rightCommandShortcutEnabled = readBool(settings.value(rightCommandShortcutEnabledKey), false);
    // Defaults to 30 when the value is missing, is not a whole number, or lies outside int's
    // range.
    m_maxRecordingMinutes = readInteger(settings.value(maxRecordingMinutesKey), 30);
    m_customCategories = readCustomCategories(settings);

    // The settings read the file in again with each write, and the user may have edited it by
    // hand meanwhile (a name, the Right Super tap): the window follows what was read in.
    connect(&settings, &Settings::valueChanged, this, &UserProfile::readIn);
}

namespace {

// Assigns what was read in and publishes it, when it differs from what is in memory.
template<typename T>
void follow(UserProfile *profile, T &member, const T &read, void (UserProfile::*changed)())
{
    // A value read in that equals the one in memory emits nothing, so a write that leaves a key
    // unchanged raises no signal here.
    if (member == read)
        return;
    member = read;
    Q_EMIT(profile->*changed)();
}

} // namespace

void UserProfile::readIn(const QString &key)
{
    // Set by store while this object writes. The setter has already assigned and emitted, so
    // rereading the key would only repeat that.
    if (m_storing)
        return;
    // Keys not listed below are ignored. Each branch rereads one key with the same helper and
    // default the constructor uses.
    const Settings &settings = m_settings;
    // The default template id is reread against the style now in memory, and through m_settings,
    // because it may write the built-in back. The pill mode uses the inset fixed at construction.
    if (key == nameKey)
        follow(this, m_name, readName(settings), &UserProfile::nameChanged);
    else if (key == useCaseKey)
        follow(this, m_useCase, readUseCase(settings), &UserProfile::useCaseChanged);
    else if (key == autoPasteKey)
        follow(this, m_autoPaste, readBool(settings.value(key), true), &UserProfile::autoPasteChanged);
    else if (key == cleanupEnabledKey)
        follow(this, m_cleanupEnabled, readBool(settings.value(key), true),
               &UserProfile::cleanupEnabledChanged);
    else if (key == localOnlyKey)
        follow(this, m_localOnly, readBool(settings.value(key), true), &UserProfile::localOnlyChanged);
    else if (key == transcriptionLanguageKey)
        follow(this, m_transcriptionLanguage, readTranscriptionLanguage(settings),
               &UserProfile::transcriptionLanguageChanged);
    else if (key == translateToEnglishKey)
        follow(this, m_translateToEnglish, readBool(settings.value(key), false),
               &UserProfile::translateToEnglishChanged);
    else if (key == savedConfirmationDurationKey)
        follow(this, m_savedConfirmationDuration,
               readDouble(settings.value(key), defaultSavedConfirmationDuration),
               &UserProfile::savedConfirmationDurationChanged);
    else if (key == errorDisplayDurationKey)
        follow(this, m_errorDisplayDuration, readDouble(settings.value(key), defaultErrorDisplayDuration),
               &UserProfile::errorDisplayDurationChanged);
    else if (key == cleanupStyleKey)
        follow(this, m_cleanupStyle, readCleanupStyle(settings), &UserProfile::cleanupStyleChanged);
    else if (key == defaultTemplateIDKey)
        follow(this, m_defaultTemplateID, readDefaultTemplateID(m_settings, m_cleanupStyle),
               &UserProfile::defaultTemplateIDChanged);
    else if (key == customCategoriesKey)
        follow(this, m_customCategories, readCustomCategories(settings),
               &UserProfile::customCategoriesChanged);
    else if (key == soundFeedbackEnabledKey)
        follow(this, m_soundFeedbackEnabled, readBool(settings.value(key), true),
               &UserProfile::soundFeedbackEnabledChanged);
    else if (key == transcriptionModelKey)
        follow(this, m_transcriptionModel, readTranscriptionModel(settings),
               &UserProfile::transcriptionModelChanged);
    else if (key == pillPositionModeKey)
        follow(this, m_pillPositionMode, readPillPositionMode(settings, m_mainScreenTopInset),
               &UserProfile::pillPositionModeChanged);
    else if (key == rightCommandShortcutEnabledKey)
        follow(this, m_rightCommandShortcutEnabled, readBool(settings.value(key), false),
               &UserProfile::rightCommandShortcutEnabledChanged);
    else if (key == maxRecordingMinutesKey)
        follow(this, m_maxRecordingMinutes, readInteger(settings.value(key), 30),
               &UserProfile::maxRecordingMinutesChanged);
}

void UserProfile::store(const QString &key, const QVariant &value)
{
    // The rollback restores the earlier m_storing value on the way out, also when the write
    // throws, so a nested store cannot clear the flag early.
    const QScopedValueRollback storing(m_storing, true);
    // An invalid QVariant removes the key. Only setDefaultTemplateID passes one, for none.
    if (value.isValid())
        m_settings.setValue(key, value);
    else
        m_settings.remove(key);
}

void UserProfile::setName(const QString &value)
{
    // Every setter follows this order: assign, emit even when the value is unchanged, then store.
    // Listeners therefore see the new value before it reaches the file.
    m_name = value;
    Q_EMIT nameChanged();
    store(nameKey, value);
}

// Not stored: the stated use has no effect and nothing in the application assigns it.
void UserProfile::setUseCase(UseCase value)
{
    m_useCase = value;
    Q_EMIT useCaseChanged();
}

void UserProfile::setAutoPaste(bool value)
{
    m_autoPaste = value;
    Q_EMIT autoPasteChanged();
    store(autoPasteKey, value);
}

void UserProfile::setCleanupEnabled(bool value)
{
    m_cleanupEnabled = value;
    Q_EMIT cleanupEnabledChanged();
    store(cleanupEnabledKey, value);
}

void UserProfile::setLocalOnly(bool value)
{
    m_localOnly = value;
    Q_EMIT localOnlyChanged();
    store(localOnlyKey, value);
}

void UserProfile::setTranscriptionLanguage(const QString &value)
{
    m_transcriptionLanguage = value;
    Q_EMIT transcriptionLanguageChanged();
    store(transcriptionLanguageKey, value);
}

void UserProfile::setTranslateToEnglish(bool value)
{
    m_translateToEnglish = value;
    Q_EMIT translateToEnglishChanged();
    store(translateToEnglishKey, value);
}

void UserProfile::setSavedConfirmationDuration(double value)
{
    m_savedConfirmationDuration = value;
    Q_EMIT savedConfirmationDurationChanged();
    store(savedConfirmationDurationKey, value);
}

std::chrono::milliseconds UserProfile::delayOf(double seconds, double defaultSeconds)
{
    // Whole seconds are counted in 64 bits elsewhere; anything this large is no real duration.
    constexpr double largestUsableSeconds = 1e15;
    // For example, 2.5 gives 2500 ms, a negative value clamps to 0, and 1e10 seconds clamps to
    // 2147483647 ms. NaN, infinity, or a size of 1e15 or more uses defaultSeconds instead, which
    // goes through the same clamp.
    constexpr double longestTimerMilliseconds = std::numeric_limits<int>::max();
    const double usable =
        std::isfinite(seconds) && std::fabs(seconds) < largestUsableSeconds ? seconds : defaultSeconds;
    const double milliseconds = std::clamp(usable * 1000.0, 0.0, longestTimerMilliseconds);
    return std::chrono::milliseconds(static_cast<qint64>(std::llround(milliseconds)));
}

void UserProfile::setErrorDisplayDuration(double value)
{
    m_errorDisplayDuration = value;
    Q_EMIT errorDisplayDurationChanged();
    store(errorDisplayDurationKey, value);
}

void UserProfile::setCleanupStyle(CleanupStyle value)
{
    // Only reading the default template id looks at the style. Setting the style here leaves the
    // stored id as it is.
    m_cleanupStyle = value;
    Q_EMIT cleanupStyleChanged();
    store(cleanupStyleKey, rawValue(value));
}

void UserProfile::setDefaultTemplateID(const std::optional<QUuid> &value)
{
    m_defaultTemplateID = value;
    Q_EMIT defaultTemplateIDChanged();
    // None removes the key, so the next read of it writes the current style's built-in back,
    // unless holdsUnreadValue reports the key.
    store(defaultTemplateIDKey, value ? QVariant(StoredForms::uuidText(*value)) : QVariant());
}

void UserProfile::setCustomCategories(const QList<CustomCategory> &value)
{
    m_customCategories = value;
    Q_EMIT customCategoriesChanged();
    // Stored as compact JSON bytes, the byte-array form that readCustomCategories requires.
    store(customCategoriesKey, StoredForms::compactJson(CustomCategory::listToJson(value)));
}

void UserProfile::setSoundFeedbackEnabled(bool value)
{
    m_soundFeedbackEnabled = value;
    Q_EMIT soundFeedbackEnabledChanged();
    store(soundFeedbackEnabledKey, value);
}

void UserProfile::setTranscriptionModel(TranscriberModelSize value)
{
    m_transcriptionModel = value;
    Q_EMIT transcriptionModelChanged();
    // The raw value, such as openai_whisper-medium, is what readTranscriptionModel parses back.
    store(transcriptionModelKey, rawValue(value));
}

void UserProfile::setPillPositionMode(PillPositionMode value)
{
    m_pillPositionMode = value;
    Q_EMIT pillPositionModeChanged();
    store(pillPositionModeKey, rawValue(value));
}

void UserProfile::setRightCommandShortcutEnabled(bool value)
{
    m_rightCommandShortcutEnabled = value;
    Q_EMIT rightCommandShortcutEnabledChanged();
    store(rightCommandShortcutEnabledKey, value);
}

void UserProfile::setMaxRecordingMinutes(int value)
{
    // Any int is accepted here. When the key is read back, it passes only readInteger's
    // whole-number and int-range check.
    m_maxRecordingMinutes = value;
    Q_EMIT maxRecordingMinutesChanged();
    store(maxRecordingMinutesKey, value);
}
