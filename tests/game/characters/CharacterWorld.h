#pragma once
// The characters' fixture room and a few player moves on it.
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/UIElements.h"
#include "game/characters/CharacterBarController.h"
#include "game/characters/CharacterManager.h"
#include "game/input/CameraController.h"
#include "game/input/ItemMover.h"
#include "game/interaction/PlacingObjectData.h"
#include "support/World.h"

namespace playset::test {

inline std::string roomWith(const std::function<void(json&)>& edit = {}) {
    json j = json::parse(fixture("characters_room.json"));
    if (edit) edit(j);
    return j.dump();
}

// The node entry of a root node of the fixture, to edit before loading.
inline json& rootEntry(json& scene, const std::string& name) {
    for (auto& n : scene["nodes"])
        if (n["name"] == name) return n;
    throw std::runtime_error("no root " + name);
}

inline json& componentEntry(json& nodeEntry, const std::string& type) {
    for (auto& c : nodeEntry["components"])
        if (c["type"] == type) return c;
    throw std::runtime_error("no component " + type);
}

class CharacterTest : public ::testing::Test {
protected:
    // The bar closes as the scene starts; a second later the room is still.
    static void settle(World& w) { w.seconds(1.0f); }
    // Picks what lies at `from` with a finger and lets go at `to`, then lets it settle.
    static void carry(World& w, Vec3 from, Vec3 to, float settleSeconds = 1.0f) {
        w.drag(from, to, 6);
        w.seconds(settleSeconds);
    }
    static void tapButton(World& w, const std::string& path) {
        const Vec4 r = screenRectOf(w.node(path));
        w.touchDown(Vec2(r.x + r.z * 0.5f, r.y + r.w * 0.5f));
        w.frames(1);
        w.touchUp();
        w.frames(1);
    }
    static void openBar(World& w) {
        tapButton(w, "/Canvas/BarButton");
        w.seconds(1.0f);
    }
    static std::string parentPath(Node* n) { return n->parent() ? n->parent()->path() : ""; }
    static void expectNear(Vec3 got, Vec3 want, const std::string& what = "") {
        EXPECT_NEAR(got.x, want.x, 2e-3f) << what;
        EXPECT_NEAR(got.y, want.y, 2e-3f) << what;
    }
    static int lowestOrder(Node* n) { return n->getComponent<Interactable>()->GetLowesetSortingOrder(); }
    static std::string layerOf(Node* n) { return n->getComponent<SpriteRenderer>()->sortingLayerName; }
};

}  // namespace playset::test
