// Converting in this process, with the settings and host services each case needs.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "document/TextToHtml.h"
#include "process/ProcessState.h"
#include "process/Settings.h"
#include "testhost/TestHost.h"
#include "text/ExtSjis.h"

// Extended Shift_JIS of a UTF-16 text.
inline std::string Sjis(const std::wstring& wide) {
    std::string out(wide.size() * 4 + 1, '\0');
    char* end = WideToText(out.data(), wide.data(), static_cast<int>(wide.size()));
    out.resize(end - out.data());
    return out;
}

class ConversionTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedSettings_ = Settings();
        Settings().returnConv = 1;
        Settings().autoUrlDetect = 1;
        Settings().engine = 0;
        // The link finder asks the host which bytes belong to URLs and addresses.
        Process().services = host_.Services();
    }
    void TearDown() override {
        Settings() = savedSettings_;
        Process().services = PmHostServices{};
        Process().edgeSubModule = nullptr;
    }

    static std::string Convert(const std::string& source, int linkMode = kLinkDetected,
                               int charset = 0, int form = kHtmlInner) {
        CAddBuffer out;
        EXPECT_TRUE(AppendTextAsHtml(out, source.data(), static_cast<int>(source.size()), charset,
                                     form, linkMode));
        return std::string(out.Data(), out.Length());
    }

    static std::string Anchor(const std::string& href, const std::string& text) {
        return "<a href=\"" + href + "\">" + text + "</a>";
    }

private:
    TestHost host_;
    EditorSettings savedSettings_{};
};
