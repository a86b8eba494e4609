/*
 * Declares the model-size and download page. Its public getters and the three actions let the flow
 * and callers read and drive the page, while the private builders recreate its content. The
 * ModelPreparation coroutine, a friend, writes the error and preparing state when a load ends.
 */
#pragma once

#include "model/TranscriberModelSize.h"
#include "views/onboarding/ModelDownloadEstimate.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class FocusHandOver;
class OnboardingBadge;
class OnboardingCTAButton;
class QAbstractButton;
class Transcriber;
class QVBoxLayout;
class UserProfile;

// Lets the user pick a speech model size, then prepares it once (download and load through
// the Transcriber) with progress, bytes and time left, and a retry after a failure.
class OnboardingModelDownloadStep : public QWidget
{
    Q_OBJECT
public:
    OnboardingModelDownloadStep(Transcriber &transcriber, UserProfile &profile,
                                std::function<void()> onContinue, QWidget *parent = nullptr);

    bool hasConfirmedModel() const { return m_hasConfirmedModel; }
    bool isPreparing() const { return m_preparing; }
    std::optional<QString> localError() const { return m_localError; }
    // Points to a new button after every rebuild, so a caller should read it again rather than
    // keep it.
    OnboardingCTAButton *actionButton() const { return m_action; }
    QString titleText() const;
    QString byteProgressText() const;
    std::optional<QString> remainingTimeText() const;

    void chooseSize(TranscriberModelSize size);
    void confirmModel();
    void retry();

private:
    void startPreparing();
    void followChosenSize();
    void rebuild();
    void handFocusOn(const FocusHandOver &focus, qsizetype card);
    bool isReady() const;
    void addCards(QVBoxLayout *page);
    void addProgress(QVBoxLayout *page);
    void addActions(QVBoxLayout *page);

    // Both references are held for the page's whole life; the transcriber and profile must outlive
    // it.
    Transcriber &m_transcriber;
    UserProfile &m_profile;
    std::function<void()> m_onContinue;
    bool m_preparing = false;
    std::optional<QString> m_localError;
    bool m_hasConfirmedModel = false;
    ModelDownloadEstimate m_estimate;
    // Replaced by each rebuild; m_badge, m_action and m_cards point into the current one.
    QWidget *m_content = nullptr;
    OnboardingBadge *m_badge = nullptr;
    OnboardingCTAButton *m_action = nullptr;
    QList<QAbstractButton *> m_cards; // while the user chooses
    // Set when focus should go to the next enabled action button that a rebuild makes.
    bool m_focusWaiting = false;

    friend struct ModelPreparation;
};
