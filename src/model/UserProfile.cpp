#include "model/UserProfile.h"

#include "model/Settings.h"
#include "model/StoredForms.h"
#include "model/Template.h"

#include <QJsonDocument>

#include <sys/utsname.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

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
    if (value.typeId() == QMetaType::QString)
        return value.toString();
    if (isNumberType(value.typeId()) || value.typeId() == QMetaType::Bool)
        return value.toString();
    return std::nullopt;
}

bool readBool(const QVariant &value, bool fallback)
{
    return value.typeId() == QMetaType::Bool ? value.toBool() : fallback;
}

double readDouble(const QVariant &value, double fallback)
{
    return isNumberType(value.typeId()) ? value.toDouble() : fallback;
}

int readInteger(const QVariant &value, int fallback)
{
    if (isIntegerType(value.typeId())) {
        // A stored number beyond the property's range is as wrong as a text; cutting it down
        // to 32 bits would turn 4294967301 into 5.
        bool ok = false;
        if (value.typeId() == QMetaType::ULongLong || value.typeId() == QMetaType::ULong) {
            const qulonglong number = value.toULongLong(&ok);
            return ok && number <= qulonglong(std::numeric_limits<int>::max()) ? int(number) : fallback;
        }
        const qlonglong number = value.toLongLong(&ok);
        const bool fits =
            number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max();
        return ok && fits ? int(number) : fallback;
    }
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
    const auto text = readString(value);
    if (!text)
        return fallback;
    return fromRawValue<E>(*text).value_or(fallback);
}

QUuid defaultTemplateForStyle(CleanupStyle style)
{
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

} // namespace

namespace {

std::function<double()> &topInsetSource()
{
    static std::function<double()> source;
    return source;
}

} // namespace

void UserProfile::setMainScreenTopInsetSource(std::function<double()> source)
{
    topInsetSource() = std::move(source);
}

UserProfile &UserProfile::shared()
{
    static UserProfile *instance = [] {
        const std::function<double()> &source = topInsetSource();
        return new UserProfile(Settings::shared(), source ? source() : 0.0);
    }();
    return *instance;
}

