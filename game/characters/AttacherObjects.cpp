/*
 * Hangs a toy on a drawn thread and settles where the toy goes when it is let go. AttacherObjects
 * makes the thread when first enabled, fixes its first point, and in each update moves its last
 * point to the toy's end before asking ThreadRenderer to lay the points between and redraw.
 * InteractedWith puts the toy into an accepted area or calls ResetAttacherObject to send it home.
 * makeLineRendererAsChild moves the finished thread under another node at start.
 */
#include "game/characters/AttacherObjects.h"

#include "engine/Engine.h"
#include "game/interaction/PlacingObjectData.h"

namespace playset {

// ---------------------------------------------------------------------------------------------
// AttacherObjects

void AttacherObjects::onEnable() {
    // One thread for the attacher's whole life: a later enabling (the bar is switched off at
    // every closing) shows the thread it already has instead of leaving a stray one behind.
    if (thread) {
        thread->setActive(true);
        return;
    }
    if (!ThreadTemplate) {
        engine().log().error("AttacherObjects on " + node()->path() + ": ThreadTemplate is not set");
        return;
    }
    thread = engine().instantiate(ThreadTemplate.get());
    thread->setActive(true);
    threadUsing = thread->getComponent<ThreadRenderer>();
    if (!threadUsing) {
        engine().log().error("AttacherObjects on " + node()->path() + ": the thread has no ThreadRenderer");
        return;
    }
    if (auto* line = threadUsing->node()->getComponent<LineRenderer>()) {
        if (threadMaterial) line->setMaterial(threadMaterial);
        // Fully opaque whatever the colour's alpha.
        const Color c(threadColor.r, threadColor.g, threadColor.b, 1.0f);
        // The same colour at both ends makes the gradient constant along the thread.
        line->colorGradient = Gradient::between(c, c);
        line->startWidth = threadWidth;
        line->endWidth = threadWidth;
    }
    auto& points = threadUsing->arrayOfThreadPoints;
    if (!points.empty()) {
        // The first point is placed only here, while update() moves just the last one, so the
        // thread does not follow startingStaticPoint if that moves later.
        if (points.front() && startingStaticPoint) points.front()->setPosition(startingStaticPoint->position());
        // The last point is kept for update() to move. With an empty list endPoint stays unset and
        // update() skips that step.
        endPoint = points.back();
    }
}

void AttacherObjects::start() {
    Interactable::start();
    // Home is a local position, so it has meaning only under the parent the toy had at this
    // moment.
    initialPosition = node()->localPosition();
    homeKnown_ = true;
}

void AttacherObjects::update() {
    // The end moves before the refresh, so the line is drawn to the toy's position of this frame
    // and not the last one.
    if (endPoint && endingMovingPoint) endPoint->setPosition(endingMovingPoint->position());
    if (threadUsing) threadUsing->refresh();
}

void AttacherObjects::InteractedWith() {
    const Vec3 pos = node()->position();
    auto* sr = node()->getComponent<SpriteRenderer>();
    // The search radius is a quarter of the sprite's width: a toy 2 units wide looks 0.5 units
    // around its centre. Without a sprite, boundsArea stands in for the width.
    const float width = sr ? sr->bounds().size.x : boundsArea;
    for (Collider2D* c : engine().physics().overlapCircleAll(Vec2(pos.x, pos.y), 0.25f * width)) {
        auto* area = c->node()->getComponent<PlacingObjectData>();
        if (!area) continue;
        // An area counts only if its collider is listed for this toy. The first one in the physics
        // result that can take the toy wins, not the nearest, and the index j is what the search
        // for a point needs.
        for (std::size_t j = 0; j < arrayOfAreasToCollideWith.size(); ++j) {
            if (arrayOfAreasToCollideWith[j].get() != c) continue;
            engine().log().info("Object is dragged inside an area");
            // An area without points takes the toy directly as its child, and no move is started,
            // so nothing here pulls it to a set spot.
            if (area->arrayOfPoints.empty()) {
                node()->setParent(area->node());
                node()->setLocalScale(originalScale);
                PlayARandomPlaceOrItemSound(area->arrayOfObjectPlacedSounds, area->isLoopType, area->myAudioSource);
                ChangeMySortingOrderAccordingToPlace(area->getSortingOrderToPlace(), "Default");
                return;
            }
            const int k = FindNearestAvailableChildPointInArea(static_cast<int>(j));
            // No point is available in this area, so the search goes on with the remaining
            // colliders; if none of them takes the toy, it goes home.
            if (k == -1) continue;
            PlayARandomPlaceOrItemSound(area->arrayOfObjectPlacedSounds, area->isLoopType, area->myAudioSource);
            Node* point = area->arrayOfPoints[static_cast<std::size_t>(k)].get();
            node()->setParent(point);
            // The scale is written after the change of parent, so the toy has its original local
            // scale under whichever parent it gets.
            node()->setLocalScale(originalScale);
            ChangeMySortingOrderAccordingToPlace(area->getSortingOrderToPlace(), "Default");
            tweens().move(node(), point->position(), 0.25f);
            return;
        }
    }
    ResetAttacherObject();
}

void AttacherObjects::ResetAttacherObject() {
    // The bar closes in its own first step, before the toys under it have recorded their home.
    if (!homeKnown_) return;
    ChangeMySortingOrderAccordingToPlace(initSortingOrder, "Default");
    // The parent comes first because the scale, rotation and position restored after it are all
    // local to that parent.
    node()->setParent(initParent.get());
    node()->setLocalScale(originalScale);
    node()->setLocalRotation(originalRotation);
    tweens().moveLocal(node(), initialPosition, 0.25f);
}

void AttacherObjects::describe(Fields<AttacherObjects>& f) {
    f.base<Interactable>();
    f.field("startingStaticPoint", &AttacherObjects::startingStaticPoint);
    f.field("endingMovingPoint", &AttacherObjects::endingMovingPoint);
    f.field("ThreadTemplate", &AttacherObjects::ThreadTemplate);
    f.field("threadMaterial", &AttacherObjects::threadMaterial);
    f.field("threadColor", &AttacherObjects::threadColor);
    f.field("threadWidth", &AttacherObjects::threadWidth);
    f.field("thread", &AttacherObjects::thread);
    f.field("threadUsing", &AttacherObjects::threadUsing);
    f.field("endPoint", &AttacherObjects::endPoint);
    f.field("initialPosition", &AttacherObjects::initialPosition);
    f.method("ResetAttacherObject", &AttacherObjects::ResetAttacherObject);
}

PLAYSET_COMPONENT(AttacherObjects)

// ---------------------------------------------------------------------------------------------
// ThreadRenderer

void ThreadRenderer::start() {
    myThreadRenderer = node()->getComponent<LineRenderer>();
    length = static_cast<int>(arrayOfThreadPoints.size());
    if (myThreadRenderer) myThreadRenderer->setPositionCount(length);
}

void ThreadRenderer::refresh() {
    const int n = static_cast<int>(arrayOfThreadPoints.size());
    // With fewer than three points there is nothing between the ends to lay out, and both ends
    // must exist to measure from. The line is still written below in either case.
    if (n >= 3 && arrayOfThreadPoints.front() && arrayOfThreadPoints.back()) {
        const Vec3 a = arrayOfThreadPoints.front()->position();
        const Vec3 b = arrayOfThreadPoints.back()->position();
        for (int i = 1; i < n - 1; ++i) {
            // t is the share of the way from first to last point: with five points the three
            // middle ones get 0.25, 0.5 and 0.75.
            const float t = static_cast<float>(i) / static_cast<float>(n - 1);
            Vec3 p = a + (b - a) * t;
            // 4t(1 - t) is a parabola that is 0 at both ends and 1 in the middle, so the drop
            // there is exactly `sag`. With a sag of 1 and five points, the middle ones drop by
            // 0.75, 1 and 0.75.
            p.y -= sag * 4.0f * t * (1.0f - t);
            if (Node* point = arrayOfThreadPoints[static_cast<std::size_t>(i)].get()) point->setPosition(p);
        }
    }
    // Looked up here as well, so that a refresh asked for by AttacherObjects works even before
    // this component's start() has run.
    if (!myThreadRenderer) myThreadRenderer = node()->getComponent<LineRenderer>();
    if (!myThreadRenderer) return;
    // The line's count follows the list, so points added or removed after start() are taken up at
    // the next refresh.
    if (myThreadRenderer->positionCount() != n) myThreadRenderer->setPositionCount(n);
    // A missing point is skipped, and its index in the line is not written.
    for (int i = 0; i < n; ++i)
        if (Node* point = arrayOfThreadPoints[static_cast<std::size_t>(i)].get())
            myThreadRenderer->setPosition(i, point->position());
}

void ThreadRenderer::update() { refresh(); }

void ThreadRenderer::describe(Fields<ThreadRenderer>& f) {
    f.field("arrayOfThreadPoints", &ThreadRenderer::arrayOfThreadPoints);
    f.field("sag", &ThreadRenderer::sag);
    f.field("myThreadRenderer", &ThreadRenderer::myThreadRenderer);
    f.field("length", &ThreadRenderer::length);
}

PLAYSET_COMPONENT(ThreadRenderer)

// ---------------------------------------------------------------------------------------------
// makeLineRendererAsChild

void makeLineRendererAsChild::start() {
    // The thread is created in AttacherObjects::onEnable, so the attacher must have been enabled
    // before this runs. If the thread isn't there yet, nothing is moved and there is no second
    // try.
    if (threadAttacher && threadAttacher->thread && needToSetActiveFall)
        threadAttacher->thread->setParent(needToSetActiveFall.get());
}

void makeLineRendererAsChild::describe(Fields<makeLineRendererAsChild>& f) {
    f.field("needToSetActiveFall", &makeLineRendererAsChild::needToSetActiveFall);
    f.field("threadAttacher", &makeLineRendererAsChild::threadAttacher);
}

PLAYSET_COMPONENT(makeLineRendererAsChild)

}  // namespace playset
