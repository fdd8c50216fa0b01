// The libFuzzer entry point every fuzz target defines; libFuzzer's main or the built-in driver
// (FuzzDriver.cpp) calls it once per input.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
