#pragma once

#include "model/TranscriberModelSize.h"

#include <QList>
#include <QWidget>

class AppState;
class KitLabel;
class ModelCard;
class QComboBox;
class ToggleRow;
class UserProfile;

// "Transcription": the speech model size, the spoken language and translation to English.
// The model cards follow the transcriber itself, so a spinner stops once its model is ready.
class TranscriptionSection : public QWidget
{
    Q_OBJECT

public:
    struct Language
    {
        const char *code;
        const char *name;
    };
    static const QList<Language> &transcriptionLanguages();

    TranscriptionSection(AppState &appState, UserProfile &profile, QWidget *parent = nullptr);

    // Recording or processing: the model cannot be switched.
    bool isCaptureBusy() const;
    void selectModel(TranscriberModelSize size);

    ModelCard *modelCard(TranscriberModelSize size) const;
    KitLabel *busyHint() const { return m_busyHint; }
    QComboBox *languagePicker() const { return m_languagePicker; }
    ToggleRow *translateRow() const { return m_translateRow; }

private:
    QWidget *makeModelPicker();
    QWidget *makeHeader(QWidget *parent);
    QWidget *makeLanguageCard();
    void refreshModels();
    void refreshLanguage();

    AppState &m_appState;
    UserProfile &m_profile;
    QList<ModelCard *> m_modelCards;
    KitLabel *m_busyHint = nullptr;
    QComboBox *m_languagePicker = nullptr;
    ToggleRow *m_translateRow = nullptr;
};
