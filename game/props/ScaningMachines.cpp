/*
 * Holds the reactions of four machines to an object coming to rest on their area; each starts from
 * the snap point and takes its first child as the object, except the turntable, which turns the
 * point itself. The trapdoor is the one that keeps state: a list of fallen objects, emptied one by
 * one by timers or all at once by HandBackAll. The others work on the object directly, through
 * tweens or in a single step.
 */
#include "game/props/ScaningMachines.h"

#include <algorithm>
#include <cstddef>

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
    // The collider and body settings are noted before they are changed, since handBack has only
    // this record to restore them from.
    Fallen record;
    record.object = Ref<Node>(object);
    setAllowToDrag(object, false);
    if (auto* box = object->getComponent<Collider2D>()) {
        record.wasTrigger = box->isTrigger;
        box->isTrigger = false;
    }
    auto* body = object->getComponent<Rigidbody2D>();
    record.hadBody = body != nullptr;
    if (body) record.gravityScale = body->gravityScale;
    else body = object->addComponent<Rigidbody2D>();
    body->gravityScale = 0.5f;
    // The order matters: zeroed while still a child, the object sits exactly on the point. After
    // leaving its parent, the same zero would mean the origin of the scene.
    object->setLocalPosition(Vec3(0.0f));
    object->setParent(nullptr);
    // Only what can find its way home is handed back; anything else falls as it always did.
    if (!object->getComponent<Interactable>()) return;
    fallen_.push_back(record);
    Ref<Node> held(object);
    // The record is looked up by object when the time is up, not by a stored index, because other
    // entries may have been erased meanwhile. If HandBackAll has already taken the record, the
    // search finds nothing and the timer does nothing.
    delayCall([this, held] {
        for (std::size_t i = 0; i < fallen_.size(); ++i) {
            if (fallen_[i].object.get() != held.get()) continue;
            // Copied before the erase, which would leave a reference into the vector pointing at
            // the wrong entry or past the end.
            const Fallen f = fallen_[i];
            fallen_.erase(fallen_.begin() + static_cast<std::ptrdiff_t>(i));
            handBack(f);
            return;
        }
    }, kHandBackSeconds);
}

void ScaningMAchine3::HandBackAll() {
    // The list is moved out before the first hand-back, so timers that are still pending no longer
    // find these records.
    const std::vector<Fallen> all = std::move(fallen_);
    fallen_.clear();
    for (const Fallen& f : all) handBack(f);
}

void ScaningMAchine3::handBack(const Fallen& f) {
    Node* object = f.object.get();
    if (!object) return;
    auto* item = object->getComponent<Interactable>();
    if (!item) return;
    if (auto* box = object->getComponent<Collider2D>()) box->isTrigger = f.wasTrigger;
    if (auto* body = object->getComponent<Rigidbody2D>()) {
        // The fall must not carry on at the shelf, so speed is cleared first. An object that came
        // with gravity scale 1 fell at 0.5 and gets 1 back; one that had no body loses the one
        // StartMachine added.
        body->velocity = Vec2(0.0f);
        body->gravityScale = f.hadBody ? f.gravityScale : 0.0f;
        if (!f.hadBody) engine().destroy(body);
    }
    item->ResetMe();
    // Its own spot may have been filled meanwhile: then the first free spot of the same shelf.
    Node* home = item->initParent.get();
    if (!home || !home->parent()) return;
    // ResetMe may already have put the object under its home, so only a child other than the
    // object itself counts as a neighbour.
    bool shared = false;
    for (std::size_t i = 0; i < home->childCount(); ++i)
        if (home->child(i) != object) shared = true;
    if (!shared) return;
    auto* shelf = home->parent()->getComponent<PlacingObjectData>();
    if (!shelf) return;
    // Takes the first point in list order that has no children. If all are occupied, the object
    // stays where ResetMe left it.
    for (const Ref<Node>& point : shelf->arrayOfPoints) {
        if (!point || point->childCount() != 0) continue;
        object->setParent(point.get(), false);
        object->setLocalPosition(item->originalPosition);
        return;
    }
}

void ScaningMAchine4::StartMachine(Node* parentPoint) {
    Node* object = placedOn(parentPoint);
    if (!object) return;
    setAllowToDrag(object, false);
    if (Req_Aduio) Req_Aduio->Play();
    Ref<Node> held(object);
    tweens().scale(object, Vec3(0.0f), 1.0f).onComplete([this, held] {
        // Stopped ahead of the test on held, so the sound does not depend on the object still
        // being there.
        if (Req_Aduio) Req_Aduio->Stop();
        if (!held) return;
        // Moved and given its new look while its scale is zero, so neither change is seen. The
        // position is relative to the point, as the object is still its child here.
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
            // Dragging comes back only at full size. Leaving the parent then clears the point,
            // where placedOn would otherwise keep finding this object as first child.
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
                // Bounds are in world units and size is in local ones: a drawn width of 3 at a
                // world scale of 1.5 gives 2. The lower limit keeps a zero scale from dividing by
                // zero.
                if (picture->sprite) picture->size.x = picture->bounds().size.x / std::max(1e-6f, fill->lossyScale().x);
            }
            picture->size = Vec2(picture->size.x, 0.0f);
        }
    }
    // The carried item is expected at child 1, then 0, 0, 0 below the object. Each step is tested,
    // so a holder with nothing in it ends the walk without a reset.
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
