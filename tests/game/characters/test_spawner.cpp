// The spawner puts one of the first eight characters, small and fixed, in its frame a second
// after the scene starts.
#include "CharacterWorld.h"

#include <set>

namespace playset::test {
namespace {

TEST_F(CharacterTest, OneOfTheFirstEightAppearsSmallAndFixedAfterOneSecond) {
    std::set<int> chosen;
    // A fresh world per seed varies the draw between passes, while the fixed seeds make a failure
    // repeatable.
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
        EngineConfig config;
        config.seed = seed;
        World w(fixture("characters_spawner.json"), config);
        Node* frame = w.node("/Frame");
        // Stops just short of the delay; the next 0.1 s brings the clock to 1.05 s, so the spawn
        // must fall between the two checks.
        w.seconds(0.95f);
        EXPECT_EQ(frame->childCount(), 0u);
        w.seconds(0.1f);
        ASSERT_EQ(frame->childCount(), 1u) << seed;
        Node* c = frame->child(0);
        // Drops the leading letter, so "C5" gives 5; std::stoi throws if no number follows it.
        const int index = std::stoi(c->name.substr(1));
        chosen.insert(index);
        EXPECT_LT(index, 8) << seed;
        EXPECT_EQ(c->localScale(), Vec3(0.2f));
        EXPECT_EQ(c->localPosition(), Vec3(0.0f));
        EXPECT_EQ(lowestOrder(c), 3);
        EXPECT_EQ(layerOf(c), "Default");
        EXPECT_FALSE(c->getComponent<CharacterManager>()->isAllowToDrag);
        // A finger on it picks nothing.
        w.touchDownAt(c->position());
        w.frames(2);
        EXPECT_EQ(ItemMover::selectedItem.get(), nullptr);
        w.touchUp();
        w.frames(2);
        // The others are untouched.
        EXPECT_EQ(w.node("/Crowd")->childCount(), 9u);
    }
    // With each index below 8, eight distinct values mean 0 to 7 all came up within the 40 seeds.
    EXPECT_EQ(chosen.size(), 8u);
}

TEST_F(CharacterTest, AShortListPlacesNobodyWhenTheDrawFallsBeyondIt) {
    int placed = 0;
    for (std::uint32_t seed = 1; seed <= 12; ++seed) {
        json j = json::parse(fixture("characters_spawner.json"));
        // Cuts the list to two entries before the world is built from the edited JSON.
        componentEntry(rootEntry(j, "Spawner"), "GenerateCharacter")["AllChar"] = {"/Crowd/C0", "/Crowd/C1"};
        EngineConfig config;
        config.seed = seed;
        World w(j.dump(), config);
        w.seconds(1.2f);
        placed += static_cast<int>(w.node("/Frame")->childCount());
    }
    // Both bounds matter: 0 would mean the short list never works, 12 that the draw never falls
    // past its end.
    EXPECT_GT(placed, 0);
    EXPECT_LT(placed, 12);
}

}  // namespace
}  // namespace playset::test
