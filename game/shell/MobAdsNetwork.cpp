/*
 * Runs the ads of the whole game from one surviving component. Initialisation starts each kind of
 * ad that is switched on, and from then on the event handlers keep the cycle going: a failed load
 * schedules another, and a closed ad is replaced at once. The ads are held per engine rather than
 * per component, so only the component registered as the instance may release them. Callers merely
 * ask to show an ad; what happens when none is ready depends on its kind.
 */
#include "game/shell/MobAdsNetwork.h"

#include <algorithm>

#include "engine/Engine.h"

namespace playset {

// The first component to wake becomes the service and its node is kept across scene loads. A later
// one, from a scene that carries its own copy, destroys its node instead.
void MobAdsNetwork::awake() {
    if (!instance) {
        engine().dontDestroyOnLoad(node());
        instance = this;
    } else if (instance != this) {
        engine().destroy(node());
    }
}

void MobAdsNetwork::onDestroy() {
    // A duplicate removed by awake also comes through here; without this test it would drop the
    // ads the real service is using.
    if (instance != this) return;
    instance.reset();
    bannerView.reset();
    interstitial.reset();
    rewardedAd.reset();
}

void MobAdsNetwork::start() {
    // Skips a duplicate that awake has marked for removal, and a service that is already
    // initialised.
    if (instance != this || initialized) return;
    if (PackageName.empty()) engine().log().error("Enter a valid package name in inspector view!");
    else engine().log().info("Package Name IS :" + PackageName);
}

AdRequest MobAdsNetwork::CreateRequest() const {
    AdRequest r;
    r.keywords.push_back("game");
    // Unless ConsentSet is stored as 1, the request asks for non-personalised ads. The default of
    // 0 means a player who was never asked is treated as not having agreed.
    if (engine().settings().getInt("ConsentSet", 0) != 1) r.extras["npa"] = "1";
    // A game for young children: every request says so, and asks for ads fit for everyone.
    r.tagForChildDirectedTreatment = true;
    r.tagForUnderAgeOfConsent = true;
    r.maxAdContentRating = "G";
    return r;
}

// Starting from 1 s the pauses run 1, 2, 4, 8, 16, 32 and then stay at 60, since 64 is over the
// limit.
float MobAdsNetwork::nextRetry(float current) { return std::min(current * 2.0f, kLongestRetry); }

void MobAdsNetwork::InitializeAds() {
    if (initialized || initializedCalled) return;
    // Set at once, while initialized waits for the callback. A second call in between is therefore
    // ignored and cannot start the ads twice.
    initializedCalled = true;
    Ref<MobAdsNetwork> self(this);
    engine().ads().initialize([self] {
        // The callback may come after the component is gone, so self is tested before use, as in
        // the other callbacks here.
        if (!self) return;
        self->initialized = true;
        if (self->intersitialUsed) self->LoadInterstitial(0);
        if (self->bannerUsed) self->RequestBanner();
        if (self->rewardedAdUsed) self->CreateAndLoadRewardedAd();
        // Matches the direct load of id 0 above, so the next rotation step moves on to id 1, or
        // back to 0 when there is only one id.
        self->interstitialCounter = 0;
        self->engine().ads().setiOSAppPauseOnBackground(true);
    });
}

// --- banner ---------------------------------------------------------------------------------

void MobAdsNetwork::RequestBanner() {
    // The old banner is destroyed first, so a repeated request does not leave two on screen.
    if (bannerView) bannerView->destroy();
    bannerView = engine().ads().createBanner(BannerID, AdPosition::Top);
    Ref<MobAdsNetwork> self(this);
    auto log = [self](const std::string& line) {
        if (self) self->engine().log().info(line);
    };
    // The handlers are set before load is called, so an event that comes early still finds them.
    bannerView->events.loaded = [log] { log("HandleAdLoaded event received"); };
    bannerView->events.failedToLoad = [log](const std::string& m) {
        log("HandleFailedToReceiveAd event received with message: " + m);
    };
    bannerView->events.opening = [log] { log("HandleAdOpened event received"); };
    bannerView->events.closed = [log] { log("HandleAdClosed event received"); };
    bannerView->events.leftApplication = [log] { log("HandleAdLeftApplication event received"); };
    bannerView->load(CreateRequest());
}

void MobAdsNetwork::showBanner() {
    if (bannerView) bannerView->show();
}

void MobAdsNetwork::HideBanner() {
    if (bannerView) bannerView->hide();
}

// --- interstitial ---------------------------------------------------------------------------

void MobAdsNetwork::LoadInterstitial(int id) {
    if (InterstitialIds.empty()) {
        // Nothing to rotate through: no interstitials at all rather than a loop looking for one.
        if (!noInterstitialsSaid_) engine().log().warning("No interstitial ids: interstitials are off");
        noInterstitialsSaid_ = true;
        return;
    }
    // An index outside the list is passed to LoadNextInterstitial, which brings it into range and
    // calls back here. The list is known not to be empty at this point, so this happens once and
    // does not loop.
    if (id < 0 || id >= static_cast<int>(InterstitialIds.size())) {
        LoadNextInterstitial();
        return;
    }
    if (interstitial) interstitial->destroy();
    interstitial = engine().ads().createInterstitial(InterstitialIds[static_cast<std::size_t>(id)]);
    Ref<MobAdsNetwork> self(this);
    // The handlers are stored inside the ad itself. Capturing a shared_ptr there would make the ad
    // keep itself alive, so they hold a weak one.
    std::weak_ptr<Ad> mine = interstitial.value();
    auto& ev = interstitial.value()->events;
    ev.loaded = [self] {
        if (!self) return;
        // A successful load ends the run of failures, so the next failure waits only the first
        // pause again.
        self->interstitialRetry_ = kFirstRetry;
        self->engine().log().info("HandleInterstitialLoaded event received");
    };
    ev.failedToLoad = [self, mine](const std::string& m) {
        if (!self) return;
        self->engine().log().info("HandleInterstitialFailedToLoad event received with message: " + m);
        if (auto ad = mine.lock()) ad->events.clear();
        // The current pause is used for this retry and the longer one is stored for the next: the
        // first failure waits 1 s and stores 2. The retry also moves to the next id, so one bad
        // unit does not block the others.
        const float pause = self->interstitialRetry_;
        self->interstitialRetry_ = nextRetry(pause);
        self->delayCall([self] {
            if (self) self->LoadNextInterstitial();
        }, pause);
    };
    ev.opening = [self] {
        if (self) self->engine().log().info("HandleInterstitialOpened event received");
    };
    ev.closed = [self, mine] {
        if (!self) return;
        self->engine().log().info("HandleInterstitialClosed event received");
        if (auto ad = mine.lock()) ad->events.clear();
        // The replacement is requested without a pause, since closing is not a failure.
        self->LoadNextInterstitial();
    };
    ev.leftApplication = [self] {
        if (self) self->engine().log().info("HandleInterstitialLeftApplication event received");
    };
    interstitial->load(CreateRequest());
}

// Steps through the ids and wraps at the end: with 3 ids the counter goes 0, 1, 2, then 3 becomes
// 0.
void MobAdsNetwork::LoadNextInterstitial() {
    ++interstitialCounter;
    if (interstitialCounter < 0 || interstitialCounter >= static_cast<int>(InterstitialIds.size())) interstitialCounter = 0;
    LoadInterstitial(interstitialCounter);
}

// Does nothing when no ad is loaded; the caller is not told and should not wait for one.
void MobAdsNetwork::ShowInterstitial() {
    if (interstitial && interstitial->isLoaded()) interstitial->show();
}

// --- rewarded -------------------------------------------------------------------------------

void MobAdsNetwork::CreateAndLoadRewardedAd() {
    // There is a single rewarded unit, so every reload uses the same id, with its own retry pause
    // separate from the interstitial one.
    rewardedAd = engine().ads().createRewarded(RewardedVideoId);
    Ref<MobAdsNetwork> self(this);
    std::weak_ptr<Ad> mine = rewardedAd.value();
    auto& ev = rewardedAd.value()->events;
    ev.loaded = [self] {
        if (!self) return;
        self->rewardedRetry_ = kFirstRetry;
        self->engine().log().info("RewardedAdLoaded event received");
    };
    ev.failedToLoad = [self, mine](const std::string& m) {
        if (!self) return;
        if (auto ad = mine.lock()) ad->events.clear();
        self->engine().log().info("RewardedAdFailedToLoad event received with message: " + m);
        const float pause = self->rewardedRetry_;
        self->rewardedRetry_ = nextRetry(pause);
        self->delayCall([self] {
            if (self) self->CreateAndLoadRewardedAd();
        }, pause);
    };
    ev.opening = [self] {
        if (self) self->engine().log().info("RewardedAdOpening event received");
    };
    ev.failedToShow = [self, mine](const std::string& m) {
        if (!self) return;
        if (auto ad = mine.lock()) ad->events.clear();
        // The caller hears of the failure before the replacement is requested.
        if (self->failAction) self->failAction();
        self->CreateAndLoadRewardedAd();
        self->engine().log().info("RewardedAdFailedToShow event received with message: " + m);
    };
    // The reward depends on this event, not on closing. A player who closes the ad without earning
    // it triggers neither action.
    ev.earnedReward = [self] {
        if (self && self->successAction) self->successAction();
    };
    ev.closed = [self, mine] {
        if (!self) return;
        if (auto ad = mine.lock()) ad->events.clear();
        self->CreateAndLoadRewardedAd();
        self->engine().log().info("RewardedAdClosed event received");
    };
    rewardedAd->load(CreateRequest());
}

// With no ad object, Fail runs at once and the stored actions stay as they were. Otherwise both
// actions are stored before show, because the event handlers look them up when they fire. They
// stay stored until the next call replaces them.
void MobAdsNetwork::ShowRewardedAd(std::function<void()> Success, std::function<void()> Fail) {
    if (!rewardedAd) {
        if (Fail) Fail();
        return;
    }
    successAction = std::move(Success);
    failAction = std::move(Fail);
    if (rewardedAd->isLoaded()) {
        rewardedAd->show();
    } else {
        if (failAction) failAction();
        engine().log().info("Rewarded ad is not ready yet");
    }
}

void MobAdsNetwork::RateUs() { engine().platform().openUrl("market://details?id=" + PackageName); }

// Content refers to these members by the quoted names, so renaming a string breaks existing
// scenes. ShowRewardedAd is not registered, as its callbacks can only come from code.
void MobAdsNetwork::describe(Fields<MobAdsNetwork>& f) {
    f.field("BannerID", &MobAdsNetwork::BannerID);
    f.field("RewardedVideoId", &MobAdsNetwork::RewardedVideoId);
    f.field("PackageName", &MobAdsNetwork::PackageName);
    f.field("InterstitialIds", &MobAdsNetwork::InterstitialIds);
    f.field("interstitialCounter", &MobAdsNetwork::interstitialCounter);
    f.field("initialized", &MobAdsNetwork::initialized);
    f.field("bannerUsed", &MobAdsNetwork::bannerUsed);
    f.field("intersitialUsed", &MobAdsNetwork::intersitialUsed);
    f.field("rewardedAdUsed", &MobAdsNetwork::rewardedAdUsed);
    f.method("InitializeAds", &MobAdsNetwork::InitializeAds);
    f.method("showBanner", &MobAdsNetwork::showBanner);
    f.method("HideBanner", &MobAdsNetwork::HideBanner);
    f.method("ShowInterstitial", &MobAdsNetwork::ShowInterstitial);
    f.method("RateUs", &MobAdsNetwork::RateUs);
}

PLAYSET_COMPONENT(MobAdsNetwork)

}  // namespace playset
