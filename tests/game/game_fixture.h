#pragma once
// A running engine without drawing, for the game's tests: the null backend, the engine's
// component types, a fresh preferences database, and the game's static state cleared.

#include <gtest/gtest.h>

#include "engine/backend/backend.h"
#include "engine/render/render_module.h"
#include "engine/testing/test_runner.h"

namespace gametest {

class Game : public ::testing::Test {
protected:
    explicit Game(engine::TestRunner::Options o = {}) : runner(std::move(o)) {
        engine::InstallRenderModule();
        engine::NullBackend::Install(1280, 720);
    }
    engine::TestRunner runner;
};

}  // namespace gametest