bool UserProfile::isArmMachine()
{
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
{
    m_name = readString(settings.value(nameKey)).value_or(QString());
    m_useCase = readRaw(settings.value(useCaseKey), UseCase::mixed);
    m_autoPaste = readBool(settings.value(autoPasteKey), true);
    m_cleanupEnabled = readBool(settings.value(cleanupEnabledKey), true);
    m_localOnly = readBool(settings.value(localOnlyKey), true);
    m_transcriptionLanguage =
        readString(settings.value(transcriptionLanguageKey)).value_or(QStringLiteral("auto"));
    m_translateToEnglish = readBool(settings.value(translateToEnglishKey), false);
    m_savedConfirmationDuration =
        readDouble(settings.value(savedConfirmationDurationKey), defaultSavedConfirmationDuration);
    m_errorDisplayDuration = readDouble(settings.value(errorDisplayDurationKey), defaultErrorDisplayDuration);
    m_cleanupStyle = readRaw(settings.value(cleanupStyleKey), CleanupStyle::clean);

    const auto storedTemplate = readString(settings.value(defaultTemplateIDKey));
    const auto parsedTemplate = storedTemplate ? StoredForms::parseUuid(*storedTemplate) : std::nullopt;
    if (parsedTemplate) {
        m_defaultTemplateID = parsedTemplate;
    } else {
        m_defaultTemplateID = defaultTemplateForStyle(m_cleanupStyle);
        settings.setValue(defaultTemplateIDKey, StoredForms::uuidText(*m_defaultTemplateID));
    }

    m_soundFeedbackEnabled = readBool(settings.value(soundFeedbackEnabledKey), true);
    m_transcriptionModel =
        readRaw(settings.value(transcriptionModelKey),
                isArmMachine() ? TranscriberModelSize::medium : TranscriberModelSize::small);
    m_pillPositionMode = readRaw(settings.value(pillPositionModeKey),
                                 mainScreenTopInset > 0 ? PillPositionMode::notch : PillPositionMode::free);
    m_rightCommandShortcutEnabled = readBool(settings.value(rightCommandShortcutEnabledKey), false);
    m_maxRecordingMinutes = readInteger(settings.value(maxRecordingMinutesKey), 30);

    const QVariant categories = settings.value(customCategoriesKey);
    if (categories.typeId() == QMetaType::QByteArray) {
        const QJsonDocument document = QJsonDocument::fromJson(categories.toByteArray());
        m_customCategories = CustomCategory::listFromJson(document.array()).value_or(QList<CustomCategory>());
        if (!document.isArray())
            m_customCategories.clear();
    }
}

void UserProfile::setName(const QString &value)
{
    m_name = value;
    Q_EMIT nameChanged();
    m_settings.setValue(nameKey, value);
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
    m_settings.setValue(autoPasteKey, value);
}

void UserProfile::setCleanupEnabled(bool value)
{
    m_cleanupEnabled = value;
    Q_EMIT cleanupEnabledChanged();
    m_settings.setValue(cleanupEnabledKey, value);
}

void UserProfile::setLocalOnly(bool value)
{
    m_localOnly = value;
    Q_EMIT localOnlyChanged();
    m_settings.setValue(localOnlyKey, value);
}

void UserProfile::setTranscriptionLanguage(const QString &value)
{
    m_transcriptionLanguage = value;
    Q_EMIT transcriptionLanguageChanged();
    m_settings.setValue(transcriptionLanguageKey, value);
}

void UserProfile::setTranslateToEnglish(bool value)
{
    m_translateToEnglish = value;
    Q_EMIT translateToEnglishChanged();
    m_settings.setValue(translateToEnglishKey, value);
}

void UserProfile::setSavedConfirmationDuration(double value)
{
    m_savedConfirmationDuration = value;
    Q_EMIT savedConfirmationDurationChanged();
    m_settings.setValue(savedConfirmationDurationKey, value);
}

std::chrono::milliseconds UserProfile::delayOf(double seconds, double defaultSeconds)
{
    // Whole seconds are counted in 64 bits elsewhere; anything this large is no real duration.
    constexpr double largestUsableSeconds = 1e15;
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
    m_settings.setValue(errorDisplayDurationKey, value);
}

void UserProfile::setCleanupStyle(CleanupStyle value)
{
    m_cleanupStyle = value;
    Q_EMIT cleanupStyleChanged();
    m_settings.setValue(cleanupStyleKey, rawValue(value));
}

void UserProfile::setDefaultTemplateID(const std::optional<QUuid> &value)
{
    m_defaultTemplateID = value;
    Q_EMIT defaultTemplateIDChanged();
    if (value)
        m_settings.setValue(defaultTemplateIDKey, StoredForms::uuidText(*value));
    else
        m_settings.remove(defaultTemplateIDKey);
}

void UserProfile::setCustomCategories(const QList<CustomCategory> &value)
{
    m_customCategories = value;
    Q_EMIT customCategoriesChanged();
    m_settings.setValue(customCategoriesKey, StoredForms::compactJson(CustomCategory::listToJson(value)));
}

void UserProfile::setSoundFeedbackEnabled(bool value)
{
    m_soundFeedbackEnabled = value;
    Q_EMIT soundFeedbackEnabledChanged();
    m_settings.setValue(soundFeedbackEnabledKey, value);
}

void UserProfile::setTranscriptionModel(TranscriberModelSize value)
{
    m_transcriptionModel = value;
    Q_EMIT transcriptionModelChanged();
    m_settings.setValue(transcriptionModelKey, rawValue(value));
}

void UserProfile::setPillPositionMode(PillPositionMode value)
{
    m_pillPositionMode = value;
    Q_EMIT pillPositionModeChanged();
    m_settings.setValue(pillPositionModeKey, rawValue(value));
}

void UserProfile::setRightCommandShortcutEnabled(bool value)
{
    m_rightCommandShortcutEnabled = value;
    Q_EMIT rightCommandShortcutEnabledChanged();
    m_settings.setValue(rightCommandShortcutEnabledKey, value);
}

void UserProfile::setMaxRecordingMinutes(int value)
{
    m_maxRecordingMinutes = value;
    Q_EMIT maxRecordingMinutesChanged();
    m_settings.setValue(maxRecordingMinutesKey, value);
}
