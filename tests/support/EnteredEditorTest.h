// A test fixture with the editor library loaded in a test host and entered: host_ and table_.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "PmHtmlEditApi.h"
#include "testhost/TestHost.h"

class EnteredEditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        host_ = std::make_unique<TestHost>();
        ASSERT_TRUE(host_->LoadEditor()) << "PmHtmlEdit.dll beside the test program";
        table_ = host_->Entry();
        ASSERT_NE(table_, nullptr);
    }
    void TearDown() override { host_.reset(); }

    std::unique_ptr<TestHost> host_;
    const PmEditorFunctionTable* table_ = nullptr;
};
