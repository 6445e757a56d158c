// Bone chains and skinned meshes: the CCD solver brings a jointed arm's tip to a target it can
// reach and stretches it toward one it cannot; mesh vertices follow the bones they are bound to.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/anim/CCDSolver2D.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/SkinnedSpriteMesh.h"
#include "support/World.h"

namespace playset {
namespace {

using test::World;

// A two-bone arm along +x from the origin: shoulder -> elbow (1 unit) -> hand (1 unit).
const char* kArm = R"({"name": "arm", "nodes": [
  {"name": "Target", "position": [1, 1, 0]},
  {"name": "Shoulder", "children": [
    {"name": "Elbow", "position": [1, 0, 0], "children": [
      {"name": "Hand", "position": [1, 0, 0]}]}]},
  {"name": "Solver", "components": [{"type": "CCDSolver2D", "target": "/Target", "effector": "/Shoulder/Elbow/Hand",
                                     "chainLength": 2, "iterations": 20, "tolerance": 0.001}]},
  {"name": "Skin", "components": [{"type": "SkinnedSpriteMesh", "bones": ["/Shoulder", "/Shoulder/Elbow"],
     "vertices": [{"position": [0.5, 0], "bone0": 0},
                  {"position": [1.5, 0], "bone0": 1},
                  {"position": [1, 0.2], "bone0": 0, "bone1": 1, "weight0": 0.5}],
     "indices": [0, 1, 2]}]}]})";

TEST(CcdChain, ReachesAReachableTarget) {
    const Vec3 targets[] = {{1, 1, 0}, {0, 1.5f, 0}, {-1.2f, -0.8f, 0}, {1.9f, 0.1f, 0}, {0.3f, 0.2f, 0}};
    for (const Vec3& t : targets) {
        World w(kArm);
        w.node("/Target")->setPosition(t);
        w.frames(5);  // a target held still: a few frames of passes, as under a resting finger
        const Vec3 hand = w.node("/Shoulder/Elbow/Hand")->position();
        EXPECT_LT(glm::length(Vec2(hand - t)), 0.005f) << t.x << "," << t.y;
        EXPECT_NEAR(glm::length(w.node("/Shoulder/Elbow")->position()), 1.0f, 1e-4f) << "bones keep their length";
    }
}

TEST(CcdChain, FollowsAMovingTargetAndPointsAtOneOutOfReach) {
    World w(kArm);
    w.frames(1);
    w.node("/Target")->setPosition(Vec3(0, 5, 0));
    w.frames(1);
    const Vec3 hand = w.node("/Shoulder/Elbow/Hand")->position();
    EXPECT_NEAR(hand.x, 0.0f, 0.01f);
    EXPECT_NEAR(hand.y, 2.0f, 0.01f) << "stretched straight toward the target";
    EXPECT_NEAR(w.node("/Shoulder/Elbow")->position().y, 1.0f, 0.01f);
}

TEST(SkinnedMesh, VerticesFollowTheirBones) {
    World w(kArm);
    auto* solver = w.node("/Solver")->getComponent<CCDSolver2D>();
    solver->setEnabled(false);  // bones moved by hand here
    w.frames(1);
    auto* mesh = w.node("/Skin")->getComponent<SkinnedSpriteMesh>();
    auto v = mesh->deformedVertices();
    EXPECT_NEAR(glm::length(v[0] - Vec3(0.5f, 0, 0)), 0.0f, 1e-5f) << "bind pose: unmoved";

    // The elbow bends 90 degrees: the forearm vertex swings up, the upper arm one stays, the
    // shared vertex goes half way.
    w.node("/Shoulder/Elbow")->setLocalEulerAngles(Vec3(0, 0, 90));
    v = mesh->deformedVertices();
    EXPECT_NEAR(glm::length(v[0] - Vec3(0.5f, 0, 0)), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::length(v[1] - Vec3(1.0f, 0.5f, 0)), 0.0f, 1e-5f);
    const Vec3 viaElbow(1.0f - 0.2f, 0.0f, 0.0f);
    EXPECT_NEAR(glm::length(v[2] - (Vec3(1, 0.2f, 0) + viaElbow) * 0.5f), 0.0f, 1e-5f);

    // The whole arm turns at the shoulder: everything turns with it.
    w.node("/Shoulder/Elbow")->setLocalEulerAngles(Vec3(0));
    w.node("/Shoulder")->setLocalEulerAngles(Vec3(0, 0, 180));
    v = mesh->deformedVertices();
    EXPECT_NEAR(glm::length(v[1] - Vec3(-1.5f, 0, 0)), 0.0f, 1e-5f);
    // Moving the mesh's own node does not move vertices held by bones.
    w.node("/Skin")->setPosition(Vec3(3, 3, 0));
    EXPECT_NEAR(glm::length(mesh->deformedVertices()[1] - Vec3(-1.5f, 0, 0)), 0.0f, 1e-5f);
}

TEST(SkinnedMesh, GeneratedGridBendsWithTheArm) {
    // No authored vertices: the sprite is cut into a grid weighted to the nearest bones.
    const std::string scene = std::string(kArm).replace(std::string(kArm).find("\"bones\""), 0,
                                                        "\"sprite\": \"common/droplet.svg\", \"columns\": 4, ");
    std::string s = scene;
    s.replace(s.find("\"vertices\""), s.find("\"indices\": [0, 1, 2]") + 20 - s.find("\"vertices\""), "\"rows\": 1");
    World w(s);
    w.node("/Solver")->getComponent<CCDSolver2D>()->setEnabled(false);
    w.frames(1);
    auto* mesh = w.node("/Skin")->getComponent<SkinnedSpriteMesh>();
    EXPECT_EQ(mesh->vertices.size(), 10u);
    EXPECT_EQ(mesh->indices.size(), 24u);
    const auto before = mesh->deformedVertices();
    w.node("/Shoulder")->setLocalEulerAngles(Vec3(0, 0, 90));
    const auto after = mesh->deformedVertices();
    for (std::size_t i = 0; i < before.size(); ++i) {
        // Every vertex sits on bones of this arm, so a quarter turn at the shoulder turns it too.
        const Vec3 turned(-before[i].y, before[i].x, before[i].z);
        EXPECT_NEAR(glm::length(after[i] - turned), 0.0f, 1e-4f) << i;
    }
}

TEST(LineRendererPoints, LocalPointsFollowTheNodeAndColoursBlend) {
    World w(R"({"name": "line", "nodes": [{"name": "Pad", "position": [2, 0, 0], "scale": 2, "components": [
      {"type": "LineRenderer", "useWorldSpace": false, "positions": [[0, 0, 0], [1, 0, 0]], "startWidth": 0.2,
       "endWidth": 0.0, "color": [1, 0, 0, 1],
       "colorGradient": {"colorKeys": [{"color": [1, 1, 1], "time": 0}, {"color": [0, 0, 1], "time": 1}]}}]}]})");
    auto* line = w.node("/Pad")->getComponent<LineRenderer>();
    EXPECT_EQ(line->worldPositions()[1], Vec3(4, 0, 0));
    EXPECT_FLOAT_EQ(line->widthAt(0.5f), 0.1f);
    EXPECT_EQ(line->colorAt(0.5f), Color(0.5f, 0, 0, 1)) << "gradient times the material colour";
    line->setPositionCount(3);
    EXPECT_EQ(line->getPosition(2), Vec3(1, 0, 0));
    line->setPosition(7, Vec3(9));  // out of range: ignored
    EXPECT_EQ(line->positionCount(), 3);
}

}  // namespace
}  // namespace playset
