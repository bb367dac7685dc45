/*
 * Feeds literal JSON bodies to ApiInterface::ParseReply and ErrorResponse::Parse and checks the
 * records that come out, with no transport or server involved. ParseReply gives null for an empty
 * or null body and throws when a value does not fit its field, while ErrorResponse::Parse answers
 * a body it cannot read with an empty optional. The status and state helpers of the parsed records
 * are checked along the way. Each test builds its own replies, so the order in which the tests run
 * does not matter.
 */
#include "net/Messages.h"
#include "net/ApiInterface.h"
#include "net/ErrorData.h"

#include <gtest/gtest.h>

namespace idlerig::testing {
namespace {

// Both the reply and its user carry a points key, 5 outside and 12 inside, so a reader that mixed
// up the two levels would fail the check on the user. The unknown key holds an object with a list
// in it, so skipping has to pass over a whole nested value.
TEST(Messages, SignInReadsEveryKeyAndIgnoresOthers) {
    auto r = ApiInterface::ParseReply<SignInResponse>(R"({
        "access_token":"t","points":5,"app_version":3,"update_url":"u",
        "user":{"id":9,"username":"ann","device_uuid":"d","country":"DE","platform":"android","points":12,
                "current_state_name":"42","click_booster_cooldown_start":100,"event_click_booster_cooldown_start":200},
        "banner":{"id":4,"name":"n","url":"https://x","image":"/b.png","status":"active","shape":"round"},
        "investors_multiplier":150,"investors_divider":1000,"investors_divider_power":2,
        "click_booster_multiplier":2,"click_booster_timer":30,"click_booster_cooldown":600,
        "event_click_booster_multiplier":3,"event_click_booster_timer":20,"event_click_booster_cooldown":300,
        "something_new":{"deep":[1,2,3]}})");
    ASSERT_TRUE(r && r->user && r->banner);
    EXPECT_EQ(r->access_token, "t");
    EXPECT_EQ(r->app_version, 3);
    EXPECT_EQ(r->user->points, 12);
    EXPECT_EQ(r->user->current_state_name, "42");
    EXPECT_EQ(r->user->event_click_booster_cooldown_start, 200);
    EXPECT_EQ(r->banner->image, "/b.png");
    EXPECT_EQ(r->investors_divider_power, 2);
    EXPECT_EQ(r->event_click_booster_cooldown, 300);

    // The user is sent as null and the banner is left out, and both end as null pointers. A
    // missing number or text reads as 0 or an empty string.
    auto empty = ApiInterface::ParseReply<SignInResponse>(R"({"user":null})");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->user, nullptr);
    EXPECT_EQ(empty->banner, nullptr);
    EXPECT_EQ(empty->app_version, 0);
    EXPECT_EQ(empty->access_token, "");
}

TEST(Messages, NestedListsAndRecords) {
    auto market = ApiInterface::ParseReply<MarketResponse>(R"({
        "products":[{"id":1,"title":"Pile","sku":"gems_100","price_usd":499,"points":100,"type":"gems"}],
        "boosters":[{"id":2,"booster_type":"multiplier","coof":5,"duration":3600,"points":20,
                     "available":[{"id":70,"booster_type":"multiplier","status":"kept","coof":5,"duration":3600}]}],
        "skippers":[]})");
    ASSERT_TRUE(market);
    // The size is asserted before indexing, because element 0 of an empty vector must not be read.
    ASSERT_EQ(market->products.size(), 1U);
    EXPECT_EQ(market->products[0]->price_usd, 499);
    ASSERT_EQ(market->boosters.size(), 1U);
    ASSERT_EQ(market->boosters[0]->available.size(), 1U);
    EXPECT_EQ(market->boosters[0]->available[0]->GetStatus(), BoosterStatus::kept);
    EXPECT_TRUE(market->skippers.empty());

    auto board = ApiInterface::ParseReply<LeaderboardResponse>(R"({"event_results":[
        {"place":1,"username":"a","user_id":3,"btc_coof":1.5,"btc_magnitude":2,"reward":{"gems":50,"place_from":1,"place_to":1}}]})");
    ASSERT_TRUE(board);
    ASSERT_EQ(board->event_results.size(), 1U);
    EXPECT_FLOAT_EQ(board->event_results[0]->btc_coof, 1.5F);
    EXPECT_EQ(board->event_results[0]->reward->gems, 50);
    // This list is missing from the body, while skippers above was sent as []; both read as an
    // empty list.
    EXPECT_TRUE(board->all_time_results.empty());

    auto user = ApiInterface::ParseReply<UserResponse>(
        R"({"current_event":{"id":42,"status":"finished","is_joined":true,
        "event_result":{"place":3,"is_claimed":false,"reward":{"gems":10}}}})");
    ASSERT_TRUE(user && user->current_event && user->current_event->event_result);
    EXPECT_EQ(user->current_event->GetStatus(), EventStatus::finished);
    EXPECT_EQ(user->current_event->event_result->place, 3);
}

