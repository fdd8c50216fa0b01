// The libFuzzer entry points a fuzz target defines; libFuzzer's main or the built-in driver
// (FuzzDriver.cpp) calls them. LLVMFuzzerTestOneInput runs one input; a target whose inputs have a
// structure of their own may also define LLVMFuzzerCustomMutator, which may call LLVMFuzzerMutate
// (libFuzzer's or the driver's own mutation) for the parts it does not know.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
// Weak: a driver learns whether the target has one.
extern "C" __attribute__((weak)) std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data,
                                                                     std::size_t size,
                                                                     std::size_t maxSize,
                                                                     unsigned int seed);
extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);
