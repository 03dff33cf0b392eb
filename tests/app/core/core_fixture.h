#pragma once
// The program's Qt-free state as at start-up, for every test of the core: the link library
// started once per process as the program starts it (on the virtual clock), the record's
// fields, DisplayState, the screen elements, ModelSettings, the model globals and the text
// tables put back before each test, and a fresh empty program directory per test.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/display/frame_renderer.h"
#include "platform/virtual_loop.h"
#include "support/temp_files.h"

namespace core_testing {

/// A fresh empty directory, removed with its files at the end.
struct TempDir : testing_support::TempDir {
    TempDir() : testing_support::TempDir("norvi-core") {}
};
using testing_support::readFile;
using testing_support::writeFile;

/// The virtual loop the link library was started on; its clock is the process clock.
platform::VirtualLoop& linkLoop();

/// Puts the device name (at most 11 characters) into the record, NUL-padded.
void setDeviceName(const char* name);

/// Records what the main tick asks of the picture side: 'f' a frame, 'r' new surfaces.
struct RecordingRenderer final : norvi::FrameRenderer {
    int frames = 0, recreations = 0;
    std::vector<char> order;
    void renderFrame() override {
        ++frames;
        order.push_back('f');
    }
    void recreateSurfaces() override {
        ++recreations;
        order.push_back('r');
    }
};

class CoreTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    TempDir dir;
};

}  // namespace core_testing
