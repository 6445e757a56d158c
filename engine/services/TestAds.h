#pragma once
// An advertising SDK that behaves as a real SDK's published test units do: ads load after a short
// delay, the banner is a clearly marked test strip along the top, the interstitial and the
// rewarded ad cover the screen with a close button, and every event reaches the game on the main
// thread. Tests switch failures on; with ads switched off every load fails and says why.
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Ref.h"
#include "engine/services/Ads.h"

namespace playset {

class Node;

class TestAdsSdk : public AdsSdk, public std::enable_shared_from_this<TestAdsSdk> {
public:
    // The game-wide switch: false makes every load fail with kAdsOffMessage.
    bool adsEnabled = true;
    // Switched on by tests: the next loads (all while set) fail with this message.
    bool failLoads = false;
    std::string failLoadMessage = "No fill (test)";
    bool failShows = false;
    float initDelay = 0.2f;
    float loadDelay = 0.5f;
    // A rewarded test ad grants its reward once it has been shown this long.
    float rewardAfter = 2.0f;

    static constexpr const char* kAdsOffMessage = "Ads are switched off for this game";

    struct Request {
        AdKind kind;
        std::string unitId;
        AdRequest request;
    };
    std::vector<Request> requests;  // every load, in order
    int initializeCalls = 0;
    bool pauseOnBackground = false;

    void attach(Engine& engine) override;
    void initialize(std::function<void()> done) override;
    void setiOSAppPauseOnBackground(bool pause) override { pauseOnBackground = pause; }
    std::shared_ptr<Ad> createBanner(const std::string& unitId, AdPosition position) override;
    std::shared_ptr<Ad> createInterstitial(const std::string& unitId) override;
    std::shared_ptr<Ad> createRewarded(const std::string& unitId) override;
    void tick(float delta) override;

    // Test and script helpers: the ad on screen, and its close button.
    bool fullScreenShowing() const;
    bool bannerShowing() const;
    void closeFullScreen();

    // An event due `delay` seconds from now, delivered by tick on the main thread.
    void post(float delay, std::function<void()> event);

private:
    class TestAd;
    struct Pending {
        float due;
        std::function<void()> event;
    };
    Node* makeOverlay(const std::string& name, int order);
    void showFullScreen(const std::shared_ptr<TestAd>& ad);
    void showBanner(bool visible);

    Engine* engine_ = nullptr;
    float now_ = 0.0f;
    std::deque<Pending> pending_;
    Ref<Node> banner_;
    Ref<Node> fullScreen_;
    std::weak_ptr<TestAd> shownAd_;
    float shownFor_ = 0.0f;
    bool rewardGiven_ = false;
    std::weak_ptr<TestAd> bannerAd_;
};

}  // namespace playset
