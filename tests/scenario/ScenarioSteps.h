#pragma once

#include <gtest/gtest.h>

// The fixture of a scenario whose tests are its steps, run in file order,
// each building on the ones before: a step that finds its ground missing is
// skipped instead of failing in ways that only repeat the first failure.
class ScenarioSteps : public ::testing::Test {
protected:
    void SetUp() override {
        if (broken())
            GTEST_SKIP() << "an earlier step failed";
    }
    void TearDown() override {
        if (HasFailure())
            broken() = true;
    }

private:
    static bool& broken() {
        static bool value = false;
        return value;
    }
};
