// What every fuzz target needs: the host services (link detection asks the host which bytes
// belong to URLs), the settings restored afterwards, and the findings reported in one place.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Campaign.h"
#include "process/ProcessState.h"
#include "process/Settings.h"
#include "testhost/TestHost.h"

class FuzzTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedSettings_ = Settings();
        Settings().engine = 0;
        Process().services = host_.Services();
    }
    void TearDown() override {
        Settings() = savedSettings_;
        Process().services = PmHostServices{};
    }

    // Every finding fails the test, with its minimised input.
    static void ExpectNone(const std::vector<Finding>& findings) {
        EXPECT_TRUE(findings.empty()) << Describe(findings);
    }

private:
    TestHost host_;
    EditorSettings savedSettings_{};
};
