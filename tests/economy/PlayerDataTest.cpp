// PlayerData on the whole app-wide composition, with the game server scripted request by request.

#include "../game/ScriptedGame.h"

#include "economy/PlayerData.h"
#include "engine/Clock.h"
#include "engine/MainLoop.h"
#include "engine/ServerTime.h"
#include "game/GameApp.h"
#include "mining/MinerGenerator.h"
#include "persistence/PlayerPrefsHelper.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <ostream>
#include <random>
#include <thread>

namespace idlerig {
namespace {

using PlayerDataTest = testing::ScriptedGame;
using testing::kMarket;
using testing::kSave;
using testing::kSignIn;
using testing::kUser;

// One balance is followed through the whole test, so the steps build on each other: mined BTC
// becomes USD in two exchanges, and the two purchases then try that exact USD sum from either side
// of the limit.
TEST_F(PlayerDataTest, WalletExchangesAndPaysWithTheStatedComparisons) {
    auto& player = Player();
    EXPECT_EQ(player.getStateForMinerType(MinerType::NEM), nullptr); // nothing loaded yet

    player.AddMinedAmount(LargeNumber(4.0));
    // A quarter of 4 BTC is 1 BTC, which at 10000 gives 10000 USD and leaves 3 BTC.
    player.ExchangeBitcoinsPart(0.25); // at the stored rate of 10000 before any fetch
    EXPECT_TRUE(player.UsdAmount().Value() == LargeNumber(10000.0));
    EXPECT_TRUE(player.BtcAmount().Value() == LargeNumber(3.0));

    // The other 3 BTC bring 30000 USD on top of the 10000 already held.
    player.ExchangeCurrentBitcoins();
    EXPECT_TRUE(player.BtcAmount().Value() == LargeNumber());
    EXPECT_TRUE(player.UsdAmount().Value() == LargeNumber(40000.0));
    player.ExchangeCurrentBitcoins(); // an empty balance changes nothing
    EXPECT_TRUE(player.UsdAmount().Value() == LargeNumber(40000.0));

    int paid = 0, refused = 0;
    // One dollar more than the balance: the second callback runs, the first does not, and nothing
    // is taken.
    player.TryToBuyForUsd(
        LargeNumber(40001.0), [&] { ++paid; }, [&] { ++refused; });
    EXPECT_EQ(refused, 1);
    EXPECT_TRUE(player.UsdAmount().Value() == LargeNumber(40000.0));
    // A price equal to the balance is accepted, so the comparison is inclusive and the purchase
    // leaves exactly zero.
    player.TryToBuyForUsd(
        LargeNumber(40000.0), [&] { ++paid; }, [&] { ++refused; });
    EXPECT_EQ(paid, 1);
    EXPECT_TRUE(player.UsdAmount().Value() == LargeNumber());

    // The count of five belongs to the cycle of modifiers: the fifth switch has to land on X1, so
    // a change to the set of modifiers has to be matched here.
    for (int i = 0; i < 5; ++i)
        player.SwitchBuyRigModifier();
    EXPECT_EQ(player.CurrentBuyRigModifier().Value(), static_cast<int>(BuyRigModifier::X1));
}

// 500.0001 and 500.0006 are close enough for the balance to count them as equal, so it keeps its
// old value and tells no subscriber. The lifetime and this-run totals are added up apart from it,
// so tiny credits are not lost there.
TEST_F(PlayerDataTest, ASmallCreditKeepsTheToleratedBalanceButGrowsTheTotals) {
    auto& player = Player();
    player.AddMinedAmount(LargeNumber(500.0001));
    const LargeNumber lifetime = player.GetLifetimeBtc();
    int notified = 0;
    // Subscribed after the first credit, so the count covers the small one alone. The returned
    // subscription is held in a variable for as long as notifications matter.
    auto subscription = player.BtcAmount().SubscribeToChanges([&](const LargeNumber&) { ++notified; });
    player.AddMinedAmount(LargeNumber(0.0005));
    EXPECT_EQ(notified, 0);
    EXPECT_DOUBLE_EQ(player.BtcAmount().Value().coefficient, 500.0001);
    EXPECT_NEAR((player.GetLifetimeBtc() - lifetime).Standard(), 0.0005, 1e-9);
    // This run began at zero, so its total is both credits: 500.0001 + 0.0005.
    EXPECT_NEAR(player.GetThisRunBtc().Standard(), 500.0006, 1e-9);
}

// The replies are held back one by one so that the save comes last of the three. The gate is
// checked just before it and again after the frames that follow.
TEST_F(PlayerDataTest, TheGateOpensOnceWhenTheLastOfSaveUserAndMarketArrives) {
    auto& player = Player();
    int readyCount = 0;
    // Adding the bool counts changes to true; a change to false adds nothing, so a count of 1
    // means a single opening.
    auto subscription =
        player.IsDataReady().SubscribeToChanges([&](const bool& ready) { readyCount += ready; });
    player.SetDataIsDirty();
    player.InitializeGame();
    Answer("/users/sign_in", kSignIn);
    // The save request is awaited but left unanswered, which keeps it open while the market and
    // the user record come in.
    WaitFor("/users/default/state");
    Answer("/market/android", kMarket);
    Answer("/users/me", kUser);
    EXPECT_FALSE(player.IsDataReady().Value());
    Answer("/users/default/state", kSave);
    // The start-up asks for the server's time as well, so this reply is given before the gate is
    // expected to be open.
    Answer("/users/server_time", R"({"time":1700000000})");
    Frames(3);
    EXPECT_TRUE(player.IsDataReady().Value());
    EXPECT_EQ(readyCount, 1);
    EXPECT_EQ(player.PremiumCredits().Value(), 40); // the server's number
    EXPECT_EQ(ServerTime::UtcNowTotalSeconds, 1700000000);
    EXPECT_FALSE(player.IsCustomAdAvailable()); // no banner: the start-up did not wait for one
    EXPECT_EQ(PlayerPrefsHelper::GetPlayersToken(), "tok-1");
}

// The sign-in reply names a newer app version, so the start-up must end there: the popup gets the
// update address, the token stays unsaved and no further request goes out.
TEST_F(PlayerDataTest, AForcedUpdateStopsTheStartUpWithoutStoringTheToken) {
    std::string updateUrl;
    auto subscription =
        Player().needForceUpdatePopup.Subscribe([&](const std::string& url) { updateUrl = url; });
    Player().SetDataIsDirty();
    Player().InitializeGame();
    std::string newer = kSignIn;
    // 15 is the length of the searched text, "app_version":2 with its quotes. If the shared
    // sign-in reply stops containing it, find returns npos and replace throws, so the test cannot
    // go on with an unchanged reply.
    newer.replace(newer.find("\"app_version\":2"), 15, "\"app_version\":3");
    Answer("/users/sign_in", newer);
    // Counted after the sign-in reply; the thirty frames below give any follow-up request time to
    // appear.
    const auto sentAfterSignIn = transport->sent.size();
    Frames(30);
    EXPECT_EQ(updateUrl, "market://x");
    EXPECT_TRUE(PlayerPrefsHelper::GetPlayersToken().empty());
    EXPECT_EQ(transport->sent.size(), sentAfterSignIn);
}

// 180 frames of 1/60 second make three seconds, so 1700000100 becomes 1700000103. The clock is
// fetched again on a game that is already loaded; a second tick running beside the first would
// give 1700000106.
TEST_F(PlayerDataTest, TheServerClockTicksOnceASecondWhateverTheNumberOfReads) {
    LoadWithSave(kSave);
    Player().UpdateServerTimer({});
    Answer("/users/server_time", R"({"time":1700000100})");
    for (int i = 0; i < 60 * 3; ++i)
        loop->StepFrame(1.0 / 60);
    EXPECT_EQ(ServerTime::UtcNowTotalSeconds, 1700000103);
}

TEST_F(PlayerDataTest, TimesBeyondThe32BitRangeLoadAndTheClockTicksOn) {
    // A save stamped after 2038 and a server at the last 32-bit second: the start-up comes in and
    // the one-second tick goes on past 2^31 - 1.
    Player().SetDataIsDirty();
    Player().InitializeGame();
    Answer("/users/sign_in", kSignIn);
    // Both stamps lie beyond 2147483647, the save time by 101 seconds and the line's start by 53,
    // so a 32-bit field anywhere on their way would change them.
    Answer("/users/default/state",
           R"({"file_updated_time":2147483748,"miners":[{"miner_type":"Junkcoin","is_active":true,)"
           R"("rig_count":1,"started_at":2147483700,"lastSaveTime":2147483748}]})");
    Answer("/users/server_time", R"({"time":2147483647})");
    Answer("/market/android", kMarket);
    Answer("/users/me", kUser);
    Frames(3);
    ASSERT_TRUE(Player().IsDataReady().Value());
    EXPECT_EQ(Player().GetLastSaveTime(), 2147483748);
    EXPECT_EQ(Player().getStateForMinerType(MinerType::Junkcoin)->started_at, 2147483700);
    loop->StepFrames(3 * 60, 1.0 / 60);
    // The 64-bit literal matters: as plain 32-bit ints, this sum would itself overflow.
    EXPECT_EQ(ServerTime::UtcNowTotalSeconds, std::int64_t{2147483647} + 3);
}

// Every way a start-up request can fail ends in the no-internet popup with a retry, and the retry
// brings the game in once the server answers.
struct StartupFailureCase {
    // Becomes the last part of the test's name, so it must be unique and made of letters, digits
    // or underscores.
    const char* name;
    const char* path;   // the request that fails
    HttpEndState state; // Finished: a reply with status and body
    long status;
    std::string body; // the reply, or the transport's message
};
// GoogleTest finds this by argument lookup and prints the case's name in its messages instead of
// the struct's raw content.
void PrintTo(const StartupFailureCase& c, std::ostream* out) {
    *out << c.name;
}

// ScriptedGame already brings the GoogleTest base class, so the parameter comes through
// WithParamInterface; TestWithParam would add a second one. The leading :: is needed because a
// plain testing means idlerig::testing here.
class StartupFailure : public testing::ScriptedGame,
                       public ::testing::WithParamInterface<StartupFailureCase> {
protected:
    // Answers every request for `path` still waiting (an earlier attempt's included).
    void Serve(const std::string& path, const std::string& body) {
        // The wait makes sure that at least one request is there to answer. The loop then ends
        // once no request for the path is pending.
        WaitFor(path);
        while (auto index = Pending(path))
            transport->Reply(*index, 200, body);
    }
};

// Plays the start-up up to the failing request, checks the popup and the closed gate, then runs
// the stored retry against a server that answers everything.
TEST_P(StartupFailure, OffersARetryThatBringsTheGameIn) {
    const auto& c = GetParam();
    // Kept in the order in which the replies are given, because the first pass stops at the
    // failing path and serves just the ones before it.
    const std::vector<std::pair<std::string, std::string>> good = {
        {"/users/sign_in", kSignIn},
        {"/users/default/state", kSave},
        {"/users/server_time", R"({"time":1700000000})"},
        {"/market/android", kMarket},
        {"/users/me", kUser}};
    std::vector<std::function<void()>> popups;
    auto subscription = Player().needShowNoInternetPopup.Subscribe([&](const std::function<void()>& retry) {
        // An empty callback could not be called later, so popups without a retry are not counted.
        if (retry)
            popups.push_back(retry);
    });
    Player().SetDataIsDirty();
    Player().InitializeGame();
    for (const auto& [path, body] : good) {
        if (path != c.path) {
            Serve(path, body);
            continue;
        }
        const auto index = WaitFor(path);
        if (c.state == HttpEndState::Finished)
            transport->Reply(index, c.status, c.body);
        else
            transport->EndWith(index, c.state, c.body);
        // The requests after the failing one get no reply in this pass and may still be waiting
        // when the retry starts, which is why Serve answers all that are pending.
        break;
    }
    Frames(3);
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_FALSE(Player().IsDataReady().Value());
    EXPECT_FALSE(Player().LastStartupError().empty());

    popups.front()(); // the player taps the retry; the server answers now
    // All five are served again from the sign-in on, including those that succeeded before the
    // failure.
    for (const auto& [path, body] : good)
        Serve(path, body);
    Frames(3);
    EXPECT_TRUE(Player().IsDataReady().Value());
    // Still the one popup from the first attempt: the retry and any late replies to old requests
    // raise no other.
    EXPECT_EQ(popups.size(), 1u);
}

// The cases fall into three kinds: no usable reply from the transport (status 0), an error status,
// and status 200 with a body that cannot be used. The last kind covers text that is not JSON,
// wrong types, an empty body, 100000 nested arrays, and a well-formed save that lacks the Junkcoin
// line.
INSTANTIATE_TEST_SUITE_P(
    Requests, StartupFailure,
    ::testing::Values(
        StartupFailureCase{"Refused", "/users/sign_in", HttpEndState::TransportError, 0,
                           "Couldn't connect to server"},
        StartupFailureCase{"Reset", "/users/sign_in", HttpEndState::TransportError, 0,
                           "Connection reset by peer"},
        StartupFailureCase{"ReadTimeOut", "/users/sign_in", HttpEndState::ProcessingTimeout, 0, ""},
        StartupFailureCase{"ServerError", "/users/sign_in", HttpEndState::Finished, 503, "<html>busy</html>"},
        StartupFailureCase{"GarbageSignIn", "/users/sign_in", HttpEndState::Finished, 200,
                           "<html>portal</html>"},
        StartupFailureCase{"WronglyTypedSignIn", "/users/sign_in", HttpEndState::Finished, 200,
                           R"({"access_token":7})"},
        StartupFailureCase{"EmptySignIn", "/users/sign_in", HttpEndState::Finished, 200, ""},
        StartupFailureCase{"StateTooLarge", "/users/default/state", HttpEndState::TransportError, 0,
                           "the reply is longer than 4194304 bytes"},
        StartupFailureCase{"DeeplyNestedState", "/users/default/state", HttpEndState::Finished, 200,
                           R"({"miners":)" + std::string(100000, '[') + std::string(100000, ']') + "}"},
        StartupFailureCase{"StateWithoutTheFirstLine", "/users/default/state", HttpEndState::Finished, 200,
                           R"({"file_updated_time":5,"miners":[{"miner_type":"NEM","is_active":true}]})"},
        StartupFailureCase{"StateServerError", "/users/default/state", HttpEndState::Finished, 500, ""},
        StartupFailureCase{"NonNumericTime", "/users/server_time", HttpEndState::Finished, 200,
                           R"({"time":"soon"})"},
        StartupFailureCase{"TimeServerError", "/users/server_time", HttpEndState::Finished, 502, ""},
        StartupFailureCase{"MarketError", "/market/android", HttpEndState::Finished, 500, ""},
        StartupFailureCase{"UserRecordTimeOut", "/users/me", HttpEndState::ConnectTimeout, 0, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A new install (no local file) whose server copy holds progress, stored as the server keeps an
// upload: ten records in line order, the lines not bought yet blank. A save made the moment the
// data are ready (the main scene's controller may save at its first frame, as the bot tutorial's
// end does) carries every line as loaded.
TEST_F(PlayerDataTest, ASaveTheMomentTheDataAreReadyKeepsEveryLine) {
    // Without this flag a save sends nothing, and there would be no upload to look at.
    PlayerPrefsHelper::SaveTutorFinished();
    // Builds positions 2 to 9. Each record starts with its comma, so the string can follow the NEM
    // record directly.
    std::string blanks;
    for (int position = 2; position < 10; ++position)
        blanks += R"(,{"miner_type":"","is_active":false,"rig_count":0,"level":0,"is_auto":false,)"
                  R"("started_at":0,"position":)" +
                  std::to_string(position) + "}";
    // Subscribed before the load so that the save runs inside the notification itself, with no
    // frame between the gate opening and the states being read.
    auto gate = Player().IsDataReady().SubscribeToChanges([&](const bool& ready) {
        if (!ready)
            return;
        std::vector<std::shared_ptr<MinerSaveInfo>> states;
        // The states come from the generators, not from the loaded record, so a generator not yet
        // filled at this moment would upload its line as empty.
        for (const auto& generator : app->Generators())
            states.push_back(generator->GetState());
        Player().SaveCurrentData(states);
    });
    LoadWithSave(R"({"usd_coof":12.5,"usd_magnitude":1,"file_updated_time":1700000000,"miners":[)"
                 R"({"miner_type":"Junkcoin","is_active":true,"rig_count":30,"level":2,"is_auto":false,)"
                 R"("started_at":0,"position":0},)"
                 R"({"miner_type":"NEM","is_active":true,"rig_count":3,"level":0,"is_auto":true,)"
                 R"("started_at":1699999990,"position":1})" +
                 blanks + "]}");
    // The loading request for this path has been answered by now, so the one waiting is the
    // upload; the method check below confirms it.
    const auto& upload = transport->sent.at(WaitFor("/users/default/state"));
    ASSERT_EQ(upload.request.method, HttpMethod::Put);
    std::vector<std::string> types, rigs, owned;
    // The form repeats the same key for all lines, so the order of the pairs is what ties a value
    // to its line. Collecting them in vectors keeps that order.
    for (const auto& [key, value] : testing::DecodeForm(upload.request.body)) {
        if (key == "state[miners][][miner_type]")
            types.push_back(value);
        if (key == "state[miners][][rig_count]")
            rigs.push_back(value);
        if (key == "state[miners][][is_active]")
            owned.push_back(value);
    }
    // The blank records go back with their names filled in, taken from their place in the line
    // order.
    EXPECT_EQ(types, (std::vector<std::string>{"Junkcoin", "NEM", "Komodo", "Neo", "Litecoin", "Monero",
                                               "Dash", "Ethereum", "Bitcoin_Cash", "Bitcoin"}));
    EXPECT_EQ(rigs, (std::vector<std::string>{"30", "3", "0", "0", "0", "0", "0", "0", "0", "0"}));
    EXPECT_EQ(owned.at(1), "true");
    EXPECT_EQ(owned.at(2), "false");
    EXPECT_EQ(app->Generators().at(0)->GetUpgradeLevel().Value(), 2);
    EXPECT_TRUE(app->Generators().at(1)->IsAutoMiner());
}

// The server's number replaces the local one on each fetch, and a value below zero is stored as 0
// instead of -1000000.
TEST_F(PlayerDataTest, NegativeGemsFromTheServerAreHeldAtZero) {
    LoadWithSave(kSave);
    Player().TryToGetMe();
    Answer("/users/me", R"({"user":{"id":7,"current_state_name":"default","points":-1000000}})");
    EXPECT_EQ(Player().PremiumCredits().Value(), 0);
}

TEST_F(PlayerDataTest, SavingBeforeTheTutorialIsFinishedSendsNothing) {
    LoadWithSave(kSave);
    // Only uploads count: the push service answers from a thread of its own, so its token
    // registration may go out in any of these frames.
    const auto uploads = [this] {
        return std::count_if(transport->sent.begin(), transport->sent.end(), [](const auto& s) {
            // Loading uses the same path, so the method is needed to tell an upload from it.
            return s.request.method == HttpMethod::Put && s.request.url.ends_with("/users/default/state");
        });
    };
    // The load may have sent requests of its own, so the test compares counts before and after
    // instead of expecting zero.
    const auto before = uploads();
    Player().SaveCurrentData({});
    Frames(10);
    EXPECT_EQ(uploads(), before);
}

// The expected number is in plain units, so 1500 means one and a half thousand investors.
struct InvestorsCase {
    double thisRunBtc;
    int dividerPower;
    double expected;
};

// With 150 and 10, 1e16 BTC at power 15 gives 150 x sqrt(1e17 / 1e15) = 1500. Powers 16 and 17
// still divide by 1e15, as the power counts in whole threes; at 18 it takes 1e19 BTC to reach 1500
// again. The result is not cut to a whole coefficient here.
TEST_F(PlayerDataTest, ExpectedInvestorsFollowTheServersCoefficients) {
    for (auto c : {InvestorsCase{1e16, 15, 1500}, InvestorsCase{0, 15, 0}, InvestorsCase{1e16, 16, 1500},
                   InvestorsCase{1e16, 17, 1500}, InvestorsCase{1e19, 18, 1500}}) {
        PlayerPrefsHelper::SaveInvestorsCoefs(150, 10, c.dividerPower);
        // Starts the case from an empty run. Without it the mined amounts would pile up, and the
        // second case, with nothing mined, could not come to 0.
        Player().SetDataIsDirty();
        if (c.thisRunBtc > 0)
            Player().AddMinedAmount(LargeNumber(c.thisRunBtc));
        EXPECT_NEAR(Player().CalculateExpectedInvestorsAmount().Standard(), c.expected, 1e-6)
            << c.thisRunBtc << " BTC, power " << c.dividerPower;
    }
}

// The loaded balances are well above zero, 12 thousand BTC and 3 million USD, so the zeros after
// the reset come from the reset itself.
TEST_F(PlayerDataTest, APrestigeResetAddsInvestorsAndStartsTheRunAgain) {
    PlayerPrefsHelper::SaveTutorFinished();
    // A record that was never saved whole: it holds only the first line.
    LoadWithSave(R"({"btc_coof":12,"btc_magnitude":1,"usd_coof":3,"usd_magnitude":2,
        "investors_coof":500,"investors_magnitude":0,"lifetime_btc_coof":9,"lifetime_btc_magnitude":5,
        "leaderboard_btc_coof":1,"leaderboard_btc_magnitude":5,"file_updated_time":1700000000,
        "miners":[{"miner_type":"Junkcoin","is_active":true,"rig_count":40,"level":2,"is_auto":true}]})");
    int resets = 0;
    auto subscription = Player().PresigePerfomed.Subscribe([&](const bool&) { ++resets; });
    const LargeNumber lifetime = Player().GetLifetimeBtc();

    // 500 investors from the save plus these 1500 make 2000. The balances and this run's BTC go to
    // zero, while the lifetime total stays as it was.
    Player().PerformPrestige(LargeNumber(1500.0));
    EXPECT_TRUE(Player().PrestigeAmount().Value() == LargeNumber(2000.0));
    EXPECT_TRUE(Player().BtcAmount().Value() == LargeNumber());
    EXPECT_TRUE(Player().UsdAmount().Value() == LargeNumber());
    EXPECT_TRUE(Player().GetLifetimeBtc() == lifetime);
    EXPECT_TRUE(Player().GetThisRunBtc() == LargeNumber());
    EXPECT_EQ(resets, 1);

    auto save = Player().CurrentSaveInfo();
    // The one-line record has grown to a record for each generator, in the same order, so the two
    // lists can be matched by index.
    ASSERT_EQ(save->miners.size(), app->Generators().size());
    EXPECT_EQ(save->miners[0]->miner_type, "Junkcoin");
    // The first line stays in play with a single rig, down from 40, and loses its automation;
    // otherwise the new run would have nothing to earn with.
    EXPECT_EQ(save->miners[0]->rig_count, 1);
    EXPECT_FALSE(save->miners[0]->is_auto);
    EXPECT_EQ(save->miners[1]->miner_type, "NEM");
    EXPECT_FALSE(save->miners[1]->is_active);
    EXPECT_EQ(app->Generators()[0]->GetMinerCount().Value(), 1);
    // A line that is not owned carries the new investors too, not just the active one.
    EXPECT_TRUE(save->miners[3]->prestige == LargeNumber(2000.0));
    // The reset is uploaded with the new investors.
    auto put = WaitFor("/users/default/state");
    EXPECT_EQ(transport->sent[put].request.method, HttpMethod::Put);
    // 2000 is stored as coefficient 2.0 and magnitude 1, one step of a thousand. %5B and %5D are
    // the form's encoded square brackets.
    EXPECT_NE(transport->sent[put].request.body.find(
                  "state%5Binvestors_coof%5D=2.0&state%5Binvestors_magnitude%5D=1"),
              std::string::npos)
        << transport->sent[put].request.body;
}

// Gems added locally show at once but last until the next user record, whose 40 replaces them and
// is not added to them. The market's products can be loaded while its ready flag is still false,
// as the flag also needs the store's report.
TEST_F(PlayerDataTest, GemsFollowTheServerAndTheMarketWaitsForTheStore) {
    auto& player = Player();
    player.AddPremiumAmount(100);
    EXPECT_EQ(player.PremiumCredits().Value(), 100);
    player.SetDataIsDirty();
    player.InitializeGame();
    Answer("/users/sign_in", kSignIn);
    Answer("/market/android", kMarket);
    EXPECT_TRUE(player.GetMarketProducts());
    EXPECT_FALSE(player.MarketRP().Value()); // the store has not reported yet
    Frames(5);
    EXPECT_TRUE(player.MarketRP().Value());
    player.AddPremiumAmount(100);
    Answer("/users/me", kUser);
    EXPECT_EQ(player.PremiumCredits().Value(), 40);
}

// One reply to the user request, with the two answers the player must give after reading it.
struct ContestCase {
    const char* user;
    bool wrongState;
    bool rewardReady;
};

TEST_F(PlayerDataTest, ContestStateTestsReadTheUserRecord) {
    // The state is wrong when the user is still in a contest's state and that contest is finished,
    // is a different one or is absent; "default" is never wrong. A reward is ready when the
    // contest is finished, the user joined, and a result exists that is not yet claimed. The third
    // record meets both conditions at once.
    const ContestCase cases[] = {
        {R"({"user":{"current_state_name":"default"},"current_event":{"id":42,"status":"finished","is_joined":true}})",
         false, false},
        {R"({"user":{"current_state_name":"42"},"current_event":{"id":42,"status":"active","is_joined":true}})",
         false, false},
        {R"({"user":{"current_state_name":"42"},"current_event":{"id":42,"status":"finished","is_joined":true,
            "event_result":{"place":3,"is_claimed":false,"reward":{"gems":50}}}})",
         true, true},
        {R"({"user":{"current_state_name":"41"},"current_event":{"id":42,"status":"active"}})", true, false},
        {R"({"user":{"current_state_name":"default"},"current_event":{"id":42,"status":"finished","is_joined":false,
            "event_result":{"place":3,"is_claimed":false}}})",
         false, false},
        {R"({"user":{"current_state_name":"default"},"current_event":{"id":42,"status":"finished","is_joined":true,
            "event_result":{"place":3,"is_claimed":true}}})",
         false, false},
        {R"({"user":{"current_state_name":"default"}})", false, false},
        {R"({"user":{"current_state_name":"42"}})", true, false},
    };
    for (const auto& c : cases) {
        // The same player reads all the records in turn, so each reply has to replace what the one
        // before it left.
        Player().TryToGetMe();
        Answer("/users/me", c.user);
        EXPECT_EQ(Player().CheckIsWrongState(), c.wrongState) << c.user;
        EXPECT_EQ(Player().CheckEventRewardIsReady(), c.rewardReady) << c.user;
    }
}

} // namespace
} // namespace idlerig
