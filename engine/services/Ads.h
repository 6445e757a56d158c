#pragma once
// The advertising SDK interface the game uses: initialisation, requests with a keyword, extras
// and the audience tags, and banner, interstitial and rewarded ads with their events. Events are
// delivered on the main thread, from the engine's frame.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace playset {

class Engine;

struct AdRequest {
    std::vector<std::string> keywords;
    std::map<std::string, std::string> extras;
    // Audience tags: every request of this game is for children, rated for everyone.
    bool tagForChildDirectedTreatment = false;
    bool tagForUnderAgeOfConsent = false;
    std::string maxAdContentRating;  // "G", "PG", "T", "MA"; empty: the SDK's default
};

enum class AdKind { Banner, Interstitial, Rewarded };
enum class AdPosition { Top, Bottom };

// The events of one ad. Setting a member subscribes; `clear()` unsubscribes them all.
struct AdEvents {
    std::function<void()> loaded;
    std::function<void(const std::string&)> failedToLoad;
    std::function<void()> opening;
    std::function<void()> closed;
    std::function<void()> leftApplication;
    std::function<void(const std::string&)> failedToShow;  // rewarded only
    std::function<void()> earnedReward;                    // rewarded only
    void clear() { *this = AdEvents{}; }
};

class Ad {
public:
    virtual ~Ad() = default;
    virtual AdKind kind() const = 0;
    virtual const std::string& unitId() const = 0;
    virtual void load(const AdRequest& request) = 0;
    virtual bool isLoaded() const = 0;
    virtual void show() = 0;
    virtual void hide() = 0;  // banners
    virtual void destroy() = 0;
    AdEvents events;
};

class AdsSdk {
public:
    virtual ~AdsSdk() = default;
    // Called once by the engine that owns the SDK.
    virtual void attach(Engine&) {}
    virtual void initialize(std::function<void()> done) = 0;
    virtual void setiOSAppPauseOnBackground(bool pause) = 0;
    virtual std::shared_ptr<Ad> createBanner(const std::string& unitId, AdPosition position) = 0;
    virtual std::shared_ptr<Ad> createInterstitial(const std::string& unitId) = 0;
    virtual std::shared_ptr<Ad> createRewarded(const std::string& unitId) = 0;
    // Once a frame on the main thread: due events are delivered here.
    virtual void tick(float delta) = 0;
};

}  // namespace playset
