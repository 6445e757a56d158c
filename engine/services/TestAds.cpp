/*
 * Simulates an ad network: the results of ad calls are queued with post and handed to the game by
 * a later tick, so its handlers run from the frame loop rather than inside load or show. The SDK
 * keeps the clock, the queue and the overlay nodes, while an ad keeps its own flags and handlers.
 * Ads and SDK refer to each other weakly, so a waiting ad event does nothing once its ad is gone.
 * The SDK must be owned by a shared_ptr, because its ads get their link from weak_from_this, and
 * it draws nothing before attach.
 */
#include "engine/services/TestAds.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/ui/UIElements.h"

namespace playset {

// Ends up on screen only through the SDK's showBanner and showFullScreen. The flags here decide
// whether a call may go that far.
class TestAdsSdk::TestAd : public Ad, public std::enable_shared_from_this<TestAd> {
public:
    TestAd(std::weak_ptr<TestAdsSdk> sdk, AdKind kind, std::string unit) : sdk_(std::move(sdk)), kind_(kind), unit_(std::move(unit)) {}
    AdKind kind() const override { return kind_; }
    const std::string& unitId() const override { return unit_; }

    void load(const AdRequest& request) override {
        auto sdk = sdk_.lock();
        if (!sdk || destroyed_) return;
        sdk->requests.push_back({kind_, unit_, request});
        loaded_ = false;
        // The outcome is fixed now, not when the event fires, so changing a switch during the
        // delay leaves this load as it was. The ads-off message wins when both switches apply.
        const bool off = !sdk->adsEnabled;
        const bool fail = off || sdk->failLoads;
        const std::string why = off ? kAdsOffMessage : sdk->failLoadMessage;
        // Queued events hold the ad weakly, so a pending load does not keep an ad alive after the
        // game drops it.
        std::weak_ptr<TestAd> self = weak_from_this();
        sdk->post(sdk->loadDelay, [self, fail, why] {
            auto ad = self.lock();
            if (!ad || ad->destroyed_) return;
            if (fail) {
                // The handler is copied before the call, so it may replace or clear the ad's
                // events, or destroy the ad, while it runs.
                if (auto h = ad->events.failedToLoad) h(why);
                return;
            }
            ad->loaded_ = true;
            // A banner appears once loaded, unless the game hid it meanwhile, as the SDK's do.
            if (ad->kind_ == AdKind::Banner && ad->shown_)
                if (auto s = ad->sdk_.lock(); s && s->bannerAd_.lock() == ad) s->showBanner(true);
            if (auto h = ad->events.loaded) h();
        });
    }
    bool isLoaded() const override { return loaded_ && !destroyed_; }

    void show() override {
        auto sdk = sdk_.lock();
        if (!sdk || destroyed_) return;
        if (kind_ == AdKind::Banner) {
            // Before loading finishes this only records the wish, and the load callback puts the
            // banner up later.
            shown_ = true;
            if (loaded_) sdk->showBanner(true);
            return;
        }
        if (!loaded_) return;
        // A simulated failure leaves loaded_ set, so the same ad can be shown again without
        // another load.
        if (sdk->failShows) {
            std::weak_ptr<TestAd> self = weak_from_this();
            sdk->post(0.0f, [self] {
                auto ad = self.lock();
                if (ad)
                    if (auto h = ad->events.failedToShow) h("Ad failed to show (test)");
            });
            return;
        }
        loaded_ = false;  // an interstitial or rewarded ad is shown once
        sdk->showFullScreen(shared_from_this());
    }
    void hide() override {
        shown_ = false;
        // Only the banner created last may take the strip down, so hiding or destroying an older
        // one leaves its successor visible.
        if (auto sdk = sdk_.lock(); sdk && kind_ == AdKind::Banner && sdk->bannerAd_.lock().get() == this) sdk->showBanner(false);
    }
    void destroy() override {
        hide();
        destroyed_ = true;
        loaded_ = false;
        // Queued opening, closed and failed-to-show events look up their handler when they fire
        // and do not test destroyed_, so clearing the handlers is what silences them.
        events.clear();
    }

