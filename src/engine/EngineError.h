#pragma once

#include <stdexcept>

namespace engine {

// Every failure of the engine (unusable model file, unreadable audio, bad options).
// what() is a complete English sentence that can be shown to the user.
class EngineError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

} // namespace engine
