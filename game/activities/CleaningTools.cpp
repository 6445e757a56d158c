/*
 * Rubs mud or wool away through trigger contacts: entering starts the particles on the tool's
 * first child, each stay callback lowers the touched picture's alpha, and leaving stops the
 * particles. Sweepr works on contact alone, while Trimmer also needs isAllow, which its own
 * pointer callbacks set and clear. SprayParticle has no contacts and ties its particles directly
 * to the press.
 */
#include "game/activities/CleaningTools.h"

#include "engine/Engine.h"
#include "engine/physics/Colliders.h"
#include "engine/render/Renderer.h"
#include "engine/render/SkinnedSpriteMesh.h"

namespace playset {

namespace {
ParticleSystem* toolEmitter(Node* n) {
    Node* c = n->child(0);
    return c ? c->getComponent<ParticleSystem>() : nullptr;
}
}  // namespace

// --- Sweepr ----------------------------------------------------------------------------------------

void Sweepr::onTriggerEnter(Collider2D& other) {
    if (other.node()->tag != "Mud") return;
    if (auto* dust = toolEmitter(node())) dust->Play();
    engine().log().info(other.node()->name);
}

void Sweepr::onTriggerStay(Collider2D& other) {
    if (other.node()->tag != "Mud") return;
    auto* mud = other.node()->getComponent<SpriteRenderer>();
    // The last step may pass zero: from alpha 1, 33 steps of 0.03 leave about 0.01 and the 34th
    // about -0.02, after which the test ends the fading.
    if (mud && mud->color.a > 0.0f) mud->color = Color(1.0f, 1.0f, 1.0f, mud->color.a - kStep);
}

void Sweepr::onTriggerExit(Collider2D& other) {
    if (other.node()->tag != "Mud") return;
    if (auto* dust = toolEmitter(node())) dust->Stop();
    engine().log().info(other.node()->name);
}

void Sweepr::describe(Fields<Sweepr>& f) { f.field("isAllow", &Sweepr::isAllow); }

PLAYSET_COMPONENT(Sweepr)

// --- Trimmer ---------------------------------------------------------------------------------------

void Trimmer::onPointerDown() {
    if (isAllow) return;
    isAllow = true;
    engine().log().info("down");
}

void Trimmer::onPointerUp() {
    isAllow = false;
    engine().log().info("up");
}

void Trimmer::onTriggerEnter(Collider2D& other) {
    if (!isAllow || other.node()->tag != "SheepPart") return;
    if (auto* tufts = toolEmitter(node())) tufts->Play();
    engine().log().info(other.node()->name);
}

void Trimmer::onTriggerStay(Collider2D& other) {
    if (!isAllow || other.node()->tag != "SheepPart") return;
    auto* wool = other.node()->getComponent<SkinnedSpriteMesh>();
    // Lowers alpha alone, so the wool keeps its tint, whereas Sweepr also resets the mud's colour
    // to white.
    if (wool && wool->color.a > 0.0f) wool->color.a -= kStep;
}

void Trimmer::onTriggerExit(Collider2D& other) {
    // isAllow is not asked for here: tufts started while the shears were held must still stop when
    // contact ends after their release.
    if (other.node()->tag != "SheepPart") return;
    if (auto* tufts = toolEmitter(node())) tufts->Stop();
    engine().log().info(other.node()->name);
}

void Trimmer::describe(Fields<Trimmer>& f) { f.field("isAllow", &Trimmer::isAllow); }

PLAYSET_COMPONENT(Trimmer)

// --- SprayParticle ---------------------------------------------------------------------------------

void SprayParticle::onPointerDown() {
    if (spr) spr->Play();
}

void SprayParticle::onPointerUp() {
    if (spr) spr->Stop();
}

void SprayParticle::describe(Fields<SprayParticle>& f) { f.field("spr", &SprayParticle::spr); }

PLAYSET_COMPONENT(SprayParticle)

}  // namespace playset
