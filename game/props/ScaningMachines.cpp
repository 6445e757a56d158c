#include "game/props/ScaningMachines.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/physics/Colliders.h"
#include "engine/render/Renderer.h"
#include "game/interaction/Interactable.h"

namespace playset {

void ScaningMAchine::StartMachine(Node* parentPoint) {
    if (!parentPoint) return;
    tweens().rotate(parentPoint, Vec3(0.0f, 0.0f, 90.0f), 0.5f);
}

void ScaningMAchine3::StartMachine(Node* parentPoint) {
    Node* object = placedOn(parentPoint);
    if (!object) return;
    setAllowToDrag(object, false);
    if (auto* box = object->getComponent<Collider2D>()) box->isTrigger = false;
    auto* body = object->getComponent<Rigidbody2D>();
    if (!body) body = object->addComponent<Rigidbody2D>();
    body->gravityScale = 0.5f;
    object->setLocalPosition(Vec3(0.0f));
    object->setParent(nullptr);
}

void ScaningMAchine4::StartMachine(Node* parentPoint) {
    Node* object = placedOn(parentPoint);
    if (!object) return;
    setAllowToDrag(object, false);
    if (Req_Aduio) Req_Aduio->Play();
    Ref<Node> held(object);
    tweens().scale(object, Vec3(0.0f), 1.0f).onComplete([this, held] {
        if (Req_Aduio) Req_Aduio->Stop();
        if (!held) return;
        held->setLocalPosition(Vec3(4.2f, -1.83f, 0.0f));
        // Only the first four looks are ever used; a shorter list gives what it has, and an
        // empty one gives the object back as it went in.
        const int looks = static_cast<int>(std::min<std::size_t>(4, arrayOfPlantsTemplates.size()));
        if (looks > 0) {
            if (auto* picture = held->getComponent<SpriteRenderer>())
                picture->sprite = arrayOfPlantsTemplates[static_cast<std::size_t>(engine().random().Range(0, looks))];
        }
        tweens().scale(held.get(), Vec3(1.0f), 0.4f).onComplete([held] {
            if (!held) return;
            setAllowToDrag(held.get(), true);
            held->setParent(nullptr);
        });
    });
}

void ScaningMAchine4::describe(Fields<ScaningMAchine4>& f) {
    f.field("arrayOfPlantsTemplates", &ScaningMAchine4::arrayOfPlantsTemplates);
    f.field("Req_Aduio", &ScaningMAchine4::Req_Aduio);
}

void ScaningMAchine5::StartMachine(Node* parentPoint) {
    Node* object = placedOn(parentPoint);
    if (!object) return;
    setAllowToDrag(object, false);
    if (Node* fill = object->child(0)) {
        if (auto* picture = fill->getComponent<SpriteRenderer>()) {
            // A height only shows on a sized picture, so a simple one is switched to sized at
            // its current drawn width.
            if (picture->drawMode != DrawMode::Sliced) {
                picture->drawMode = DrawMode::Sliced;
                if (picture->sprite) picture->size.x = picture->bounds().size.x / std::max(1e-6f, fill->lossyScale().x);
            }
            picture->size = Vec2(picture->size.x, 0.0f);
        }
    }
    Node* holder = object->child(1) ? object->child(1)->child(0) : nullptr;
    Node* carried = holder ? holder->child(0) : nullptr;
    Node* item = carried ? carried->child(0) : nullptr;
    if (auto* interactable = item ? item->getComponent<Interactable>() : nullptr) interactable->ResetMe();
}

PLAYSET_COMPONENT(ScaningMAchine)
PLAYSET_COMPONENT(ScaningMAchine3)
PLAYSET_COMPONENT(ScaningMAchine4)
PLAYSET_COMPONENT(ScaningMAchine5)

}  // namespace playset
