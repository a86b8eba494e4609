#pragma once

#include <string>

// Fixture locations, fixed at configure time so tests run from any working folder.
namespace testpaths {

inline std::string data(const std::string &relative)
{
    return std::string(VELLICOT_TEST_DATA_DIR) + "/" + relative;
}

inline std::string source(const std::string &relative)
{
    return std::string(VELLICOT_SOURCE_DIR) + "/" + relative;
}

inline std::string binary(const std::string &relative)
{
    return std::string(VELLICOT_BINARY_DIR) + "/" + relative;
}

} // namespace testpaths
