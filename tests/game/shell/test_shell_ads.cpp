// The advertising service over the test SDK: consent, the children's tags, the interstitial
// rotation, shows before anything is loaded, rewarded ads, and the pause after failed loads.
#include <gtest/gtest.h>

#include <optional>

#include "engine/services/TestAds.h"
#include "game/shell/AdsCallingScript.h"
#include "game/shell/MobAdsNetwork.h"
#include "support/World.h"

namespace playset::test {
namespace {

// Exercises the advertising service and its panel in a small scene written out here, with the test
// SDK standing in for the network. AdsWorld hands the SDK to the engine and keeps hold of it, so a
// test can make loads fail, close an ad as the player would, and read back the recorded requests.
// Calls go to the service directly or through the panel, which keeps the counts of rewards and
// failures. Loading takes time, so a test must run the world on before an ad can show.
const char* kScene = R"({"name": "AdsPanel", "nodes": [
  {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10], "components": [{"type": "Camera"}]},
  {"name": "Ads", "components": [{"type": "MobAdsNetwork", "PackageName": "org.playset.playset",
     "InterstitialIds": ["unit-a", "unit-b", "unit-c"]}]},
  {"name": "Panel", "components": [{"type": "AdsCallingScript", "successCount": "/Canvas/Won#Text",
     "failCOunt": "/Canvas/Failed#Text"}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Won", "components": [{"type": "Text"}]}, {"name": "Failed", "components": [{"type": "Text"}]}]}
]})";

struct AdsWorld {
    explicit AdsWorld(std::optional<int> consent = std::nullopt, bool adsOn = true) {
        ads = std::make_shared<TestAdsSdk>();
        ads->adsEnabled = adsOn;
        EngineConfig cfg;
        cfg.ads = ads;
        w = std::make_unique<World>(kScene, cfg);
        // Stored before the first frame and before a test initialises the ads. With no value the
        // key stays absent, which is a different case from a stored 0.
        if (consent) w->engine().settings().setInt("ConsentSet", *consent);
        w->frames(1);
    }
    MobAdsNetwork& service() { return *MobAdsNetwork::instance.get(); }
    AdsCallingScript& panel() { return *w->node("/Panel")->getComponent<AdsCallingScript>(); }
    // Lists requests, not successful loads, in the order they were made; the rotation test relies
    // on the order, and the retry test on failed tries being counted too.
    std::vector<std::string> interstitialUnits() const {
        std::vector<std::string> out;
        for (auto& r : ads->requests)
            if (r.kind == AdKind::Interstitial) out.push_back(r.unitId);
        return out;
    }
    std::shared_ptr<TestAdsSdk> ads;
    std::unique_ptr<World> w;
};

struct Consent {
    const char* name;
    std::optional<int> stored;
    bool personalised;
};
std::ostream& operator<<(std::ostream& o, const Consent& c) { return o << c.name; }

class AdConsent : public ::testing::TestWithParam<Consent> {};

TEST_P(AdConsent, EveryRequestCarriesTheKeywordTheChildrensTagsAndTheConsentRule) {
    AdsWorld a(GetParam().stored);
    a.panel().InitializeAds();
    a.w->seconds(1.0f);
    ASSERT_EQ(a.ads->requests.size(), 3u) << "an interstitial, a banner and a rewarded ad";
    for (const auto& r : a.ads->requests) {
        EXPECT_EQ(r.request.keywords, std::vector<std::string>{"game"});
        EXPECT_EQ(r.request.extras.count("npa"), GetParam().personalised ? 0u : 1u);
        // at() throws on a missing key, so the value is read only where the key is expected. Only
        // a stored 1 leaves the key out; 2 is treated like 0 or no value.
        if (!GetParam().personalised) {
            EXPECT_EQ(r.request.extras.at("npa"), "1");
        }
        EXPECT_TRUE(r.request.tagForChildDirectedTreatment);
        EXPECT_TRUE(r.request.tagForUnderAgeOfConsent);
        EXPECT_EQ(r.request.maxAdContentRating, "G");
    }
    EXPECT_EQ(a.w->engine().settings().hasKey("ConsentSet"), GetParam().stored.has_value()) << "read, never written";
}

