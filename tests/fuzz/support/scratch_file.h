#pragma once
// File readers are fuzzed through real files: the input is written to a file in a
// scratch folder of the process (in /dev/shm when there is one, so nothing touches the
// disk), which is removed when the process ends.

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

/// The path of `name` in the process's scratch folder (made on first use).
std::string scratchPath(const std::string& name);

/// Replaces the file at path with the bytes and then makes it `size` bytes long (a larger
/// size leaves a hole that reads as zeros and costs no space). False when it cannot.
bool writeScratchFile(const std::string& path, const uint8_t* data, size_t count, uint64_t size);

/// Writes count bytes at offset of an existing file.
bool writeScratchAt(const std::string& path, const void* bytes, size_t count, uint64_t offset);

}  // namespace fuzz
