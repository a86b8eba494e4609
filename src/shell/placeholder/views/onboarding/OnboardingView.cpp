/*
 * Builds a first-run placeholder: a title and two buttons, each of which emits completed. The
 * test-recording button also schedules a recording to start testRecordingDelayMs later, tied to
 * AppState rather than to this view.
 */
#include "views/onboarding/OnboardingView.h"

#include "app/AppState.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

OnboardingView::OnboardingView(AppState &appState, QWidget *parent)
    : QWidget(parent)
    , m_appState(appState)
{
    setObjectName(QStringLiteral("OnboardingView"));
    auto *layout = new QVBoxLayout(this);
    auto *welcome = new QLabel(QStringLiteral("Vellicot"), this);
    welcome->setAlignment(Qt::AlignCenter);
    auto *tryIt = new QPushButton(QStringLiteral("Try a Test Recording"), this);
    auto *skip = new QPushButton(QStringLiteral("Skip \u2014 I'll do it later"), this);
    layout->addStretch(1);
    layout->addWidget(welcome);
    layout->addWidget(tryIt);
    layout->addWidget(skip);
    layout->addStretch(1);
    // Skip only finishes onboarding; no recording is started.
    connect(skip, &QPushButton::clicked, this, &OnboardingView::completed);
    connect(tryIt, &QPushButton::clicked, this, [this]() {
        // The pointer is taken before emitting, because a completed handler may switch the window
        // and delete this view; after the emit, no member of the view is used.
        AppState *state = &m_appState;
        Q_EMIT completed();
        // This view is gone once the window switches: the delayed start hangs on AppState.
        QTimer::singleShot(testRecordingDelayMs, state, [state]() { state->startRecording(false); });
    });
}
