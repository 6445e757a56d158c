/*
 * Runs the main menu as a small state machine around the check flag, which is true while the plain
 * menu is showing. Opening the exit dialog or the privacy panel, or starting the game, clears the
 * flag and hides or disables the buttons. The closing handlers restore them and set it again. The
 * back key is obeyed only while the flag is set, so a second dialog cannot open over the first.
 */
#include "game/shell/MainMenu.h"

#include "engine/Engine.h"
#include "engine/anim/Animator.h"
#include "engine/ui/UIElements.h"
#include "game/shell/MobAdsNetwork.h"

namespace playset {

namespace {
void show(const Ref<Node>& n, bool on) {
    if (n) n->setActive(on);
}
}  // namespace

void MainMenu::start() {
    if (Camera* cam = engine().mainCamera()) cam->aspect = 1.5f;
    // The ad service is optional here. On a first visit the banner may not exist until
    // initialisation finishes, in which case showBanner does nothing.
    if (MobAdsNetwork::instance) {
        if (!MobAdsNetwork::instance->initialized) MobAdsNetwork::instance->InitializeAds();
        MobAdsNetwork::instance->showBanner();
    }
    check = true;
    engine().log().info("Initialise");
    if (Node* title = engine().find("Text")) tweens().moveLocalAxis(title, 1, 1.04f, 1.0f).setEase(Ease::OutBounce);
}

void MainMenu::update() {
    if (!engine().input().backKeyReleased() || !check) return;
    // Covers a policy panel that is active while check is still true; the back key must not put
    // the exit dialog over it.
    if (Policy && Policy->activeSelf()) return;
    engine().log().info("upadate");
    check = false;
    if (MobAdsNetwork::instance) MobAdsNetwork::instance->ShowInterstitial();
    show(box, true);
    show(play, false);
    setRateEnabled(false);
    // The animators of play and rate stop while the dialog is up; Noo starts them again.
    setAnimatorsEnabled(false);
    show(Privacybtn, false);
}

// Rate stays visible and only stops taking presses, unlike play and the privacy button, which are
// hidden.
void MainMenu::setRateEnabled(bool on) {
    if (!rate) return;
    if (auto* b = rate->getComponent<Button>()) b->interactable = on;
}

void MainMenu::setAnimatorsEnabled(bool on) {
    // The list holds pointers to the two members, so no Ref is copied; an empty one is skipped.
    for (const Ref<Node>* n : {&play, &rate})
        if (*n)
            if (auto* a = (*n)->getComponent<Animator>()) a->setEnabled(on);
}

void MainMenu::loadscene() {
    engine().log().info("loadscene");
    show(Privacybtn, false);
    // Keeps the back key from opening the exit dialog while the next scene is on its way.
    check = false;
    setRateEnabled(false);
    if (MobAdsNetwork::instance) MobAdsNetwork::instance->HideBanner();
    engine().loadScene(1);
}

void MainMenu::rate_us() {
    engine().log().info("rate");
    engine().platform().openUrl(storeUrl);
}

void MainMenu::PrivacyPolicy() {
    show(Policy, true);
    show(CloseBtns, true);
    check = false;
    show(play, false);
    setRateEnabled(false);
    show(Privacybtn, false);
}

// Undoes PrivacyPolicy step by step. The animators are left alone because opening the panel did
// not stop them.
void MainMenu::CloseBtn() {
    show(Policy, false);
    show(CloseBtns, false);
    show(play, true);
    setRateEnabled(true);
    show(Privacybtn, true);
    check = true;
}

void MainMenu::Yess() {
    engine().log().info("yes");
    engine().platform().quit();
}

// Undoes what update did for the back key; whatever is added to one must be matched in the other.
// The interstitial shown on the way in has no counterpart.
void MainMenu::Noo() {
    show(box, false);
    engine().log().info("no");
    check = true;
    show(play, true);
    setRateEnabled(true);
    setAnimatorsEnabled(true);
    show(Privacybtn, true);
}

void MainMenu::describe(Fields<MainMenu>& f) {
    f.field("box", &MainMenu::box);
    f.field("check", &MainMenu::check);
    f.field("play", &MainMenu::play);
    f.field("rate", &MainMenu::rate);
    f.field("Yes", &MainMenu::Yes);
    f.field("No", &MainMenu::No);
    f.field("Policy", &MainMenu::Policy);
    f.field("CloseBtns", &MainMenu::CloseBtns);
    f.field("Privacybtn", &MainMenu::Privacybtn);
    f.field("RefWheel", &MainMenu::RefWheel);
    f.field("speed", &MainMenu::speed);
    f.field("stop", &MainMenu::stop);
    f.field("storeUrl", &MainMenu::storeUrl);
    f.method("loadscene", &MainMenu::loadscene);
    f.method("rate_us", &MainMenu::rate_us);
    f.method("PrivacyPolicy", &MainMenu::PrivacyPolicy);
    f.method("CloseBtn", &MainMenu::CloseBtn);
    f.method("Yess", &MainMenu::Yess);
    f.method("Noo", &MainMenu::Noo);
}

PLAYSET_COMPONENT(MainMenu)

}  // namespace playset
