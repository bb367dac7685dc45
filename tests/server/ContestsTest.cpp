/*
 * Runs contests end to end: a contest is opened in the store or by the schedule, and players then
 * join, upload saves, read leaderboards and claim rewards through the HTTP API. The server, the
 * store and the tests share one clock and one config, so moving the clock is what ends a contest
 * or brings on the next. A contest's id doubles as the name of the player state that holds its
 * progress, next to the main state called "default". Scores travel as a coefficient and a
 * magnitude that counts thousands, so 2.0 at magnitude 3 is 2 billion.
 */
#include "ServerFixture.h"

#include "server/Admin.h"

#include <sstream>

namespace idlerig::devserver::test {
namespace {

class ContestsTest : public ServerFixture {
protected:
    // Opens a contest straight in the store, past the HTTP API and the schedule, running for the
    // given seconds from now. The returned record supplies the id that the state paths and saves
    // need.
    EventRecord StartContest(std::int64_t duration) {
        auto connection = Store().database.Acquire();
        return Store().contests.StartNow(*connection, duration);
    }
    void FinishContest() {
        auto connection = Store().database.Acquire();
        Store().contests.FinishNow(*connection);
    }
    json Me(const std::string& token) { return Get("/api/v2/users/me", token).Json(); }
    // Narrows the id for GameSave; an id above 2147483647 would not survive the cast.
    static std::int32_t ContestId(const EventRecord& contest) {
        return static_cast<std::int32_t>(contest.id);
    }
    std::string Path(std::int64_t id) { return "/api/v2/users/" + std::to_string(id) + "/state"; }
};

// Each player has a part: Bob wins, Alice comes second, Carol joins without a contest score, and
// Dave never joins and only looks on.
TEST_F(ContestsTest, AContestIsJoinedPlayedRankedAndItsRewardClaimedOnce) {
    StartServer();
    const std::string alice = SignIn("alice"), bob = SignIn("bob"), carol = SignIn("carol"),
                      dave = SignIn("dave");
    const EventRecord contest = StartContest(3600);

    const json before = Me(alice)["current_event"];
    EXPECT_EQ(before["id"], contest.id);
    EXPECT_EQ(before["status"], "active");
    EXPECT_EQ(before["is_joined"], false);
    EXPECT_EQ(before["finished_at"], StartTime + 3600);
    // The field is left out, not sent as null. It shows up below only once the contest is over,
    // and not for Dave, who never joined.
    EXPECT_FALSE(before.contains("event_result"));

    // Joining also makes the contest the player's current state. The status is asserted, not just
    // expected, because the rankings below need all three players in.
    for (const auto* token : {&alice, &bob, &carol}) {
        const Reply joined = Post("/api/v2/events/join", *token);
        ASSERT_EQ(joined.status, 200) << joined.body;
        EXPECT_EQ(joined.Json()["user"]["current_state_name"], std::to_string(contest.id));
        EXPECT_EQ(joined.Json()["current_event"]["is_joined"], true);
    }
    EXPECT_EQ(Post("/api/v2/events/join", alice).status, 200); // a second tap changes nothing

    // A fresh contest state names its contest, so the game saves it back to the same address.
    EXPECT_EQ(Get(Path(contest.id), alice).Json()["event_id"], contest.id);
    // Runs that mine this fast already (a Litecoin line with 50 rigs at level 3 and its bot).
    auto run = [&] {
        // Builds a new save on every call, so a score added for one upload cannot carry over into
        // the next.
        GameSave save(ContestId(contest));
        save.Line(MinerType::Junkcoin, 3).Line(MinerType::Litecoin, 50, true, 3);
        return save;
    };
    ASSERT_EQ(Put(Path(contest.id), alice, run().Leaderboard(2.0F, 3).Form()).status, 200);
    ASSERT_EQ(Put(Path(contest.id), bob, run().Leaderboard(5.0F, 4).Form()).status, 200);
    // Carol's main game counts for nothing in the contest.
    ASSERT_EQ(Put("/api/v2/users/default/state", carol,
                  GameSave(0).Line(MinerType::Junkcoin, 3).Leaderboard(9.0F, 9).Form())
                  .status,
              200);

    // Bob's 5.0 at magnitude 4 is 5 trillion against Alice's 2 billion, so he leads although he
    // uploaded later.
    const json live = Get("/api/v2/events/leaderboards", dave).Json()["event_results"];
    ASSERT_EQ(live.size(), 3u);
    EXPECT_EQ(live[0]["username"], Me(bob)["user"]["username"]);
    EXPECT_EQ(live[0]["btc_magnitude"], 4);
    EXPECT_EQ(live[1]["user_id"], Me(alice)["user"]["id"]);
    // Carol is listed because she joined, with zero as her score. Had her main game's 9.0 at
    // magnitude 9 counted, she would be first.
    EXPECT_EQ(live[2]["btc_coof"], 0.0);
    EXPECT_EQ(live[0]["reward"]["place_from"], 1);

    EXPECT_EQ(Post("/api/v2/events/claim_reward", bob).ErrorType(), "contest_not_finished");
    // Lands exactly on finished_at, so the checks below also show that the end moment itself
    // already counts as finished.
    clock->Advance(3600); // the contest ends by its time
    EXPECT_EQ(Post("/api/v2/states/" + std::to_string(contest.id) + "/switch", alice).ErrorType(),
              "contest_finished");
    const json finished = Me(bob)["current_event"];
    EXPECT_EQ(finished["status"], "finished");
    EXPECT_EQ(finished["event_result"]["place"], 1);
    EXPECT_EQ(finished["event_result"]["is_claimed"], false);
    EXPECT_EQ(Me(alice)["current_event"]["event_result"]["place"], 2);
    EXPECT_FALSE(Me(dave)["current_event"].contains("event_result"));

    // Saving the contest state after the end does not change the frozen ranking.
    ASSERT_EQ(Put(Path(contest.id), alice, run().Leaderboard(9.0F, 5).Form()).status, 200);
    EXPECT_EQ(Get("/api/v2/events/leaderboards", dave).Json()["event_results"][0]["user_id"],
              Me(bob)["user"]["id"]);

    // Boosters are kept per state, so Bob goes back to his main state first and the counts below
    // are read there.
    ASSERT_EQ(Post("/api/v2/states/default/switch", bob).status, 200);
    const RewardBand& first = config.contest.rewards.front();
    const Reply claimed = Post("/api/v2/events/claim_reward", bob);
    ASSERT_EQ(claimed.status, 200) << claimed.body;
    const json afterClaim = claimed.Json();
    // Bob was given no gems earlier in this test, so his whole balance must equal the reward.
    EXPECT_EQ(afterClaim["user"]["points"], first.gems);
    EXPECT_EQ(afterClaim["current_event"]["event_result"]["is_claimed"], true);
    EXPECT_EQ(afterClaim["available_boosters"].size(),
              static_cast<std::size_t>(first.oneDayTimeSkip + first.fiveDayTimeSkip + first.fiveXMultiplier));
    const json market = Get("/api/v2/market/android", bob).Json();
    for (const auto& offer : market["skippers"]) {
        if (offer["id"] == config.contest.oneDayTimeSkipKind) {
            EXPECT_EQ(offer["available"].size(), static_cast<std::size_t>(first.oneDayTimeSkip));
        }
    }

    EXPECT_EQ(Post("/api/v2/events/claim_reward", bob).ErrorType(), "already_claimed");
    EXPECT_EQ(Post("/api/v2/events/claim_reward", dave).ErrorType(), "not_joined");
    // Read back after the refused second claim: a reward paid twice would show here as double the
    // gems.
    EXPECT_EQ(Me(bob)["user"]["points"], first.gems);
}

// A contest score grows between two uploads by at most what the state's own rigs, levels and
// investors can mine in the time between with every booster running, ten times over: a score
// beyond is refused and the stored one stays; with the time (or a used warp's hours) it is taken.
TEST_F(ContestsTest, AContestScoreGrowsNoFasterThanItsRigsAndBoostersCanMine) {
    StartServer();
    const std::string alice = SignIn("alice");
    // Seven days leave room for the one-day wait in the steps below without the contest ending.
    const EventRecord contest = StartContest(7 * 86400);
    ASSERT_EQ(Post("/api/v2/events/join", alice).status, 200);
    // Three Junkcoin rigs mine about 1 BTC a second at their shortest period, some 3000 with every
    // booster: 9 million BTC in the five minutes of slack, ten times over; 2.6 billion in a day.
    auto junkcoin = [&] {
        GameSave save(ContestId(contest));
        save.Line(MinerType::Junkcoin, 3, true);
        return save;
    };
    // Reads the top row, which is Alice's because nobody else has joined while the steps run.
    const auto score = [&] {
        return Get("/api/v2/events/leaderboards", alice).Json()["event_results"][0]["btc_magnitude"];
    };
    struct Step {
        const char* name;
        std::int64_t wait;
        Fields form;
        int status;
        int magnitudeAfter;
    };
    // The order matters, as each step starts from the score the one before left stored. 5 million
    // fits the 9 million of slack; 2 billion does not, but fits the 2.6 billion of a day. The
    // Bitcoin step brings its rigs and its score in the same upload, so the limit must follow the
    // rigs being uploaded. A refused step repeats the earlier magnitude.
    Step steps[] = {
        {"a first upload as fast as the rigs mine", 0, junkcoin().Leaderboard(5.0F, 2).Form(), 200, 2},
        {"four hundred times that at once", 0, junkcoin().Leaderboard(2.0F, 3).Form(), 422, 2},
        {"the same after a day of play", 86400, junkcoin().Leaderboard(2.0F, 3).Form(), 200, 3},
        {"a million times more at once", 0, junkcoin().Leaderboard(2.0F, 5).Form(), 422, 3},
        {"with a Bitcoin line of 400 rigs at level 80 it can be", 0,
         junkcoin().Line(MinerType::Bitcoin, 400, true, 80).Leaderboard(5.0F, 19).Form(), 200, 19},
        {"a lower score is always taken", 0, junkcoin().Leaderboard(1.0F, 1).Form(), 200, 1},
    };
    for (auto& step : steps) {
        clock->Advance(step.wait);
        const Reply reply = Put(Path(contest.id), alice, step.form);
        EXPECT_EQ(reply.status, step.status) << step.name << ": " << reply.body;
        if (step.status == 422) {
            EXPECT_EQ(reply.ErrorType(), "invalid_field") << step.name;
        }
        EXPECT_EQ(score(), step.magnitudeAfter) << step.name;
    }

    // A time warp used in the contest mines its hours at once.
    const std::string bob = SignIn("bob");
    ASSERT_EQ(Post("/api/v2/events/join", bob).status, 200);
    GrantGems(UserId(bob), 1000);
    // Joining made the contest Bob's current state, so the warp he buys belongs to the contest.
    const Reply bought = Post("/api/v2/market/buy_booster/23", bob); // the 7-day warp
    ASSERT_EQ(bought.status, 200) << bought.body;
    // The same 5 billion is sent twice with the clock standing still. It is far over the 9 million
    // of slack, but seven days at about 2.6 billion each allow some 18 billion, so only the warp
    // makes the difference.
    const Fields week = junkcoin().Leaderboard(5.0F, 3).Form();
    EXPECT_EQ(Put(Path(contest.id), bob, week).status, 422);
    // Using a booster takes the id of the bought item from the purchase reply, not the 23 it was
    // ordered by.
    ASSERT_EQ(
        Post("/api/v2/users/use_booster/" + std::to_string(bought.Json()["id"].get<std::int64_t>()), bob)
            .status,
        200);
    EXPECT_EQ(Put(Path(contest.id), bob, week).status, 200);
}

TEST_F(ContestsTest, SwitchingMovesBetweenTheMainStateAndAJoinedRunningContest) {
    StartServer();
    const std::string alice = SignIn("alice"), bob = SignIn("bob");
    const EventRecord contest = StartContest(3600);
    const std::string contestName = std::to_string(contest.id);

    // Must come before the join: a contest that exists but was not joined gives its own error,
    // while an unknown number or word is a plain 404.
    EXPECT_EQ(Post("/api/v2/states/" + contestName + "/switch", alice).ErrorType(), "not_joined");
    EXPECT_EQ(Post("/api/v2/states/4242/switch", alice).status, 404);
    EXPECT_EQ(Post("/api/v2/states/main/switch", alice).status, 404);
    ASSERT_EQ(Post("/api/v2/events/join", alice).status, 200);
    EXPECT_EQ(Post("/api/v2/states/default/switch", alice).Json()["user"]["current_state_name"], "default");
    EXPECT_EQ(Post("/api/v2/states/" + contestName + "/switch", alice).Json()["user"]["current_state_name"],
              contestName);
    EXPECT_EQ(Me(bob)["user"]["current_state_name"], "default");

    // Owned boosters belong to the state they were bought in.
    GrantGems(Me(alice)["user"]["id"], 1000);
    // Alice's last switch left her in the contest, so the booster counts there and not in the
    // default state.
    ASSERT_EQ(Post("/api/v2/market/buy_booster/" + std::to_string(config.boosters.front().id), alice).status,
              200);
    EXPECT_EQ(Get(Path(contest.id), alice).Json()["available_boosters"].size(), 1u);
    EXPECT_EQ(Get("/api/v2/users/default/state", alice).Json()["available_boosters"].size(), 0u);
}

TEST_F(ContestsTest, NothingToJoinWithoutARunningContest) {
    StartServer();
    const std::string alice = SignIn("alice");
    EXPECT_FALSE(Me(alice).contains("current_event"));
    EXPECT_EQ(Post("/api/v2/events/join", alice).ErrorType(), "contest_not_active");
    const json boards = Get("/api/v2/events/leaderboards", alice).Json();
    EXPECT_TRUE(boards["event_results"].empty());
    EXPECT_TRUE(boards["all_time_results"].empty());
}

TEST_F(ContestsTest, TheScheduleStartsAndFinishesWeeklyContestsByTheClock) {
    // The schedule and the clock are set before the server starts. With the first start 1000
    // seconds in the past, a contest is already running at the first request.
    config.contest.autoSchedule = true;
    config.contest.firstStart = StartTime - 1000;
    clock->Set(StartTime);
    StartServer();
    const std::string alice = SignIn("alice");

    const json first = Me(alice)["current_event"];
    EXPECT_EQ(first["status"], "active");
    EXPECT_EQ(first["started_at"], StartTime - 1000);
    EXPECT_EQ(first["finished_at"], StartTime - 1000 + config.contest.duration);
    EXPECT_EQ(first["next_starts_at"], StartTime - 1000 + config.contest.period);
    ASSERT_EQ(Post("/api/v2/events/join", alice).status, 200);

    // At the exact end the finished contest stays as current_event until the next one starts.
    // Alice is first without any upload, being the only one who joined.
    clock->Set(StartTime - 1000 + config.contest.duration); // between two contests
    const json gap = Me(alice)["current_event"];
    EXPECT_EQ(gap["id"], first["id"]);
    EXPECT_EQ(gap["status"], "finished");
    EXPECT_EQ(gap["event_result"]["place"], 1);

    clock->Set(StartTime - 1000 + config.contest.period + 5);
    const json second = Me(alice)["current_event"];
    EXPECT_NE(second["id"], first["id"]);
    EXPECT_EQ(second["status"], "active");
    EXPECT_EQ(second["is_joined"], false);
    // The request comes 5 seconds after the planned start, yet the contest carries the planned
    // time, so late requests do not shift the schedule.
    EXPECT_EQ(second["started_at"], StartTime - 1000 + config.contest.period);

    // Admin commands take over at any time; the schedule picks up at the next start.
    std::ostringstream out;
    // Works on the same store as the running server, so the next request sees each command's
    // effect with the clock unmoved.
    Admin admin(Store(), out);
    admin.ContestFinish();
    EXPECT_EQ(Me(alice)["current_event"]["status"], "finished");
    admin.ContestStart(600);
    const json manual = Me(alice)["current_event"];
    EXPECT_EQ(manual["status"], "active");
    EXPECT_EQ(manual["finished_at"], clock->Now() + 600);
    EXPECT_NE(out.str().find("finished"), std::string::npos);
}

TEST_F(ContestsTest, TheAllTimeRankingAddsUpEveryContest) {
    StartServer();
    const std::string alice = SignIn("alice"), bob = SignIn("bob");
    for (int round = 0; round < 2; ++round) {
        const EventRecord contest = StartContest(100);
        for (const auto* token : {&alice, &bob})
            ASSERT_EQ(Post("/api/v2/events/join", *token).status, 200);
        // Alice: 900 then 900 (1.8 thousand in total); Bob: 1.5 thousand once.
        ASSERT_EQ(
            Put(Path(contest.id), alice, GameSave(ContestId(contest)).Leaderboard(900.0F, 0).Form()).status,
            200);
        if (round == 0) {
            ASSERT_EQ(
                Put(Path(contest.id), bob, GameSave(ContestId(contest)).Leaderboard(1.5F, 1).Form()).status,
                200);
        }
        // Closes the round by hand, as the clock never moves here, so the next pass opens a
        // contest of its own.
        FinishContest();
    }
    const json total = Get("/api/v2/events/leaderboards", alice).Json()["all_time_results"];
    ASSERT_EQ(total.size(), 2u);
    // Bob won the first round with 1500 against 900, but Alice's two rounds add up to 1800 and put
    // her ahead. Bob's second round, joined without an upload, adds nothing.
    EXPECT_EQ(total[0]["user_id"], Me(alice)["user"]["id"]);
    // 1800 is carried over into 1.8 at magnitude 1; the tolerance is there because 1.8 has no
    // exact binary form.
    EXPECT_NEAR(total[0]["btc_coof"].get<double>(), 1.8, 1e-9);
    EXPECT_EQ(total[0]["btc_magnitude"], 1);
    EXPECT_FALSE(total[0].contains("reward"));
    EXPECT_EQ(total[1]["place"], 2);
}

} // namespace
} // namespace idlerig::devserver::test
