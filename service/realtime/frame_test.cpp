/*
 * Checks that parse_frame reads the client's frames into Frame fields, that serialize and reply
 * write them back in the same five-element layout, and that malformed text is refused.
 */
#include "realtime/frame.hpp"

#include <gtest/gtest.h>

namespace lunavera::realtime {
namespace {

TEST(RealtimeFrame, ReadsTheClientsFramesAndWritesThemBack) {
    auto f = parse_frame(R"(["6","7","realtime:public:tables:pos","phx_join",{"a":1}])");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->join_ref, "6");
    EXPECT_EQ(f->ref, "7");
    EXPECT_EQ(f->topic, "realtime:public:tables:pos");
    EXPECT_EQ(f->event, "phx_join");
    EXPECT_EQ(serialize(*f), R"(["6","7","realtime:public:tables:pos","phx_join",{"a":1}])");

    auto hb = parse_frame(R"([null,"9","phoenix","heartbeat",{}])");
    ASSERT_TRUE(hb);
    EXPECT_FALSE(hb->join_ref);
    EXPECT_EQ(reply(*hb, "ok"),
              R"([null,"9","phoenix","phx_reply",{"status":"ok","response":{}}])");
}

TEST(RealtimeFrame, RefusesWhatIsNotAFrame) {
    // Each case breaks one rule: not JSON, not an array, the wrong length, a numeric topic, an
    // array payload, an object ref, or truncated text.
    for (const char* text : {"", "{}", "[1,2,3]", R"([null,null,1,"e",{}])",
                             R"([null,null,"t","e",[1]])", R"([{},null,"t","e",{}])", "[null"}) {
        EXPECT_FALSE(parse_frame(text)) << text;
    }
    // A numeric ref is read back as the string "1", and a null payload leaves an empty object.
    auto null_payload = parse_frame(R"([null,1,"t","e",null])");
    ASSERT_TRUE(null_payload);
    EXPECT_EQ(null_payload->ref, "1");
    EXPECT_TRUE(null_payload->payload.empty());
}

}  // namespace
}  // namespace lunavera::realtime
