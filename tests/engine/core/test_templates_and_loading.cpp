// Template copies and scene loading: what a copy holds, and what a broken scene file is told.
#include <gtest/gtest.h>

#include <ostream>

#include <fstream>
#include <string>
#include <vector>

#include "engine/content/SceneLoader.h"
#include "engine/ui/UIElements.h"
#include "support/World.h"

namespace playset {

// A behaviour with the kinds of fields content uses: a number, node and component references.
class CoreLinker : public Behaviour {
public:
    int count = 0;
    Ref<Node> target;
    Ref<CoreLinker> wheelProbe;
    // The tests point this at a node beside the copied subtree, to show that such a reference is
    // kept as it is while inner ones move to the copy.
    Ref<Node> outside;
    std::vector<Ref<Node>> list;
    // Left out of describe(), so it is no scene field. The copy test needs it to start from 0 in a
    // copy: had the original's 1 come along, the copy's own awake() would make it 2.
    int awakes = 0;
    void awake() override { ++awakes; }
    // The names given here are the keys a scene file uses, and they come back in load errors
    // behind the type name, as in "CoreLinker.count". Renaming one breaks the JSON and the
    // expected messages below.
    static void describe(Fields<CoreLinker>& f) {
        f.field("count", &CoreLinker::count);
        f.field("target", &CoreLinker::target);
        f.field("wheelProbe", &CoreLinker::wheelProbe);
        f.field("outside", &CoreLinker::outside);
        f.field("list", &CoreLinker::list);
    }
};
PLAYSET_COMPONENT(CoreLinker)

namespace {

using test::World;

EngineConfig fixtureContent() {
    EngineConfig c;
    c.contentDir = std::filesystem::path(PLAYSET_TEST_DIR) / "fixtures" / "core_content";
    return c;
}

// "./Basket" is looked up from the node that holds the component and "/Shelf" from the top of the
// scene. Cart therefore has one reference into its own subtree and one out of it, both as single
// fields and as list entries, which is what the copy test tells apart.
const char* kShop = R"({"name": "shop", "nodes": [
  {"name": "Shelf"},
  {"name": "Cart", "components": [{"type": "CoreLinker", "target": "./Basket", "outside": "/Shelf",
     "list": ["./Basket", "/Shelf"]}],
   "children": [{"name": "Basket", "components": [{"type": "CoreLinker", "count": 2}]}]}]})";

TEST(Templates, CopyHoldsEveryFieldAndPointsInsideReferencesIntoItself) {
    World w(kShop, fixtureContent());
    Node* cart = w.node("/Cart");
    cart->getComponent<CoreLinker>()->count = 9;  // the copy takes current values, not file ones
    Node* copy = w->instantiate(cart, Vec3(3, 1, 0), Quat(1, 0, 0, 0));
    ASSERT_NE(copy, cart);
    EXPECT_EQ(copy->name, "Cart");
    EXPECT_EQ(copy->position(), Vec3(3, 1, 0));

    auto* link = copy->getComponent<CoreLinker>();
    EXPECT_EQ(link->count, 9);
    // A reference to a node inside the copied subtree moves to the matching node of the copy. Were
    // it left alone, the copy would act on the original's Basket, which the next check rules out.
    EXPECT_EQ(link->target.get(), copy->find("Basket"));
    EXPECT_NE(link->target.get(), cart->find("Basket"));
    EXPECT_EQ(link->outside.get(), w.node("/Shelf"));  // outside the copied subtree: unchanged
    ASSERT_EQ(link->list.size(), 2u);
    // List entries follow the same rule one by one: the first lies inside the cart and moves to
    // the copy, the second lies outside and stays.
    EXPECT_EQ(link->list[0].get(), copy->find("Basket"));
    EXPECT_EQ(link->list[1].get(), w.node("/Shelf"));
    EXPECT_EQ(copy->find("Basket")->getComponent<CoreLinker>()->count, 2);
    // The copy ran its creation step as a new object does; the original did not run again.
    EXPECT_EQ(link->awakes, 1);
    EXPECT_EQ(cart->getComponent<CoreLinker>()->awakes, 1);
}

