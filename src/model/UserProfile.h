#pragma once

#include "model/CleanupStyle.h"
#include "model/CustomCategory.h"
#include "model/PillPositionMode.h"
#include "model/TranscriberModelSize.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <chrono>
#include <functional>
#include <optional>

class Settings;

// The user's settings: one published property per setting, each kept in Settings under its
// own key. Read when made; every assignment publishes and then stores the value (also when it
// is unchanged). A value the settings read in from the file edited by hand is published as
// it comes, read by the same rules. Main thread only.
class UserProfile : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(UseCase useCase READ useCase WRITE setUseCase NOTIFY useCaseChanged)
    Q_PROPERTY(bool autoPaste READ autoPaste WRITE setAutoPaste NOTIFY autoPasteChanged)
    Q_PROPERTY(bool cleanupEnabled READ cleanupEnabled WRITE setCleanupEnabled NOTIFY cleanupEnabledChanged)
    Q_PROPERTY(bool localOnly READ localOnly WRITE setLocalOnly NOTIFY localOnlyChanged)
    Q_PROPERTY(QString transcriptionLanguage READ transcriptionLanguage WRITE setTranscriptionLanguage NOTIFY
                   transcriptionLanguageChanged)
    Q_PROPERTY(bool translateToEnglish READ translateToEnglish WRITE setTranslateToEnglish NOTIFY
                   translateToEnglishChanged)
    Q_PROPERTY(double savedConfirmationDuration READ savedConfirmationDuration WRITE
                   setSavedConfirmationDuration NOTIFY savedConfirmationDurationChanged)
    Q_PROPERTY(double errorDisplayDuration READ errorDisplayDuration WRITE setErrorDisplayDuration NOTIFY
                   errorDisplayDurationChanged)
    Q_PROPERTY(CleanupStyle cleanupStyle READ cleanupStyle WRITE setCleanupStyle NOTIFY cleanupStyleChanged)
    Q_PROPERTY(std::optional<QUuid> defaultTemplateID READ defaultTemplateID WRITE setDefaultTemplateID NOTIFY
                   defaultTemplateIDChanged)
    Q_PROPERTY(QList<CustomCategory> customCategories READ customCategories WRITE setCustomCategories NOTIFY
                   customCategoriesChanged)
    Q_PROPERTY(bool soundFeedbackEnabled READ soundFeedbackEnabled WRITE setSoundFeedbackEnabled NOTIFY
                   soundFeedbackEnabledChanged)
    Q_PROPERTY(TranscriberModelSize transcriptionModel READ transcriptionModel WRITE setTranscriptionModel
                   NOTIFY transcriptionModelChanged)
    Q_PROPERTY(PillPositionMode pillPositionMode READ pillPositionMode WRITE setPillPositionMode NOTIFY
                   pillPositionModeChanged)
    Q_PROPERTY(bool rightCommandShortcutEnabled READ rightCommandShortcutEnabled WRITE
                   setRightCommandShortcutEnabled NOTIFY rightCommandShortcutEnabledChanged)
    Q_PROPERTY(int maxRecordingMinutes READ maxRecordingMinutes WRITE setMaxRecordingMinutes NOTIFY
                   maxRecordingMinutesChanged)

