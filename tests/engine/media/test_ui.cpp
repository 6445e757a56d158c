// The on-screen UI: where buttons sit on screen, the two answers of the UI guard, and which
// press-and-release sequences click a button.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/UIElements.h"
#include "support/World.h"

namespace playset {

// Receives the buttons' authored click calls.
class UiProbe : public Behaviour {
public:
    std::vector<std::string> presses;
    std::vector<int> scenes;
    void Pressed(const std::string& what) { presses.push_back(what); }
    void SelectAscene(int temp) { scenes.push_back(temp); }
    // Authored onClick entries find a method by the string given here, so renaming one means
    // changing the scenes that name it.
    static void describe(Fields<UiProbe>& f) {
        f.method("Pressed", &UiProbe::Pressed);
        f.method("SelectAscene", &UiProbe::SelectAscene);
    }
};
// Lets a scene create the probe by its type name, as the copied button test does.
PLAYSET_COMPONENT(UiProbe)

namespace {

using test::World;

// At the default 1200 x 800 screen a canvas unit is a pixel and the canvas centre is (600, 400).
const Vec2 kPlay{600, 400}, kScene3{200, 400}, kRate{1000, 400}, kEmpty{600, 150}, kTitle{600, 760};

struct UiWorld : World {
    // One frame runs before any test code, so tests begin with a scene that has already been
    // updated once.
    UiWorld() : World(test::fixture("media_ui.json")) { frames(1); }
    UiProbe& probe() { return *node("/Menu")->getComponent<UiProbe>(); }
    Button& button(const std::string& name) { return *node("/Canvas/" + name)->getComponent<Button>(); }
    UI& ui() { return engine().ui(); }
    // Moves the pointer without pressing, then runs a frame so the UI sees the new position before
    // the guard is asked.
    void pointerAt(Vec2 p) { engine().inputDevice().mouseMove(p); frames(1); }
};

TEST(UiLayout, RectanglesFollowAnchorsAndScaleWithTheScreen) {
    UiWorld w;
    // The values are a corner's x and y, then width and height: 500 + 200 / 2 and 350 + 100 / 2
    // give the centre (600, 400), which is kPlay.
    EXPECT_EQ(screenRectOf(w.node("/Canvas/Play")), Vec4(500, 350, 200, 100));
    EXPECT_EQ(screenRectOf(w.node("/Canvas/Play/Label")), Vec4(500, 350, 200, 100));
    EXPECT_EQ(screenRectOf(w.node("/Canvas/Title")), Vec4(300, 700, 600, 100));
    // Twice the reference size each way: everything doubles, the layout keeps its proportions.
    w->screen() = ScreenSize{2400, 1600};
    EXPECT_EQ(screenRectOf(w.node("/Canvas/Play")), Vec4(1000, 700, 400, 200));
    EXPECT_FLOAT_EQ(w.node("/Canvas/Play/Label")->getComponent<Text>()->screenFontSize(), 64.0f);
    // Scaling a node (a button's punch tween) scales its rectangle around the pivot.
    w->screen() = ScreenSize{1200, 800};
    w.node("/Canvas/Play")->setLocalScale(Vec3(0.5f));
    // The size halves to 100 x 50 while the centre stays at (600, 400), so the corner moves in to
    // (550, 375).
    EXPECT_EQ(screenRectOf(w.node("/Canvas/Play")), Vec4(550, 375, 100, 50));
}

TEST(UiGuard, PointerOverAnElementThatTakesInput) {
    UiWorld w;
    struct Case { Vec2 at; bool over; const char* what; };
    // The corner case is (695, 445), 5 pixels inside the button's far corner at (700, 450).
    const Case cases[] = {{kPlay, true, "a button"},
                          {kPlay + Vec2(95, 45), true, "a button's corner"},
                          {kRate, true, "a button that is not interactable still covers the scene"},
                          {kEmpty, false, "empty screen"},
                          {kTitle, false, "a text that takes no pointer input"}};
    // One world serves all the cases, as hovering leaves no press or selection behind for the
    // next.
    for (const Case& c : cases) {
        w.pointerAt(c.at);
        EXPECT_EQ(w.ui().isPointerOverUI(), c.over) << c.what;
    }
    w.node("/Canvas/Play")->setActive(false);
    // The pointer is already at a known place, but the call also runs the frame in which the UI
    // can notice the hidden button.
    w.pointerAt(kPlay);
    EXPECT_FALSE(w.ui().isPointerOverUI()) << "a hidden button";
}

TEST(UiGuard, PressedButtonStaysSelectedUntilAPressElsewhere) {
    UiWorld w;
    EXPECT_FALSE(w.ui().hasSelection());
    w.touchDown(kPlay);
    w.frames(1);
    EXPECT_TRUE(w.ui().hasSelection());
    w.touchUp();
    w.frames(3);
    EXPECT_TRUE(w.ui().hasSelection()) << "still selected after the release";
    // Compares addresses: the selection has to be this very button, not just any.
    EXPECT_EQ(w.ui().selected(), &w.button("Play"));
    // The press elsewhere clears the selection in the very frame it begins, before behaviours
    // ask the guard about it.
    w.touchDown(kEmpty);
    w.frames(1);
    EXPECT_FALSE(w.ui().hasSelection());
    w.touchUp();
    w.frames(1);
    // A press on a button that is not interactable selects nothing either.
    w.touchDown(kPlay);
    w.frames(1);
    w.touchUp();
    w.frames(1);
    // The tap on Play before this leaves it selected, so the press on Rate has to clear a
    // selection and not merely fail to make one.
    w.touchDown(kRate);
    w.frames(1);
    EXPECT_FALSE(w.ui().hasSelection());
}

TEST(UiButtons, ClickOnlyOnReleaseOverTheButtonThatGotThePress) {
    struct Case {
        const char* what;
        Vec2 down, release;
        std::vector<std::string> presses;
    };
    const Case cases[] = {
        {"press and release on the button", kPlay, kPlay, {"play"}},
        {"finger slides off before the release", kPlay, kEmpty, {}},
        {"finger slides onto another button", kScene3, kPlay, {}},
        {"press begins outside, ends on the button", kEmpty, kPlay, {}},
        {"slides off and back on", kPlay, kPlay + Vec2(90, 40), {"play"}},
    };
    for (const Case& c : cases) {
        // A fresh world for each case, because the probe keeps adding to its lists and would carry
        // clicks over.
        UiWorld w;
        w.touchDown(c.down);
        w.frames(1);
        EXPECT_TRUE(w.probe().presses.empty()) << c.what << ": no click on the press itself";
        // Every case passes through empty screen for a frame, even the plain press and release.
        // The result therefore rests on where the press began and where the finger is at the
        // release, not on the path between.
        w.touchMove(kEmpty);
        w.frames(1);
        w.touchMove(c.release);
        w.frames(1);
        w.touchUp();
        w.frames(1);
        EXPECT_EQ(w.probe().presses, c.presses) << c.what;
        // Catches a click on Scene3, which reports to scenes and not to presses, when the finger
        // went down there and came up on Play.
        EXPECT_TRUE(w.probe().scenes.empty()) << c.what;
    }
}

TEST(UiButtons, AuthoredCallPassesItsArgumentAndCodeListenersFollow) {
    UiWorld w;
    std::vector<std::string> order;
    // The listener notes how many authored calls have been recorded when it runs: 1 means the
    // authored call came first, 0 would mean the listener did.
    w.button("Scene3").addListener([&] { order.push_back("listener sees " + std::to_string(w.probe().scenes.size())); });
    w.touchDown(kScene3);
    w.frames(1);
    w.touchUp();
    w.frames(1);
    EXPECT_EQ(w.probe().scenes, std::vector<int>{3});
    EXPECT_EQ(order, std::vector<std::string>{"listener sees 1"});
}

TEST(UiButtons, NotInteractableIgnoresPressesAndScriptedClicks) {
    UiWorld w;
    w.touchDown(kRate);
    w.frames(1);
    w.touchUp();
    w.frames(1);
    // A click from code obeys interactable too, so it cannot be used to get past a disabled
    // button.
    w.ui().click(w.button("Rate"));
    EXPECT_TRUE(w.probe().presses.empty());

    // Turned off while held down: the release does not click.
    w.touchDown(kPlay);
    // This frame registers the press while the button is still on, so only its state at the
    // release can prevent the click.
    w.frames(1);
    w.button("Play").interactable = false;
    w.touchUp();
    w.frames(1);
    EXPECT_TRUE(w.probe().presses.empty());

    // Back on, a scripted click behaves like a tap.
    w.button("Play").interactable = true;
    // The call is made within click itself, so the result is checked without running a frame.
    w.ui().click(w.button("Play"));
    EXPECT_EQ(w.probe().presses, std::vector<std::string>{"play"});
    EXPECT_TRUE(w.ui().hasSelection());
}

TEST(UiButtons, CopiedButtonCallsTheCopyOfItsTarget) {
    // The target ".." is relative to Ok and means its parent Panel, so each copy of the panel can
    // resolve it to its own probe.
    World w(R"({"name": "copy", "nodes": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Panel", "components": [{"type": "UiProbe"}], "children": [
        {"name": "Ok", "components": [{"type": "RectTransform", "sizeDelta": [100, 100]}, {"type": "Button",
          "onClick": [{"target": "..", "method": "Pressed", "arg": "ok"}]}]}]}]}]})");
    Node* original = w.node("/Canvas/Panel");
    Node* copy = w->instantiate(original, w.node("/Canvas"));
    w.frames(1);
    // Clicking through the UI object names the copy's button directly, wherever the two lie on
    // screen.
    w.engine().ui().click(*copy->find("Ok")->getComponent<Button>());
    EXPECT_EQ(copy->getComponent<UiProbe>()->presses, std::vector<std::string>{"ok"});
    EXPECT_TRUE(original->getComponent<UiProbe>()->presses.empty());
}

TEST(UiButtons, SceneNamingAMissingMemberFailsToLoad) {
    std::string scene = test::fixture("media_ui.json");
    const std::string good = "\"method\": \"SelectAscene\"";
    // Only one letter changes case, so this also shows that method names are matched exactly. The
    // fixture has to contain the good name, or replace throws for a position out of range.
    scene.replace(scene.find(good), good.size(), "\"method\": \"SelectAScene\"");
    try {
        World w(scene);
        // Reached only when loading did not throw; the error has to come while the world is built,
        // not at the first click.
        FAIL() << "the scene loaded";
    } catch (const LoadError& e) {
        // The error has to lead an author to the mistake: the node, the field and the name that
        // was not found.
        EXPECT_EQ(e.nodePath, "/Canvas/Scene3");
        EXPECT_NE(e.field.find("onClick"), std::string::npos) << e.field;
        EXPECT_NE(e.reason.find("SelectAScene"), std::string::npos) << e.reason;
    }
}

}  // namespace
}  // namespace playset