// Values are not converted to make them fit: the text "5" is no int, nor is 3.5, and 4294967296 is
// 2 to the power 32, one past the largest unsigned 32-bit value. A misfit inside a nested record,
// such as the bool id of a user, fails the whole reply.
TEST(Messages, BodiesThatDoNotFitTheirTypeThrow) {
    const char* bodies[] = {
        R"({"points":"5"})",         // text for an int
        R"({"points":3.5})",         // fraction for an int
        R"({"points":4294967296})",  // beyond 32 bits
        R"({"user":[]})",            // list for a record
        R"({"user":{"id":true}})",   // bool for an int
        R"({"access_token":17})",    // number for a text
        R"({"banner":"none"})",      // text for a record
        R"([{"access_token":"t"}])", // a list, not an object
        R"("text")",                 // a JSON text
        "{\"access_token\":",        // cut short
    };
    for (const char* body : bodies) {
        SCOPED_TRACE(body);
        // Any exception passes, so this pins down that parsing throws but not which type it
        // throws.
        EXPECT_ANY_THROW(ApiInterface::ParseReply<SignInResponse>(body));
    }
    EXPECT_ANY_THROW(ApiInterface::ParseReply<UserResponse>(R"({"available_boosters":{"id":1}})"));
    // A null entry in the products list throws, although null for a single record such as user is
    // accepted.
    EXPECT_ANY_THROW(ApiInterface::ParseReply<MarketResponse>(R"({"products":[null]})"));
    // Integral numbers written with a fraction part still read as integers.
    EXPECT_EQ(ApiInterface::ParseReply<ServerTimeResponse>(R"({"time":1700000000.0})")->time, 1700000000);
    // An empty or null body is no reply at all.
    EXPECT_EQ(ApiInterface::ParseReply<UserResponse>(""), nullptr);
    // A bare null gives no reply object at all, unlike {"user":null}, where the reply exists and
    // its user is null.
    EXPECT_EQ(ApiInterface::ParseReply<UserResponse>("null"), nullptr);
}

TEST(Messages, StateReplyReadsTheSaveRecord) {
    auto save = ApiInterface::ParseReply<PlayerSaveInfo>(R"({"btc_coof":1.5,"btc_magnitude":2,"event_id":42,
        "file_updated_time":1700000000,"miners":[{"miner_type":"Junkcoin","is_active":true,"rig_count":3}],
        "available_boosters":[{"id":1,"booster_type":"timeskip","status":"kept","duration":86400}],"server_only":1})");
    ASSERT_TRUE(save);
    // The state name follows from the event: event_id 42 gives the text "42", the same form a user
    // record carries in current_state_name.
    EXPECT_EQ(save->CurrentStateName(), "42");
    EXPECT_EQ(save->file_updated_time, 1700000000);
    ASSERT_EQ(save->miners.size(), 1U);
    EXPECT_EQ(save->miners[0]->rig_count, 3);
    // The booster list can be absent as well as empty, so its presence is asserted before its size
    // is read.
    ASSERT_TRUE(save->available_boosters);
    EXPECT_EQ(save->available_boosters->size(), 1U);
    EXPECT_ANY_THROW(ApiInterface::ParseReply<PlayerSaveInfo>(R"({"miners":"none"})"));
}

// The one false case needs three things together: a state name of "42", a contest status of
// exactly "active" and a player who has joined. The other rows change one of these or leave out
// the contest or its status, and get true. The status match minds letter case, so "Active" does
// not count.
TEST(Messages, IsDefaultStateOnlyInAJoinedActiveContest) {
    struct Case {
        const char* body;
        bool isDefault;
    };
    const Case cases[] = {
        {R"({"user":{"current_state_name":"42"}})", true},
        {R"({"user":{"current_state_name":"42"},"current_event":{"id":42,"is_joined":true}})", true},
        {R"({"user":{"current_state_name":"42"},"current_event":{"id":42,"status":"finished","is_joined":true}})",
         true},
        {R"({"user":{"current_state_name":"42"},"current_event":{"id":42,"status":"active","is_joined":false}})",
         true},
        {R"({"user":{"current_state_name":"default"},"current_event":{"id":42,"status":"active","is_joined":true}})",
         true},
        {R"({"user":{"current_state_name":"42"},"current_event":{"id":42,"status":"active","is_joined":true}})",
         false},
        {R"({"user":{"current_state_name":"42"},"current_event":{"id":42,"status":"Active","is_joined":true}})",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        // The reply is used without a null check, so a body added to the table must not be empty
        // or null.
        EXPECT_EQ(ApiInterface::ParseReply<UserResponse>(c.body)->IsDefaultState(), c.isDefault);
    }
}

// Two outcomes are kept apart. A JSON object without a known type, such as {} or one with
// "banned", still counts as an error body and falls back to something_wrong. A body that is no
// object, or whose error or type has the wrong JSON type, gives no response.
TEST(ErrorResponse, ErrorTypeIgnoresLetterCase) {
    struct Case {
        const char* body;
        std::optional<ErrorType> type; // none: not an error body
    };
    const Case cases[] = {
        {R"({"error":{"type":"BANNED_USER"}})", ErrorType::banned_user},
        {R"({"error":{"type":"Banned_Country"}})", ErrorType::banned_country},
        {R"({"error":{"type":"something_wrong"}})", ErrorType::something_wrong},
        {R"({"error":{"type":"banned"}})", ErrorType::something_wrong},
        {R"({"error":{"message":"x"}})", ErrorType::something_wrong},
        {R"({"reason":"r","message":"m"})", ErrorType::something_wrong},
        {R"({})", ErrorType::something_wrong},
        {R"({"error":"banned_user"})", std::nullopt},
        {R"({"error":{"type":1}})", std::nullopt},
        {R"(["banned_user"])", std::nullopt},
        {"<html>banned_user</html>", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        auto response = ErrorResponse::Parse(c.body);
        // A mismatch here ends the whole test and leaves the later cases unrun. Past this line
        // both optionals agree, so a present response means c.type holds a value to compare with.
        ASSERT_EQ(response.has_value(), c.type.has_value());
        if (response) {
            EXPECT_EQ(response->GetErrorType(), *c.type);
        }
    }
}

} // namespace
} // namespace idlerig::testing