public:
    enum class UseCase { quickNotes, tasks, meetings, journaling, references, mixed };

    // The keys in the stored settings.
    static inline const QString nameKey = QStringLiteral("vellicot.userName");
    static inline const QString useCaseKey = QStringLiteral("vellicot.useCase");
    static inline const QString autoPasteKey = QStringLiteral("vellicot.autoPaste");
    static inline const QString cleanupEnabledKey = QStringLiteral("vellicot.cleanupEnabled");
    static inline const QString localOnlyKey = QStringLiteral("vellicot.localOnly");
    static inline const QString transcriptionLanguageKey = QStringLiteral("vellicot.transcriptionLanguage");
    static inline const QString translateToEnglishKey = QStringLiteral("vellicot.translateToEnglish");
    static inline const QString savedConfirmationDurationKey =
        QStringLiteral("vellicot.savedConfirmationDuration");
    static inline const QString errorDisplayDurationKey = QStringLiteral("vellicot.errorDisplayDuration");
    static inline const QString cleanupStyleKey = QStringLiteral("vellicot.cleanupStyle");
    static inline const QString defaultTemplateIDKey = QStringLiteral("vellicot.defaultTemplateID");
    static inline const QString customCategoriesKey = QStringLiteral("vellicot.customCategories");
    static inline const QString soundFeedbackEnabledKey = QStringLiteral("vellicot.soundFeedbackEnabled");
    static inline const QString transcriptionModelKey = QStringLiteral("vellicot.transcriptionModel");
    static inline const QString pillPositionModeKey = QStringLiteral("vellicot.pillPositionMode");
    static inline const QString rightCommandShortcutEnabledKey =
        QStringLiteral("vellicot.recordShortcut.rightCommandEnabled");
    static inline const QString maxRecordingMinutesKey = QStringLiteral("vellicot.maxRecordingMinutes");

    // The process's one profile on Settings::shared(), made on first use; the main screen's
    // top inset comes from the source set below.
    static UserProfile &shared();
    // Where shared() asks for the main screen's top safe-area inset: the application points
    // it at its ScreenInfo seam (ScreenInfo::mainScreenTopInset) before the first use of
    // shared(), so an inset forced in a test reaches the default layout. Unset, it is 0.
    static void setMainScreenTopInsetSource(std::function<double()> source);
    // The same object, under the name the window and onboarding views use for it.
    static UserProfile &sharedAccessor() { return shared(); }

    // Reads the settings; mainScreenTopInset decides the recorder's default layout (a screen
    // with a camera housing has a top inset; Linux screens have none).
    explicit UserProfile(Settings &settings, double mainScreenTopInset = 0, QObject *parent = nullptr);

    static constexpr double defaultSavedConfirmationDuration = 6.0;
    static constexpr double defaultErrorDisplayDuration = 4.0;
    // A stored number of seconds as a timer delay. A value that is not a finite number, or too
    // large to count in whole seconds, is the default (as the settings panel shows it); a
    // negative one is no delay; the longest is what a timer can wait.
    static std::chrono::milliseconds delayOf(double seconds, double defaultSeconds);

    // Whether the machine name reported by uname begins with "arm"; computed once.
    static bool isArmMachine();

    QString name() const { return m_name; }
    UseCase useCase() const { return m_useCase; }
    bool autoPaste() const { return m_autoPaste; }
    bool cleanupEnabled() const { return m_cleanupEnabled; }
    bool localOnly() const { return m_localOnly; }
    QString transcriptionLanguage() const { return m_transcriptionLanguage; }
    bool translateToEnglish() const { return m_translateToEnglish; }
    double savedConfirmationDuration() const { return m_savedConfirmationDuration; }
    double errorDisplayDuration() const { return m_errorDisplayDuration; }
    CleanupStyle cleanupStyle() const { return m_cleanupStyle; }
    std::optional<QUuid> defaultTemplateID() const { return m_defaultTemplateID; }
    QList<CustomCategory> customCategories() const { return m_customCategories; }
    bool soundFeedbackEnabled() const { return m_soundFeedbackEnabled; }
    TranscriberModelSize transcriptionModel() const { return m_transcriptionModel; }
    PillPositionMode pillPositionMode() const { return m_pillPositionMode; }
    bool rightCommandShortcutEnabled() const { return m_rightCommandShortcutEnabled; }
    int maxRecordingMinutes() const { return m_maxRecordingMinutes; }

    void setName(const QString &value);
    void setUseCase(UseCase value);
    void setAutoPaste(bool value);
    void setCleanupEnabled(bool value);
    void setLocalOnly(bool value);
    void setTranscriptionLanguage(const QString &value);
    void setTranslateToEnglish(bool value);
    void setSavedConfirmationDuration(double value);
    void setErrorDisplayDuration(double value);
    void setCleanupStyle(CleanupStyle value);
    void setDefaultTemplateID(const std::optional<QUuid> &value);
    void setCustomCategories(const QList<CustomCategory> &value);
    void setSoundFeedbackEnabled(bool value);
    void setTranscriptionModel(TranscriberModelSize value);
    void setPillPositionMode(PillPositionMode value);
    void setRightCommandShortcutEnabled(bool value);
    void setMaxRecordingMinutes(int value);

Q_SIGNALS:
    void nameChanged();
    void useCaseChanged();
    void autoPasteChanged();
    void cleanupEnabledChanged();
    void localOnlyChanged();
    void transcriptionLanguageChanged();
    void translateToEnglishChanged();
    void savedConfirmationDurationChanged();
    void errorDisplayDurationChanged();
    void cleanupStyleChanged();
    void defaultTemplateIDChanged();
    void customCategoriesChanged();
    void soundFeedbackEnabledChanged();
    void transcriptionModelChanged();
    void pillPositionModeChanged();
    void rightCommandShortcutEnabledChanged();
    void maxRecordingMinutesChanged();

private:
    // Reads the key's setting by the rules of the start; publishes it when it changed.
    void readIn(const QString &key);
    void store(const QString &key, const QVariant &value);

    Settings &m_settings;
    double m_mainScreenTopInset;
    // A store of this profile's own is under way: the value it tells of is the one just set.
    bool m_storing = false;
    QString m_name;
    UseCase m_useCase;
    bool m_autoPaste;
    bool m_cleanupEnabled;
    bool m_localOnly;
    QString m_transcriptionLanguage;
    bool m_translateToEnglish;
    double m_savedConfirmationDuration;
    double m_errorDisplayDuration;
    CleanupStyle m_cleanupStyle;
    std::optional<QUuid> m_defaultTemplateID;
    QList<CustomCategory> m_customCategories;
    bool m_soundFeedbackEnabled;
    TranscriberModelSize m_transcriptionModel;
    PillPositionMode m_pillPositionMode;
    bool m_rightCommandShortcutEnabled;
    int m_maxRecordingMinutes;
};

template<>
struct RawValues<UserProfile::UseCase>
{
    static constexpr std::array<std::pair<UserProfile::UseCase, const char *>, 6> table{{
        {UserProfile::UseCase::quickNotes, "quick_notes"},
        {UserProfile::UseCase::tasks, "tasks"},
        {UserProfile::UseCase::meetings, "meetings"},
        {UserProfile::UseCase::journaling, "journaling"},
        {UserProfile::UseCase::references, "references"},
        {UserProfile::UseCase::mixed, "mixed"},
    }};
};

inline size_t qHash(UserProfile::UseCase value, size_t seed = 0) noexcept
{
    return qHash(rawValue(value), seed);
}
