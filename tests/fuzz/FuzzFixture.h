// What every fuzz target needs: the host services (link detection asks the host which bytes
// belong to URLs), the settings restored afterwards, and the findings reported in one place.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Campaign.h"
#include "host/ProcessState.h"
#include "host/Settings.h"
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

    // New findings fail the test. Findings already reported and waiting for their mend (see
    // OpenFindings.cpp) are printed and the test is marked skipped, unless PMH_FUZZ_STRICT=1
    // makes them fail as well.
    static void ExpectNone(const std::vector<Finding>& findings) {
        std::vector<Finding> open;
        std::vector<Finding> fresh;
        for (const Finding& f : findings) (IsOpenFinding(f) ? open : fresh).push_back(f);
        EXPECT_TRUE(fresh.empty()) << Describe(fresh);
        if (open.empty()) return;
        if (StrictAboutOpenFindings()) {
            ADD_FAILURE() << "open findings (PMH_FUZZ_STRICT=1):" << Describe(open);
        } else {
            GTEST_SKIP()
                << "open findings, waiting for their mend (PMH_FUZZ_STRICT=1 fails on them):"
                << Describe(open);
        }
    }

private:
    TestHost host_;
    EditorSettings savedSettings_{};
};
