/*
 * Draws red lines on a pad while mouse button 0 is held. After the press, the first held frame
 * with the tip inside the pad's bounds starts a line, later frames add points to it, and release
 * drops the references so that the next stroke begins a new line. The points come from
 * pointerToPoint's position, not from the mouse location stored alongside.
 */
#include "game/activities/DotManager.h"

#include "engine/Engine.h"

namespace playset {

namespace {
// Compares x and y alone, edges included, so depth does not matter.
bool boundsHold(const Bounds& b, const Vec3& p) {
    const Vec3 lo = b.min(), hi = b.max();
    return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y;
}
}  // namespace

void DotManager::start() {
    instance = this;
    myCamera = engine().mainCamera();
}

Vec3 DotManager::pointerInWorld() {
    if (!myCamera) return Vec3(0.0f);
    Vec3 w = myCamera->screenToWorld(engine().input().mousePosition());
    w.z = 0.0f;
    return w;
}

void DotManager::update() {
    const Input& in = engine().input();
    if (in.mouseButtonDown(0)) {
        location = pointerInWorld();
        return;
    }
    if (in.mouseButtonUp(0)) {
        stop = false;
        currentDot.reset();
        currentLine.reset();
        dotGenerated = false;
        return;
    }
    if (!in.mouseButton(0)) return;
    location = pointerInWorld();
    if (!pointerToPoint || !stickypad) return;
    const Vec3 tip = pointerToPoint->position();
    // The bounds are tested only to begin a line; once begun, it goes on even when the tip leaves
    // the pad.
    if (!dotGenerated && boundsHold(stickypad->bounds(), tip)) {
        startLine(tip);
        return;
    }
    if (dotGenerated && currentLine) addPoint(tip);
}

void DotManager::startLine(const Vec3& tip) {
    // Set before anything can fail, so a stroke that gets no line is not retried, nor its sound
    // replayed, every frame.
    dotGenerated = true;
    if (drawSound) drawSound->Play();
    if (!dot) return;
    Node* line = engine().instantiate(dot.get(), stickypad->node());
    if (!line) return;
    line->setLocalPosition(Vec3(0.0f));
    currentDot = line;
    currentLine = line->getComponent<LineRenderer>();
    if (!currentLine) return;
    const Color red(1.0f, 0.0f, 0.0f, 1.0f);
    currentLine->color = red;
    currentLine->setColors(red, red);
    if (currentLine->positions.empty()) currentLine->setPositionCount(1);
    // The line starts where the tip is, in the line's own space, so its first stroke does not
    // jump in from the pad's corner.
    currentLine->setPosition(0, currentLine->useWorldSpace ? tip : line->inverseTransformPoint(tip));
    currentLine->sortingOrder = currentSortingOrder;
    // Each new line gets a higher order than the last, so later strokes lie over earlier ones.
    ++currentSortingOrder;
}

void DotManager::addPoint(const Vec3& tip) {
    const Vec3 p = currentLine->useWorldSpace ? tip : currentLine->node()->inverseTransformPoint(tip);
    const int n = static_cast<int>(currentLine->positions.size());
    // A tip held still adds nothing to the picture, so it adds no point either.
    if (n > 0 && currentLine->getPosition(n - 1) == p) return;
    currentLine->setPositionCount(n + 1);
    currentLine->setPosition(n, p);
}

void DotManager::describe(Fields<DotManager>& f) {
    f.field("dot", &DotManager::dot);
    f.field("stickypad", &DotManager::stickypad);
    f.field("pointerToPoint", &DotManager::pointerToPoint);
    f.field("currentSortingOrder", &DotManager::currentSortingOrder);
    f.field("drawSound", &DotManager::drawSound);
}

PLAYSET_COMPONENT(DotManager)

}  // namespace playset