// ToyA takes the template's values as they are. ToyB's component entry changes the CoreLinker the
// copy already has instead of adding another, and only in the fields it names: count goes from 3
// to 7 and outside is filled in, while the rest stays as the template has it.
TEST(Templates, TemplateFileInstancesAreIndependentCopiesWithOverrides) {
    World w(R"({"name": "t", "nodes": [{"name": "Shelf"},
      {"name": "ToyA", "template": "core_toy", "position": [1, 0, 0]},
      {"name": "ToyB", "template": "core_toy", "components": [{"type": "CoreLinker", "count": 7, "outside": "/Shelf"}]}]})",
            fixtureContent());
    auto* a = w.node("/ToyA")->getComponent<CoreLinker>();
    auto* b = w.node("/ToyB")->getComponent<CoreLinker>();
    EXPECT_EQ(a->count, 3);
    EXPECT_EQ(b->count, 7);
    EXPECT_EQ(w.node("/ToyA")->tag, "Ground");
    EXPECT_EQ(w.node("/ToyA")->localPosition(), Vec3(1, 0, 0));
    EXPECT_EQ(a->target.get(), w.node("/ToyA/Wheel"));
    // ToyB's entry does not mention wheelProbe, so the reference comes from the template, and it
    // must lead to ToyB's own Wheel rather than to the master's or ToyA's.
    EXPECT_EQ(b->wheelProbe.get(), w.node("/ToyB/Wheel")->getComponent<CoreLinker>());
    EXPECT_FALSE(a->outside);
    EXPECT_EQ(b->outside.get(), w.node("/Shelf"));
    // A copy made while playing from the template master.
    Node* c = w->instantiate(w->templateNode("core_toy"));
    EXPECT_EQ(c->getComponent<CoreLinker>()->target.get(), c->find("Wheel"));
    // ToyA, ToyB and the copy just made add up to three; counting the master would give four.
    EXPECT_EQ(w->findAllWithTag("Ground").size(), 3u);  // the master itself is never found
}

// Values settle in layers, the later one winning. The root's count is 3 in core_toy and 5 in
// core_toy_red; the Wheel's is 1 in the base, 9 in the variant and 11 in Redder, whose own
// override is applied last.
TEST(Templates, AVariantIsItsBaseWithItsOwnChanges) {
    World w(R"({"name": "t", "nodes": [{"name": "Plain", "template": "core_toy"}, {"template": "core_toy_red"},
      {"name": "Redder", "template": "core_toy_red", "overrides": {"Wheel": {"components": [{"type": "CoreLinker", "count": 11}]}}}]})",
            fixtureContent());
    // The scene gives this node no name, so it goes by the one its template brings, RedToy.
    Node* red = w.node("/RedToy");
    EXPECT_EQ(red->tag, "Ground");  // from the base
    EXPECT_EQ(red->getComponent<CoreLinker>()->count, 5);
    EXPECT_EQ(red->getComponent<CoreLinker>()->target.get(), w.node("/RedToy/Wheel"));
    EXPECT_EQ(w.node("/RedToy/Wheel")->getComponent<CoreLinker>()->count, 9);
    EXPECT_EQ(w.node("/RedToy/Wheel")->localPosition(), Vec3(0.7f, 0, 0));
    EXPECT_EQ(w.node("/Redder/Wheel")->getComponent<CoreLinker>()->count, 11);
    // Redder's override names the Wheel alone, so its root keeps the variant's 5.
    EXPECT_EQ(w.node("/Redder")->getComponent<CoreLinker>()->count, 5);
    // The base itself is untouched by its variant.
    EXPECT_EQ(w.node("/Plain")->getComponent<CoreLinker>()->count, 3);
    EXPECT_EQ(w.node("/Plain/Wheel")->getComponent<CoreLinker>()->count, 1);
    // The variant moves its Wheel to 0.7. A variant that edited the shared base instead of a copy
    // of it would show that here, where 0.5 is expected.
    EXPECT_EQ(w.node("/Plain/Wheel")->localPosition(), Vec3(0.5f, 0, 0));
}

