#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/Fields.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Statics.h"
#include "engine/services/Ads.h"

namespace playset {

// The game's one advertising service: keeps a banner, an interstitial and a rewarded ad loaded,
// rotates the interstitial units, and marks every request as meant for children. A failed load
// is tried again after a pause that doubles from one second up to a minute, so a phone without
// network is not kept busy asking.
class MobAdsNetwork : public Behaviour {
public:
    std::string BannerID = "ca-app-pub-3940256099942544/6300978111";
    std::string RewardedVideoId = "ca-app-pub-3940256099942544/5224354917";
    std::string PackageName;
    std::vector<std::string> InterstitialIds = {"ca-app-pub-3940256099942544/1033173712"};
    int interstitialCounter = -1;
    static inline PerEngine<std::shared_ptr<Ad>> bannerView;
    static inline PerEngine<std::shared_ptr<Ad>> interstitial;
    static inline PerEngine<std::shared_ptr<Ad>> rewardedAd;
    bool initialized = false;
    bool consentSet = false;
    bool initializedCalled = false;
    bool bannerUsed = true;
    bool intersitialUsed = true;
    bool rewardedAdUsed = true;
    // The one service of the game; its node survives scene loads.
    static inline PerEngine<Ref<MobAdsNetwork>> instance;
    std::function<void()> successAction;
    std::function<void()> failAction;

    static constexpr float kFirstRetry = 1.0f;
    static constexpr float kLongestRetry = 60.0f;

    void InitializeAds();
    void showBanner();
    void HideBanner();
    void ShowInterstitial();
    void ShowRewardedAd(std::function<void()> Success, std::function<void()> Fail);
    void RateUs();

    // Every request: the keyword, the consent rule, and the children's tags.
    AdRequest CreateRequest() const;
    // The pause before the next try after a failed load of that kind.
    float interstitialRetryDelay() const { return interstitialRetry_; }
    float rewardedRetryDelay() const { return rewardedRetry_; }

    void awake() override;
    void start() override;
    void onDestroy() override;
    static void describe(Fields<MobAdsNetwork>& f);

private:
    void RequestBanner();
    void LoadInterstitial(int id);
    void LoadNextInterstitial();
    void CreateAndLoadRewardedAd();
    static float nextRetry(float current);
    float interstitialRetry_ = kFirstRetry;
    float rewardedRetry_ = kFirstRetry;
    bool noInterstitialsSaid_ = false;
};

}  // namespace playset
