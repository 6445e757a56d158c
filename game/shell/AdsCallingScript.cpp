/*
 * Passes button presses on to the shared MobAdsNetwork instance and skips the call when there is
 * none. Only the rewarded ad reports back: its two callbacks raise the success or failure count
 * and write it to the matching label.
 */
#include "game/shell/AdsCallingScript.h"

#include "game/shell/MobAdsNetwork.h"

namespace playset {

void AdsCallingScript::InitializeAds() {
    if (MobAdsNetwork::instance) MobAdsNetwork::instance->InitializeAds();
    if (successCount) successCount->text = "0";
    if (failCOunt) failCOunt->text = "0";
}

void AdsCallingScript::ShowIntersitial() {
    if (MobAdsNetwork::instance) MobAdsNetwork::instance->ShowInterstitial();
}
void AdsCallingScript::ShowBanner() {
    if (MobAdsNetwork::instance) MobAdsNetwork::instance->showBanner();
}
void AdsCallingScript::HideBanner() {
    if (MobAdsNetwork::instance) MobAdsNetwork::instance->HideBanner();
}

void AdsCallingScript::ShowRewardedAd() {
    // Without a network neither callback can run, so the press counts as neither a success nor a
    // failure.
    if (!MobAdsNetwork::instance) return;
    // The outcome may arrive after this panel is gone, so the callbacks hold a Ref and test it
    // instead of capturing the bare pointer.
    Ref<AdsCallingScript> self(this);
    MobAdsNetwork::instance->ShowRewardedAd([self] { if (self) self->RewardSuccessfull(); },
                                            [self] { if (self) self->RewardFailed(); });
}

void AdsCallingScript::RewardSuccessfull() {
    // The count rises even when no label is assigned; the label only mirrors it.
    ++success;
    if (successCount) successCount->text = std::to_string(success);
}

void AdsCallingScript::RewardFailed() {
    ++fails;
    if (failCOunt) failCOunt->text = std::to_string(fails);
}

void AdsCallingScript::describe(Fields<AdsCallingScript>& f) {
    f.field("success", &AdsCallingScript::success);
    f.field("fails", &AdsCallingScript::fails);
    f.field("successCount", &AdsCallingScript::successCount);
    f.field("failCOunt", &AdsCallingScript::failCOunt);
    f.method("InitializeAds", &AdsCallingScript::InitializeAds);
    f.method("ShowIntersitial", &AdsCallingScript::ShowIntersitial);
    f.method("ShowBanner", &AdsCallingScript::ShowBanner);
    f.method("HideBanner", &AdsCallingScript::HideBanner);
    f.method("ShowRewardedAd", &AdsCallingScript::ShowRewardedAd);
}

PLAYSET_COMPONENT(AdsCallingScript)

}  // namespace playset