TEST(Templates, OverridesReachAChildByPathAndAComponentByIndex) {
    World w(R"({"name": "t", "nodes": [{"name": "Shelf"},
      {"template": "core_pair", "components": [{"type": "CoreLinker", "index": 1, "count": 20}],
       "overrides": {"Arm/Hand": {"active": false, "components": [{"type": "CoreLinker", "count": 7, "target": "/Shelf"}],
                                  "children": [{"name": "Ring", "components": [{"type": "CoreLinker", "target": "../../.."}]}]}}}]})",
            fixtureContent());
    Node* pair = w.node("/Pair");
    // getComponent returns a single component, so both CoreLinkers are gathered from the node's
    // list, in its order, to tell index 0 from index 1.
    std::vector<CoreLinker*> links;
    for (auto& c : pair->components())
        if (auto* l = dynamic_cast<CoreLinker*>(c.get())) links.push_back(l);
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0]->count, 1);
    // The index counts from 0 among the copy's components of the named type. Index 1 is thus the
    // second CoreLinker, which gets 20, while the first keeps its 1.
    EXPECT_EQ(links[1]->count, 20);
    Node* hand = pair->find("Arm/Hand");
    ASSERT_NE(hand, nullptr);
    EXPECT_FALSE(hand->activeSelf());
    EXPECT_EQ(hand->getComponent<CoreLinker>()->count, 7);
    EXPECT_EQ(hand->getComponent<CoreLinker>()->target.get(), w.node("/Shelf"));
    ASSERT_NE(hand->find("Ring"), nullptr);
    // Ring is a child added by the override, and its path is followed from its place in the
    // finished copy: one step up is Hand, two are Arm, three are Pair.
    EXPECT_EQ(hand->find("Ring")->getComponent<CoreLinker>()->target.get(), pair);
    // A plain node keeps every component it lists, two of a type too.
    World plain(R"({"name": "p", "nodes": [{"name": "Two", "components": [{"type": "CoreLinker", "count": 1}, {"type": "CoreLinker", "count": 2}]}]})");
    int found = 0;
    for (auto& c : plain.node("/Two")->components()) found += dynamic_cast<CoreLinker*>(c.get()) ? 1 : 0;
    // Picking an existing component by type is for template copies. On a plain node the second
    // entry must not be taken for a change to the first, or only one component would be left.
    EXPECT_EQ(found, 2);
}

// templateName is used twice, as the template of a node in a scene and in a direct request for the
// master. reason is a part of the expected message, not the whole of it.
struct LoopCase {
    const char* name;
    const char* templateName;
    const char* reason;
};

class TemplateLoop : public ::testing::TestWithParam<LoopCase> {};
void PrintTo(const LoopCase& c, std::ostream* os) { *os << c.name; }

TEST_P(TemplateLoop, IsAnErrorNamingTheLoopNotAStackOverflow) {
    World w(R"({"name": "old", "nodes": [{"name": "Kept"}]})", fixtureContent());
    const std::string scene = std::string(R"({"name": "s", "nodes": [{"name": "Copy", "template": ")") + GetParam().templateName + "\"}]}";
    try {
        w->loadSceneFromJson(json::parse(scene), "loop.json");
        // FAIL ends the test by returning, not by throwing, so the handler below cannot swallow
        // it. An exception of another type is not caught here either, and fails the test.
        FAIL() << "loaded";
    } catch (const LoadError& e) {
        // The full list of problems is searched, so the loop may be reported at any place in it.
        EXPECT_NE(e.everything().find(GetParam().reason), std::string::npos) << e.everything();
    }
    EXPECT_EQ(w->activeSceneName(), "old");
    // Nothing is left half-built: the same loop is found again, and sound templates still load.
    EXPECT_THROW(w->templateNode(GetParam().templateName), LoadError);
    // A failed build must not leave its template marked as still being built, or later requests
    // would see loops that are not there.
    EXPECT_NO_THROW(w->templateNode("core_toy"));
}