INSTANTIATE_TEST_SUITE_P(Values, AdConsent,
                         ::testing::Values(Consent{"Absent", std::nullopt, false}, Consent{"Zero", 0, false},
                                           Consent{"One", 1, true}, Consent{"Two", 2, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AdService, InterstitialsRotateOverTheThreeUnitsOncePerClose) {
    AdsWorld a;
    a.service().InitializeAds();
    a.w->seconds(1.0f);
    for (int i = 0; i < 3; ++i) {
        a.service().ShowInterstitial();
        a.w->frames(2);
        ASSERT_TRUE(a.ads->fullScreenShowing()) << "show " << i;
        a.ads->closeFullScreen();
        a.w->seconds(1.0f);
    }
    // Initialising asks for unit-a, and the three closes ask for b, c and then a again: four
    // requests for three shows. Three steps over three units bring the counter back to 0.
    EXPECT_EQ(a.interstitialUnits(), (std::vector<std::string>{"unit-a", "unit-b", "unit-c", "unit-a"}));
    EXPECT_EQ(a.service().interstitialCounter, 0);
    a.service().InitializeAds();
    EXPECT_EQ(a.ads->initializeCalls, 1) << "a second initialisation does nothing";
}

TEST(AdService, AShowBeforeAnythingIsLoadedIsDroppedAndARewardedOneFails) {
    AdsWorld a;
    a.panel().ShowRewardedAd();
    EXPECT_EQ(a.panel().fails, 1) << "no rewarded ad exists yet";
    a.service().InitializeAds();
    a.service().ShowInterstitial();
    a.w->frames(2);
    EXPECT_FALSE(a.ads->fullScreenShowing());
    a.w->seconds(0.3f);  // initialised, still loading
    a.panel().ShowRewardedAd();
    EXPECT_EQ(a.panel().fails, 2);
    EXPECT_TRUE(a.w->engine().log().contains("Rewarded ad is not ready yet"));
    // By now a load has had time to finish, so a show that had been queued would appear.
    a.w->seconds(1.0f);
    EXPECT_FALSE(a.ads->fullScreenShowing()) << "a dropped show is not remembered";
}

TEST(AdService, ARewardedAdWatchedPaysOnceAndOneClosedEarlyPaysNothing) {
    AdsWorld a;
    a.panel().InitializeAds();
    a.w->seconds(1.0f);
    a.panel().ShowRewardedAd();
    // The reward falls due somewhere between the two viewing times used here: 2.2 s earns it, 0.5
    // s does not.
    a.w->seconds(2.2f);
    a.ads->closeFullScreen();
    // Gives the next rewarded ad time to load; without it the second show would count as a failure
    // and not as an ad closed early.
    a.w->seconds(1.0f);
    EXPECT_EQ(a.panel().success, 1);
    a.panel().ShowRewardedAd();
    a.w->seconds(0.5f);
    a.ads->closeFullScreen();
    a.w->seconds(1.0f);
    EXPECT_EQ(a.panel().success, 1);
    EXPECT_EQ(a.panel().fails, 0);
    EXPECT_EQ(a.panel().successCount->text, "1");
}

TEST(AdService, FailedLoadsAreTriedAgainAfterAPauseDoublingToAMinute) {
    AdsWorld a;
    a.ads->failLoads = true;
    a.service().InitializeAds();
    std::vector<float> at;
    std::size_t seen = 0;
    for (int f = 0; f < 60 * 400; ++f) {
        a.w->frames(1);
        const auto units = a.interstitialUnits();
        // Stamps a request in the frame where it first appears; seen carries over between frames,
        // so none is stamped twice.
        for (; seen < units.size(); ++seen) at.push_back(static_cast<float>(a.w->engine().time().time()));
    }
    ASSERT_GE(at.size(), 10u);
    const float load = a.ads->loadDelay;
    // The pause doubles from 1 to 32 and is then held at 60, where doubling would give 64. Each
    // gap also includes the load delay, since a try fails only after it. Nine gaps need ten
    // requests, hence the ASSERT above.
    const float want[] = {1, 2, 4, 8, 16, 32, 60, 60, 60};
    for (std::size_t i = 0; i < std::size(want); ++i)
        EXPECT_NEAR(at[i + 1] - at[i], want[i] + load, 0.05f) << "pause " << i;
    EXPECT_LT(at.size(), 16u) << "no spinning while the network is gone";
    // The network is back: the next try loads, and the pause starts again at one second.
    a.ads->failLoads = false;
    // Long enough for a full 60 s pause that has only just begun, with a second over for the load.
    a.w->seconds(61.0f);
    EXPECT_FLOAT_EQ(a.service().interstitialRetryDelay(), 1.0f);
}

TEST(AdService, WithAdsSwitchedOffEveryLoadFailsSayingSo) {
    AdsWorld a(std::nullopt, false);
    a.service().InitializeAds();
    a.w->seconds(1.0f);
    EXPECT_TRUE(a.w->engine().log().contains(std::string("with message: ") + TestAdsSdk::kAdsOffMessage));
    a.service().showBanner();
    a.service().ShowInterstitial();
    a.w->frames(2);
    EXPECT_FALSE(a.ads->bannerShowing());
    EXPECT_FALSE(a.ads->fullScreenShowing());
}

TEST(AdService, ALaterCopyOfTheServiceRemovesItself) {
    AdsWorld a;
    // Held in a Ref because the copy is destroyed during the next frame: the Ref then tests false,
    // where a raw pointer would dangle.
    Ref<Node> second(a.w->engine().instantiate(a.w->node("/Ads")));
    a.w->frames(1);
    EXPECT_FALSE(second);
    EXPECT_EQ(MobAdsNetwork::instance.get()->node(), a.w->node("/Ads"));
}

}  // namespace
}  // namespace playset::test
