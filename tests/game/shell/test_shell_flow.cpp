// The menu, the loading screen and their ad moments, as a player meets them.
#include <gtest/gtest.h>

#include <functional>

#include "game/shell/MainMenu.h"
#include "game/shell/MobAdsNetwork.h"
#include "game/shell/ShellWorld.h"
#include "game/shell/GameManager.h"
#include "game/shell/loadingSCene.h"
#include "engine/render/Renderer.h"

namespace playset::test {
namespace {

// Drives whole scenes through a ShellWorld with presses, the back key and simulated time, then
// reads the result from the active scene, node states, the ad network and the engine log.
// Interstitials are counted from log lines over the whole run, so a test takes the count before an
// action and compares it afterwards. The menu table lists ways to bring the menu into a state, and
// one parameterised test sends the same back key to each. The loading tests follow a counter that
// carries over from one load to the next.
int interstitialsShown(ShellWorld& s) {
    int n = 0;
    for (const auto& line : s.e().log().lines())
        if (line.find("HandleInterstitialOpened") != std::string::npos) ++n;
    return n;
}

void backKey(ShellWorld& s) {
    s.e().inputDevice().backKey();
    s.w->frames(2);
}

// `enter` runs on an idle menu and brings it to the named state. `dialogOpens` says whether one
// more back key newly opens the dialog, so it is false for DialogAlreadyOpen although the dialog
// is on screen there.
struct MenuState {
    const char* name;
    std::function<void(ShellWorld&)> enter;
    bool dialogOpens;
};
std::ostream& operator<<(std::ostream& o, const MenuState& m) { return o << m.name; }

const MenuState kMenuStates[] = {
    {"Idle", [](ShellWorld&) {}, true},
    {"PolicyOpen", [](ShellWorld& s) { s.press("/Canvas/Privacy"); }, false},
    {"PolicyClosedAgain",
     [](ShellWorld& s) {
         s.press("/Canvas/Privacy");
         s.press("/Canvas/Policy/Close");
     },
     true},
    {"DialogAlreadyOpen", [](ShellWorld& s) { backKey(s); }, false},
    {"DialogAnsweredNo",
     [](ShellWorld& s) {
         backKey(s);
         s.ads->closeFullScreen();  // the child closes the ad first; the next one loads
         s.w->seconds(1.0f);
         s.press("/Canvas/ExitDialog/No");
     },
     true},
    {"PlayPressed", [](ShellWorld& s) { s.press("/Canvas/Play"); }, false},
};

class MenuBackKey : public ::testing::TestWithParam<MenuState> {};

TEST_P(MenuBackKey, OpensTheExitDialogOnlyFromTheIdleMenu) {
    ShellWorld s(std::string("menu_") + GetParam().name);
    s.open(0);
    s.w->seconds(1.5f);  // the service initialises and loads
    GetParam().enter(s);
    // Taken after `enter`, because reaching a state can itself show an ad: DialogAlreadyOpen
    // arrives with its first interstitial counted, and the key under test must not add another.
    const int before = interstitialsShown(s);
    // PlayPressed may have left the menu by now, so the path is tested for null before it is used.
    const bool wasOpen = s.e().nodeAtPath("/Canvas/ExitDialog") && s.e().nodeAtPath("/Canvas/ExitDialog")->activeSelf();
    backKey(s);
    s.w->frames(2);
    // With the menu gone there is no dialog node to look up. The case then passes only if its row
    // expects no dialog.
    if (s.scene() != "MainMenu") {
        EXPECT_FALSE(GetParam().dialogOpens);
        return;
    }
    Node* dialog = s.w->node("/Canvas/ExitDialog");
    if (GetParam().dialogOpens) {
        EXPECT_TRUE(dialog->activeSelf());
        EXPECT_FALSE(s.w->node("/Canvas/Play")->activeSelf());
        EXPECT_FALSE(s.w->node("/Canvas/Privacy")->activeSelf());
        EXPECT_FALSE(s.w->node("/Canvas/Rate")->getComponent<Button>()->interactable);
        EXPECT_EQ(interstitialsShown(s), before + 1) << "the dialog comes with an interstitial";
        s.ads->closeFullScreen();
        s.w->frames(2);
        s.press("/Canvas/ExitDialog/Yes");
        EXPECT_TRUE(s.w->platform().quitRequested);
    } else {
        // Comparing with the earlier state covers both kinds of row: an open dialog must stay open
        // on a second back key, and a closed one must stay closed.
        EXPECT_EQ(dialog->activeSelf(), wasOpen);
        EXPECT_EQ(interstitialsShown(s), before);
    }
}

// The row's name becomes the test's suffix, so names must be unique and hold only letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(States, MenuBackKey, ::testing::ValuesIn(kMenuStates),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Menu, TheTitleBouncesInAndPlayHidesTheBannerAndOpensTheSelection) {
    ShellWorld s("menu_title");
    s.open(0);
    Node* title = s.w->node("/TitleHolder/Text");
    EXPECT_GT(title->localPosition().y, 4.0f);
    s.w->seconds(1.2f);
    EXPECT_NEAR(title->localPosition().y, 1.04f, 1e-4f);
    EXPECT_TRUE(s.ads->bannerShowing()) << "the menu shows the banner once loaded";
    EXPECT_EQ(interstitialsShown(s), 0) << "no interstitial when the game starts";
    s.press("/Canvas/Play");
    s.w->frames(2);
    EXPECT_EQ(s.scene(), "1.SelectionScene");
    EXPECT_FALSE(s.ads->bannerShowing());
}

TEST(LoadingScreen, AnInterstitialComesAtTheEndOfTheSecondAndFourthOnly) {
    ShellWorld s("loading_ads");
    s.open(0);
    s.w->seconds(1.5f);
    s.press("/Canvas/Play");
    s.w->frames(2);
    std::vector<int> shownAt;
    for (int round = 1; round <= 4; ++round) {
        // A fresh count for each round turns the running total into a yes or no for this load.
        const int before = interstitialsShown(s);
        // Selection -> sandbox on odd rounds, sandbox -> selection on even ones.
        s.press(round % 2 ? "/Canvas/Card3" : "/Canvas/ToScenes");
        s.w->seconds(1.6f);
        ASSERT_EQ(s.e().activeSceneIndex(), 7);
        EXPECT_TRUE(s.ads->bannerShowing()) << "the loading screen shows the banner";
        // The two waits split one load: at 1.6 s scene 7 is still active with its banner, and at
        // 6.0 s the bar has filled and the target is open.
        s.w->seconds(4.4f);
        EXPECT_EQ(s.scene(), round % 2 ? "Sandbox" : "1.SelectionScene");
        EXPECT_FALSE(s.ads->bannerShowing()) << "a full bar hides the banner";
        if (interstitialsShown(s) > before) shownAt.push_back(round);
        if (s.ads->fullScreenShowing()) s.ads->closeFullScreen();
        s.w->seconds(1.0f);  // the next one loads
    }
    EXPECT_EQ(shownAt, (std::vector<int>{2, 4}));
    // The counter belongs to the class and not to one loading screen, which is how it reaches 4
    // over four separate loads.
    EXPECT_EQ(loadingSCene::aDnumber.value(), 4);
}

TEST(LoadingScreen, ABarAlreadyFullOpensTheTargetOnTheFirstFrame) {
    ShellWorld s("loading_full");
    // The loading screen takes its target from here, so it is set before scene 7 opens. Entry 3 is
    // the sandbox.
    GameManager::Instance().sceneNumber = 3;
    s.open(7);
    s.w->node("/Bar/Fill")->getComponent<SpriteRenderer>()->size.x = 8.35f;
    s.w->frames(2);
    EXPECT_EQ(s.scene(), "Sandbox");
}

}  // namespace
}  // namespace playset::test
