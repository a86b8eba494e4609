#pragma once

namespace engine::whisper {

// Audio and its log-mel frames.
constexpr int kSampleRate = 16000;
constexpr int kFramesPerSecond = 100; // one mel frame every 10 ms
// A window is 30 s: the encoder's context of 1500 positions, two frames each.
constexpr int kWindowFrames = 30 * kFramesPerSecond;
// Timestamp tokens count in steps of 20 ms: two frames.
constexpr int kFramesPerTimestamp = 2;
constexpr double kSecondsPerTimestamp = 0.02;
// Language ids have 100 slots after start-of-transcript, whatever the model's language count.
constexpr int kLanguageSlots = 100;
// The token of a lone space, never a first token when blanks are suppressed.
constexpr int kBlankToken = 220;
// With less than 5 s of audio left, a window is decoded without the earlier windows' text.
constexpr int kContextResetFrames = 500;
// A decoder that ends its window before half of it has no reliable place to go on from.
constexpr int kMinimumAdvanceFrames = 1500;
// A window closer than this to the end of the audio reaches the end.
constexpr int kEndToleranceFrames = 10;
// Sampling stops this many tokens before half the text context (the prompt takes the other half).
constexpr int kSampleLengthReserve = 4;
// Sampling falls back to plain prompts from this temperature on (the earlier text no longer helps).
constexpr float kPromptTemperatureLimit = 0.5f;

} // namespace engine::whisper