// The chain starts at the template that was asked for, so core_loop_a and core_loop_b report the
// same loop from either end. The first case also pins the file, position and node path put before
// the message. In the last one the template is named by a component field instead of being placed
// as a child, which has a message of its own.
INSTANTIATE_TEST_SUITE_P(
    Files, TemplateLoop,
    ::testing::Values(
        LoopCase{"ContainsItself", "core_loop_self",
                 "templates/core_loop_self.json:1:44: /Self/?: the template contains itself: core_loop_self -> core_loop_self"},
        LoopCase{"ContainsItselfThroughAnother", "core_loop_a",
                 "the template contains itself: core_loop_a -> core_loop_b -> core_loop_a"},
        LoopCase{"AVariantOfOneThatContainsIt", "core_loop_b",
                 "the template contains itself: core_loop_b -> core_loop_a -> core_loop_b"},
        LoopCase{"NamesItselfInAField", "core_ref_self",
                 "\"template:core_ref_self\" names a template that is being built from this one"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SceneLoading, OneLoadNamesEveryProblemOfTheFile) {
    World w(R"({"name": "old", "nodes": []})", fixtureContent());
    try {
        // Two nodes with two mistakes each, of different kinds: a wrong value type, a reference to
        // no node, a number out of range and an unknown component. 1e39 is a valid JSON number and
        // fits a double, but a float ends near 3.4e38, so it is the loader that has to refuse it.
        w->loadSceneFromJson(json::parse(R"({"name": "s", "nodes": [
          {"name": "A", "components": [{"type": "CoreLinker", "count": "x", "target": "/Nowhere"}]},
          {"name": "B", "position": [1e39, 0], "components": [{"type": "Wagon"}]}]})"),
                             "many.json");
        FAIL() << "loaded";
    } catch (const LoadError& e) {
        const std::string all = e.everything();
        for (const char* part : {"many.json: /A: CoreLinker.count: expected an integer", "many.json: /B: position: the number 1e+39 is too large",
                                 "many.json: /B: unknown component type \"Wagon\"", "many.json: /A: CoreLinker.target: no node at \"/Nowhere\""})
            EXPECT_NE(all.find(part), std::string::npos) << part << "\n" << all;
        // The exception itself stands for one problem and more holds the others, so four problems
        // leave three here. A higher number would mean that one mistake was reported twice or led
        // to a false one.
        EXPECT_EQ(e.more.size(), 3u) << all;
    }
    // A's CoreLinker is of a known type, but a load with any problem leaves none of its components
    // behind.
    EXPECT_TRUE(w->findObjectsOfType<CoreLinker>(true).empty());
}

// file, nodePath and field are compared whole, reason only as a part of the message. nodePath
// joins the node names from the top, as in "/Cart/Box". field is a node key such as "position", a
// component's type and field such as "CoreLinker.count", or an override's path such as
// "overrides.Tyre".
struct BrokenCase {
    const char* name;
    const char* scene;
    const char* nodePath;
    const char* field;
    const char* reason;  // a part of the message
};

// Failures and test lists show the case's name, not its bytes.
void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }

class BrokenScene : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenScene, IsRejectedWholeWithFileNodeFieldAndReason) {
    const BrokenCase& c = GetParam();
    World w(R"({"name": "old", "nodes": [{"name": "Kept"}]})", fixtureContent());
    try {
        w->loadSceneFromJson(json::parse(c.scene), "broken.json");
        FAIL() << "loaded";
    } catch (const LoadError& e) {
        EXPECT_EQ(e.file, "broken.json");
        EXPECT_EQ(e.nodePath, c.nodePath);
        EXPECT_EQ(e.field, c.field);
        EXPECT_NE(e.reason.find(c.reason), std::string::npos) << e.reason;
        // what() has to name the file by itself, for a caller that prints nothing else of the
        // error.
        const std::string what = e.what();
        EXPECT_NE(what.find("broken.json"), std::string::npos) << what;
    }
    // Nothing of it runs; the old scene is still there, whole.
    EXPECT_EQ(w->activeSceneName(), "old");
    EXPECT_NE(w->find("Kept"), nullptr);
    // Most of the broken scenes have a node called Cart. In LateFailureAfterGoodNodes it is sound
    // and comes before the bad node, so a loader that added nodes as it read them would leave it
    // behind.
    EXPECT_EQ(w->find("Cart"), nullptr);
    EXPECT_TRUE(w->findObjectsOfType<CoreLinker>(true).empty());
}

