#pragma once
#include "engine/content/Fields.h"
#include "engine/scene/Behaviour.h"
#include "engine/ui/UIElements.h"

namespace playset {

// A panel of buttons that tries the advertising service and counts rewarded outcomes.
class AdsCallingScript : public Behaviour {
public:
    int success = 0;
    int fails = 0;
    Ref<Text> successCount;
    Ref<Text> failCOunt;

    void InitializeAds();
    void ShowIntersitial();
    void ShowBanner();
    void HideBanner();
    void ShowRewardedAd();
    void RewardSuccessfull();
    void RewardFailed();
    static void describe(Fields<AdsCallingScript>& f);
};

}  // namespace playset
