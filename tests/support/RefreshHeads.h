// Heads of mails whose refresh directive would navigate the page away from the mail: the
// browser layers of both engines must refuse each. "OTHER" stands for the address of another
// document of the test's own, which each test puts in with OtherFilledIn.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace refresh_heads {

struct RefreshHead {
    const char* name;
    std::string head;
};

inline const RefreshHead kRefreshHeads[] = {
    {"RefreshToAServer", "<meta http-equiv=\"refresh\" content=\"0;url=http://127.0.0.1:9/x\">"},
    {"RefreshToItself", "<meta http-equiv=\"Refresh\" content=\"0\">"},
    {"RefreshToAnotherFile", "<meta http-equiv=\"refresh\" content=\"0;url=OTHER\">"},
};

// The whole mail: the head given, with "OTHER" replaced by the address of the other document.
inline std::string MailWith(const RefreshHead& head, const std::string& otherUrl) {
    std::string text = head.head;
    const size_t at = text.find("OTHER");
    if (at != std::string::npos) text.replace(at, 5, otherUrl);
    return "<html><head>" + text + "</head><body><p>THE MAIL TEXT</p></body></html>";
}

inline std::string NameOf(const ::testing::TestParamInfo<RefreshHead>& info) {
    return info.param.name;
}

}  // namespace refresh_heads