    bool shown_ = true;  // a banner shows once loaded until hidden, as the SDK's do

private:
    friend class TestAdsSdk;
    std::weak_ptr<TestAdsSdk> sdk_;
    AdKind kind_;
    std::string unit_;
    bool loaded_ = false;
    bool destroyed_ = false;
};

void TestAdsSdk::attach(Engine& engine) { engine_ = &engine; }

void TestAdsSdk::post(float delay, std::function<void()> event) {
    // A negative delay counts as zero. With now_ at 1.0 and a delay of 0.5 the event is due at
    // 1.5.
    pending_.push_back({now_ + std::max(0.0f, delay), std::move(event)});
}

void TestAdsSdk::tick(float delta) {
    now_ += delta;
    // Due events in the order they were posted; events posted meanwhile wait for their own time.
    std::deque<Pending> due;
    // Due events leave pending_ before any of them runs, because a handler may call post and
    // change the queue. An event posted with zero delay from a handler therefore runs on the next
    // tick.
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (it->due <= now_ + 1e-6f) {
            due.push_back(std::move(*it));
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& p : due) p.event();

    // Time counts only while the overlay is up and its ad is alive. With rewardAfter at 2.0 and
    // ticks of 0.5, an ad shown between ticks grants its reward on the fourth one, and closing
    // earlier grants none.
    if (auto ad = shownAd_.lock(); ad && fullScreen_) {
        shownFor_ += delta;
        if (ad->kind() == AdKind::Rewarded && !rewardGiven_ && shownFor_ >= rewardAfter) {
            // Set before the handler runs, so the reward is given once per showing.
            rewardGiven_ = true;
            if (auto h = ad->events.earnedReward) h();
        }
    }
}

void TestAdsSdk::initialize(std::function<void()> done) {
    ++initializeCalls;
    post(initDelay, std::move(done));
}

std::shared_ptr<Ad> TestAdsSdk::createBanner(const std::string& unitId, AdPosition) {
    auto ad = std::make_shared<TestAd>(weak_from_this(), AdKind::Banner, unitId);
    // The newest banner becomes the one that load and hide compare themselves with. The reference
    // is weak, so the game's pointer alone keeps the ad alive.
    bannerAd_ = ad;
    return ad;
}

std::shared_ptr<Ad> TestAdsSdk::createInterstitial(const std::string& unitId) {
    return std::make_shared<TestAd>(weak_from_this(), AdKind::Interstitial, unitId);
}

std::shared_ptr<Ad> TestAdsSdk::createRewarded(const std::string& unitId) {
    return std::make_shared<TestAd>(weak_from_this(), AdKind::Rewarded, unitId);
}

// ------------------------------------------------------------------------------------------------
// What the test ads look like

Node* TestAdsSdk::makeOverlay(const std::string& name, int order) {
    Node* root = engine_->createNode(name);
    auto* canvas = root->addComponent<Canvas>();
    // The full-screen ad uses 1000 and the banner 900, which keeps the two in a fixed order when
    // both are up.
    canvas->sortingOrder = order;
    engine_->dontDestroyOnLoad(root);
    return root;
}

namespace {
Node* box(Engine& e, Node* parent, const std::string& name, Vec2 anchorMin, Vec2 anchorMax, Vec2 pos, Vec2 size,
          Color color) {
    Node* n = e.createNode(name, parent);
    auto* rt = n->addComponent<RectTransform>();
    rt->anchorMin = anchorMin;
    rt->anchorMax = anchorMax;
    rt->sizeDelta = size;
    n->setLocalPosition(Vec3(pos, 0.0f));
    auto* img = n->addComponent<Image>();
    img->color = color;
    return n;
}
Text* label(Engine& e, Node* parent, const std::string& text, int size, Color color) {
    Node* n = e.createNode("Label", parent);
    auto* rt = n->addComponent<RectTransform>();
    rt->anchorMin = Vec2(0.0f);
    rt->anchorMax = Vec2(1.0f);
    rt->sizeDelta = Vec2(0.0f);
    auto* t = n->addComponent<Text>();
    t->text = text;
    t->fontSize = size;
    t->color = color;
    // The text sits on top of its box, so it stays out of raycasts and leaves a click on the close
    // cross to the button beneath.
    t->raycastTarget = false;
    return t;
}
}  // namespace

void TestAdsSdk::showBanner(bool visible) {
    if (!engine_) return;
    if (!visible) {
        if (banner_) banner_->setActive(false);
        return;
    }
    // The strip is built on first use and afterwards only switched on and off.
    if (!banner_) {
        Node* root = makeOverlay("TestAdBanner", 900);
        Node* strip = box(*engine_, root, "Strip", Vec2(0.0f, 1.0f), Vec2(1.0f, 1.0f), Vec2(0.0f, -32.0f),
                          Vec2(0.0f, 64.0f), Color(1.0f, 0.93f, 0.55f, 1.0f));
        label(*engine_, strip, "Test Ad  -  banner", 26, Color(0.35f, 0.25f, 0.1f, 1.0f));
        banner_ = root;
    }
    banner_->setActive(true);
}

void TestAdsSdk::showFullScreen(const std::shared_ptr<TestAd>& ad) {
    if (!engine_) return;
    if (fullScreen_) engine_->destroy(fullScreen_.get());
    Node* root = makeOverlay("TestAdFullScreen", 1000);
    Node* shade = box(*engine_, root, "Shade", Vec2(0.0f), Vec2(1.0f), Vec2(0.0f), Vec2(0.0f), Color(0.15f, 0.2f, 0.35f, 0.96f));
    Node* card = box(*engine_, shade, "Card", Vec2(0.5f), Vec2(0.5f), Vec2(0.0f), Vec2(700.0f, 420.0f),
                     Color(1.0f, 0.97f, 0.88f, 1.0f));
    label(*engine_, card,
          ad->kind() == AdKind::Rewarded ? "Test Ad  -  rewarded" : "Test Ad  -  interstitial", 40,
          Color(0.3f, 0.2f, 0.1f, 1.0f));
    Node* close = box(*engine_, shade, "Close", Vec2(1.0f, 1.0f), Vec2(1.0f, 1.0f), Vec2(-60.0f, -60.0f),
                      Vec2(90.0f, 90.0f), Color(0.95f, 0.35f, 0.3f, 1.0f));
    label(*engine_, close, "X", 48, Color(1.0f));
    auto* button = close->addComponent<Button>();
    std::weak_ptr<TestAdsSdk> self = weak_from_this();
    button->addListener([self] {
        if (auto sdk = self.lock()) sdk->closeFullScreen();
    });
    fullScreen_ = root;
    shownAd_ = ad;
    shownFor_ = 0.0f;
    rewardGiven_ = false;
    // The opening event is posted after the state is reset, and closed is posted no earlier than
    // that. As tick keeps posting order, the game hears opening first even if the ad is closed at
    // once.
    std::weak_ptr<TestAd> weak = ad;
    post(0.0f, [weak] {
        if (auto a = weak.lock())
            if (auto h = a->events.opening) h();
    });
}

void TestAdsSdk::closeFullScreen() {
    if (fullScreen_ && engine_) engine_->destroy(fullScreen_.get());
    fullScreen_ = nullptr;
    auto ad = shownAd_.lock();
    // Forgetting the ad makes a second close harmless: it finds no ad and posts no second closed
    // event.
    shownAd_.reset();
    if (!ad) return;
    std::weak_ptr<TestAd> weak = ad;
    post(0.0f, [weak] {
        if (auto a = weak.lock())
            if (auto h = a->events.closed) h();
    });
}

bool TestAdsSdk::fullScreenShowing() const { return static_cast<bool>(fullScreen_); }
bool TestAdsSdk::bannerShowing() const { return banner_ && banner_->activeSelf(); }

}  // namespace playset
