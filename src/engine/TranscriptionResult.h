#pragma once

#include <string>
#include <vector>

namespace engine {

struct Segment
{
    double start = 0, end = 0; // seconds from the start of the audio
    std::string text;
    std::vector<int> tokens;
    double avgLogProb = 0, noSpeechProb = 0, compressionRatio = 0, temperature = 0;
};

// One per decoded window.
struct TranscriptionResult
{
    std::string text;
    std::string language;
    std::vector<Segment> segments;
    std::vector<int> tokens; // every token the window accepted, timestamps included
    double seek = 0;         // window start, seconds
};

} // namespace engine