// Each scene has one mistake, so the first problem reported is the one expected. The number cases
// sit at the edges of their types: 2147483648 is one more than the largest 32-bit int, and in
// FloatFieldBeyondAFloat 3e38 still fits a float while 1e39 does not, so the error must name
// aspect and not orthographicSize. A count of 1.5 is refused, not rounded.
INSTANTIATE_TEST_SUITE_P(
    Files, BrokenScene,
    ::testing::Values(
        BrokenCase{"UnknownComponent", R"({"name": "s", "nodes": [{"name": "Cart", "components": [{"type": "Wagon"}]}]})",
                   "/Cart", "", "unknown component type \"Wagon\""},
        BrokenCase{"UnknownField", R"({"name": "s", "nodes": [{"name": "Cart", "components": [{"type": "CoreLinker", "colour": 1}]}]})",
                   "/Cart", "CoreLinker.colour", "unknown field"},
        BrokenCase{"WrongType", R"({"name": "s", "nodes": [{"name": "Cart", "children": [{"name": "Box", "components": [{"type": "CoreLinker", "count": "three"}]}]}]})",
                   "/Cart/Box", "CoreLinker.count", "expected an integer"},
        BrokenCase{"DanglingReference", R"({"name": "s", "nodes": [{"name": "Cart", "components": [{"type": "CoreLinker", "target": "/Nowhere"}]}]})",
                   "/Cart", "CoreLinker.target", "no node at \"/Nowhere\""},
        BrokenCase{"ReferenceToMissingComponent", R"({"name": "s", "nodes": [{"name": "A"}, {"name": "Cart", "components": [{"type": "CoreLinker", "wheelProbe": "/A#CoreLinker"}]}]})",
                   "/Cart", "CoreLinker.wheelProbe", "has no matching component"},
        BrokenCase{"BadSpritePath", R"({"name": "s", "nodes": [{"name": "Cart", "components": [{"type": "SpriteRenderer", "sprite": "factory/nothing.svg"}]}]})",
                   "/Cart", "SpriteRenderer.sprite", "nothing.svg"},
        BrokenCase{"SpritePathLeavingContent", R"({"name": "s", "nodes": [{"name": "Cart", "components": [{"type": "SpriteRenderer", "sprite": "../../etc/passwd"}]}]})",
                   "/Cart", "SpriteRenderer.sprite", "inside content"},
        BrokenCase{"UnknownNodeKey", R"({"name": "s", "nodes": [{"name": "Cart", "colour": "red"}]})",
                   "/Cart", "", "unknown node key \"colour\""},
        BrokenCase{"UnknownLayer", R"({"name": "s", "nodes": [{"name": "Cart", "layer": "Lava"}]})",
                   "/Cart", "layer", "unknown collision layer \"Lava\""},
        BrokenCase{"BadVector", R"({"name": "s", "nodes": [{"name": "Cart", "position": [1, "up"]}]})",
                   "/Cart", "position", ""},
        BrokenCase{"UnknownTemplate", R"({"name": "s", "nodes": [{"name": "Cart", "template": "no_such_toy"}]})",
                   "/Cart", "", "no template \"no_such_toy\""},
        BrokenCase{"TemplateNameLeavingTemplates", R"({"name": "s", "nodes": [{"name": "Cart", "template": "../scenes/x"}]})",
                   "/Cart", "", "no template"},
        BrokenCase{"NoNodes", R"({"name": "s"})", "", "", "no \"nodes\" array"},
        BrokenCase{"PositionBeyondAFloat", R"({"name": "s", "nodes": [{"name": "Cart", "position": [1e39, 0, 0]}]})",
                   "/Cart", "position", "the number 1e+39 is too large"},
        BrokenCase{"ScaleBeyondAFloat", R"({"name": "s", "nodes": [{"name": "Cart", "scale": -1e300}]})",
                   "/Cart", "scale", "too large"},
        BrokenCase{"FloatFieldBeyondAFloat", R"({"name": "s", "nodes": [{"name": "Cart", "components": [{"type": "Camera", "orthographicSize": 3e38, "aspect": 1e39}]}]})",
                   "/Cart", "Camera.aspect", "too large"},
        BrokenCase{"SortingOrderBeyondAnInt", R"({"name": "s", "nodes": [{"name": "Cart", "components": [{"type": "SpriteRenderer", "sortingOrder": 2147483648}]}]})",
                   "/Cart", "SpriteRenderer.sortingOrder", "expected an integer from -2147483648 to 2147483647, got 2147483648"},
        BrokenCase{"OverrideOfAMissingChild", R"({"name": "s", "nodes": [{"name": "Cart", "template": "core_toy", "overrides": {"Tyre": {"active": false}}}]})",
                   "/Cart", "overrides.Tyre", "the copy has no child \"Tyre\""},
        BrokenCase{"OverrideLeavingTheCopy", R"({"name": "s", "nodes": [{"name": "Cart", "template": "core_toy", "overrides": {"../Shelf": {"active": false}}}]})",
                   "/Cart", "overrides.../Shelf", "by its path below the copy"},
        BrokenCase{"OverrideRenamingAChild", R"({"name": "s", "nodes": [{"name": "Cart", "template": "core_toy", "overrides": {"Wheel": {"name": "Tyre"}}}]})",
                   "/Cart/Wheel", "", "an override cannot change \"name\""},
        BrokenCase{"OverridesWithoutATemplate", R"({"name": "s", "nodes": [{"name": "Cart", "overrides": {"Wheel": {}}}]})",
                   "/Cart", "", "this node has no \"template\""},
        BrokenCase{"ComponentIndexBeyondTheCopy", R"({"name": "s", "nodes": [{"name": "Cart", "template": "core_toy", "components": [{"type": "CoreLinker", "index": 1}]}]})",
                   "/Cart", "CoreLinker.index", "the copy has 1 CoreLinker component, so there is no index 1"},
        BrokenCase{"ComponentIndexOnAPlainNode", R"({"name": "s", "nodes": [{"name": "Cart", "components": [{"type": "CoreLinker", "index": 0}]}]})",
                   "/Cart", "CoreLinker.index", "this node is not one"},
        BrokenCase{"LateFailureAfterGoodNodes", R"({"name": "s", "nodes": [{"name": "Cart", "components": [{"type": "CoreLinker"}]},
                   {"name": "Late", "components": [{"type": "CoreLinker", "count": 1.5}]}]})",
                   "/Late", "CoreLinker.count", "expected an integer"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SceneLoading, AFieldCannotHideBehindTheComponentTypeKey) {
    // Every registered field must be reachable from a scene file, where "type" names the component,
    // "index" picks one of a copy's and "enabled" switches it.
    for (const auto& name : ComponentTypes::instance().names())
        for (const auto& f : ComponentTypes::instance().byName(name)->fields)
            for (const char* reserved : {"type", "index", "enabled"}) EXPECT_NE(f.name, reserved) << name;
    World w(R"({"name": "ui", "nodes": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Frame", "components": [{"type": "RectTransform"}, {"type": "Image", "imageType": "Sliced"}]}]}]})");
    // The C++ member is called type, but its scene key is "imageType", since "type" already names
    // the component. Sliced arriving in the member shows that the two keys do not get in each
    // other's way.
    EXPECT_EQ(w.node("/Canvas/Frame")->getComponent<Image>()->type, ImageType::Sliced);
}

TEST(SceneLoading, MalformedJsonFileIsReportedWithItsName) {
    World w(R"({"name": "old", "nodes": []})");
    // A real file is needed here: the other tests parse the text themselves and pass a name along,
    // while loadSceneFile does the reading and parsing and must add the file name to a parse
    // error. The stream that writes the text is a temporary, so it is closed before the load.
    const auto file = std::filesystem::temp_directory_path() / "playset_core_malformed.json";
    { std::ofstream(file) << "{\"name\": \"s\", \"nodes\": [ {\"name\": "; }
    try {
        w->loadSceneFile(file);
        FAIL() << "loaded";
    } catch (const LoadError& e) {
        EXPECT_NE(std::string(e.what()).find("playset_core_malformed.json"), std::string::npos) << e.what();
    }
    std::filesystem::remove(file);
    // Parsing fails before there is anything to build, and the running scene must be left alone
    // then too.
    EXPECT_EQ(w->activeSceneName(), "old");
}

}  // namespace
}  // namespace playset
