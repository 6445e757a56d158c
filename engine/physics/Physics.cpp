#include "engine/physics/Physics.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <tuple>
#include <unordered_map>

#include "engine/Engine.h"

namespace playset {

// Named rather than anonymous: Physics::World holds these types, and a unity build would
// otherwise give its members internal-linkage types.
namespace physics_world {

constexpr float kTwoPi = 6.28318530718f;
// Rays "without length limit" are cast this far for the broad phase; each shape is then tested
// with a segment that ends just past it, so far hits stay exact.
constexpr float kFarRay = 1.0e6f;

b2Vec2 toB2(Vec2 v) { return b2Vec2(v.x, v.y); }
Vec2 fromB2(b2Vec2 v) { return Vec2(v.x, v.y); }

b2BodyType toB2(BodyType t) {
    switch (t) {
        case BodyType::Dynamic: return b2_dynamicBody;
        case BodyType::Kinematic: return b2_kinematicBody;
        case BodyType::Static: return b2_staticBody;
    }
    return b2_dynamicBody;
}

// A node's 2D pose: world position and the angle of its world x axis.
struct Pose {
    Vec2 position{0.0f};
    float angle = 0.0f;
    bool operator==(const Pose&) const = default;
};

Pose poseOf(const Node* n) {
    const Vec3 p = n->position();
    const Vec3 x = n->rotation() * Vec3(1.0f, 0.0f, 0.0f);
    return {Vec2(p), std::atan2(x.y, x.x)};
}

Pose poseOf(const Mat4& m) { return {Vec2(m[3]), std::atan2(m[0][1], m[0][0])}; }

bool layerIn(int mask, int layer) {
    return layer >= 0 && layer < 32 && ((static_cast<unsigned>(mask) >> layer) & 1u) != 0u;
}

// Every layer: no need to look at the node.
constexpr int kEveryLayer = -1;

bool near(float a, float b) { return std::abs(a - b) <= 1e-5f * (1.0f + std::abs(a) + std::abs(b)); }
bool near(b2Vec2 a, b2Vec2 b) { return near(a.x, b.x) && near(a.y, b.y); }

// Exact test of a circle against a Box2D shape's core (the polygon skin is not counted).
bool circleOverlaps(const b2Shape* shape, const b2Transform& xf, b2Vec2 center, float radius) {
    const b2Vec2 q = b2MulT(xf, center);
    if (shape->GetType() == b2Shape::e_circle) {
        const auto* c = static_cast<const b2CircleShape*>(shape);
        const b2Vec2 d = q - c->m_p;
        const float reach = radius + c->m_radius;
        return b2Dot(d, d) <= reach * reach;
    }
    const auto* poly = static_cast<const b2PolygonShape*>(shape);
    const int n = poly->m_count;
    float maxSeparation = -b2_maxFloat;
    for (int i = 0; i < n; ++i) {
        const float s = b2Dot(poly->m_normals[i], q - poly->m_vertices[i]);
        if (s > radius) return false;  // a separating edge
        maxSeparation = std::max(maxSeparation, s);
    }
    if (maxSeparation <= 0.0f) return true;  // the centre is inside
    // Outside but within reach of every edge line: measure to the nearest edge point.
    float best = b2_maxFloat;
    for (int i = 0; i < n; ++i) {
        const b2Vec2 a = poly->m_vertices[i], b = poly->m_vertices[(i + 1) % n];
        const b2Vec2 e = b - a;
        const float len2 = b2Dot(e, e);
        const float t = len2 > 0.0f ? b2Clamp(b2Dot(q - a, e) / len2, 0.0f, 1.0f) : 0.0f;
        const b2Vec2 d = q - (a + t * e);
        best = std::min(best, b2Dot(d, d));
    }
    return best <= radius * radius;
}

// A shape's geometry in the frame of the Box2D body that holds it.
struct Geometry {
    bool isCircle = false;
    bool degenerate = true;
    b2Vec2 v[4];
    b2Vec2 center{0.0f, 0.0f};
    float radius = 0.0f;

    bool sameAs(const Geometry& o) const {
        if (isCircle != o.isCircle || degenerate != o.degenerate) return false;
        if (isCircle) return near(center, o.center) && near(radius, o.radius);
        for (int i = 0; i < 4; ++i)
            if (!near(v[i], o.v[i])) return false;
        return true;
    }
};

Geometry geometryOf(const WorldShape& ws, const b2Transform& holder) {
    Geometry g;
    g.isCircle = ws.isCircle;
    if (ws.isCircle) {
        g.center = b2MulT(holder, toB2(ws.center));
        g.radius = ws.radius;
        g.degenerate = !(g.radius > 0.0f) || !g.center.IsValid() || !std::isfinite(g.radius);
        return g;
    }
    bool valid = true;
    for (int i = 0; i < 4; ++i) {
        g.v[i] = b2MulT(holder, toB2(ws.corners[i]));
        valid = valid && g.v[i].IsValid();
    }
    // Box2D welds corners closer than its slop; such a box has no area to find.
    const b2Vec2 e1 = g.v[1] - g.v[0], e3 = g.v[3] - g.v[0];
    g.degenerate = !valid || e1.Length() < b2_linearSlop || e3.Length() < b2_linearSlop ||
                   std::abs(b2Cross(e1, e3)) < b2_linearSlop * b2_linearSlop;
    return g;
}

struct Body {
    Rigidbody2D* rb = nullptr;
    b2Body* body = nullptr;
    Pose synced;              // the node's pose as the body last saw it
    Vec2 velocityWritten{0};  // the value last written into rb->velocity
    BodyType type = BodyType::Dynamic;
    float gravityScale = 1.0f, mass = 1.0f, drag = 0.0f, angularDrag = 0.0f;
    bool freezeRotation = false;
    std::size_t held = 0;  // shapes with this owner
    std::size_t index = 0; // place in World::bodies
};

struct Shape {
    Collider2D* collider = nullptr;
    unsigned long long sequence = 0;  // the collider's creation sequence: the overlap order
    std::size_t index = 0;            // place in World::shapes
    Body* owner = nullptr;            // the rigid body it moves with, or none
    b2Body* ownBody = nullptr;        // the shared static body (at the origin) when it has no owner
    b2Fixture* fixture = nullptr;     // none while degenerate
    bool empty = false;               // degenerate: queries and presses pass it over
    Geometry geometry;                // what Box2D was last given
    bool assigned = false;            // listed in World::assigned
    unsigned long long stamp = 0;     // the transform epoch it was last brought up to
    Vec4 fields{0.0f};                // the collider's shape fields it was made from

    b2Body* holder() const { return owner ? owner->body : ownBody; }
};

Shape* shapeOf(const b2Fixture* f) { return reinterpret_cast<Shape*>(const_cast<b2Fixture*>(f)->GetUserData().pointer); }

// A fixture's broad-phase proxies, which Box2D keeps to itself: one fixture on a shared body is
// moved without re-placing the body (which would re-file every fixture on it).
struct FixtureProxies : b2Fixture {
    static constexpr b2FixtureProxy* b2Fixture::*proxies = &FixtureProxies::m_proxies;
    static constexpr int32 b2Fixture::*count = &FixtureProxies::m_proxyCount;
};

// Static colliders share static bodies at the origin, holding their shapes in world
// coordinates, so a step walks a few bodies rather than one per collider. Box2D unlinks a
// fixture by walking its body's list, so each shared body holds a bounded number.
constexpr int kFixturesPerStaticBody = 64;

}  // namespace physics_world
using namespace physics_world;

// ---------------------------------------------------------------------------------------------
// The world: Box2D, the registered shapes and bodies, touching pairs and queued callbacks.

struct Physics::World : b2ContactListener {
    enum class Kind { TriggerEnter, TriggerStay, TriggerExit, CollisionEnter };
    struct Event {
        Kind kind;
        Collider2D* a;
        Collider2D* b;
        Ref<Collider2D> refA, refB;
        Vec2 point{0.0f};
        Vec2 velocityA{0.0f}, velocityB{0.0f};
    };
    struct Pair {
        Collider2D* a;
        Collider2D* b;
        bool trigger;
        long long bornInStep;
    };

    World(Engine& engine, Vec2 gravity) : world(toB2(gravity)), queryMoved(engine), updateMoved(engine) {
        world.SetContactListener(this);
        // Sleeping bodies would miss triggers moved onto them by code.
        world.SetAllowSleeping(false);
    }

    b2World world;
    std::vector<std::unique_ptr<Shape>> shapes;
    std::vector<std::unique_ptr<Body>> bodies;
    std::unordered_map<const Node*, Body*> bodyByNode;
    std::map<std::pair<unsigned long long, unsigned long long>, Pair> pairs;
    std::deque<Event> pending;
    // Nodes moved since the last query and since the last update: only their shapes and bodies
    // are brought up to date, and only the shapes whose fields were assigned.
    MovedNodes queryMoved;
    MovedNodes updateMoved;
    std::vector<Node*> movedScratch, discardScratch;
    std::vector<Shape*> movedShapes;
    std::vector<Shape*> assigned;  // shapes whose collider fields were assigned since the last update
    double accumulator = 0.0;
    long long steps = 0;
    int mutating = 0;  // >0 while the world is being changed: callbacks wait
    bool draining = false;
    std::vector<Shape*> scratch;  // query results before sorting (queries never nest)
    struct StaticBody {
        b2Body* body;
        int fixtures = 0;
    };
    std::vector<StaticBody> statics;    // the shared static bodies
    bool proxiesMoved = false;          // shared-body fixtures moved: look for new pairs before the step
    int createdSinceStep = 0;           // fixtures Box2D still lists as new
    bool emptyPending = false;          // a shape went degenerate in a query; its fixture goes at the next update
    std::vector<std::pair<int, Body*>> writeOrder;  // reused by writeBack

    // --- contact listener (inside Box2D: record only) ------------------------------------
    static std::pair<unsigned long long, unsigned long long> keyOf(const Shape* a, const Shape* b) {
        return {std::min(a->sequence, b->sequence), std::max(a->sequence, b->sequence)};
    }

    void BeginContact(b2Contact* contact) override {
        Shape* a = shapeOf(contact->GetFixtureA());
        Shape* b = shapeOf(contact->GetFixtureB());
        if (a->sequence > b->sequence) std::swap(a, b);
        const bool trigger = contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor();
        pairs[keyOf(a, b)] = Pair{a->collider, b->collider, trigger, steps};
        Event e{trigger ? Kind::TriggerEnter : Kind::CollisionEnter, a->collider, b->collider, a->collider, b->collider};
        if (!trigger) {
            b2WorldManifold wm;
            contact->GetWorldManifold(&wm);
            const int count = contact->GetManifold()->pointCount;
            b2Vec2 p(0.0f, 0.0f);
            for (int i = 0; i < count; ++i) p += wm.points[i];
            if (count > 0) e.point = fromB2((1.0f / static_cast<float>(count)) * p);
            e.velocityA = fromB2(a->holder()->GetLinearVelocity());
            e.velocityB = fromB2(b->holder()->GetLinearVelocity());
        }
        pending.push_back(std::move(e));
    }

    void EndContact(b2Contact* contact) override {
        const Shape* a = shapeOf(contact->GetFixtureA());
        const Shape* b = shapeOf(contact->GetFixtureB());
        auto it = pairs.find(keyOf(a, b));
        if (it == pairs.end()) return;
        if (it->second.trigger)
            pending.push_back(Event{Kind::TriggerExit, it->second.a, it->second.b, it->second.a, it->second.b});
        pairs.erase(it);
    }

    // --- callbacks ------------------------------------------------------------------------
    // Delivers queued callbacks in order. Contacts ended by a callback are delivered after the
    // event in progress has reached both sides, so each side hears a pair's begin before its end.
    void drain() {
        if (mutating > 0 || draining) return;
        draining = true;
        struct Reset {
            bool& flag;
            ~Reset() { flag = false; }
        } reset{draining};
        while (!pending.empty()) {
            Event e = std::move(pending.front());
            pending.pop_front();
            deliver(e, e.a, e.refA, e.b, e.velocityA - e.velocityB);
            deliver(e, e.b, e.refB, e.a, e.velocityB - e.velocityA);
        }
    }

    // Only a collider still in the world hears of its contacts; the other may be leaving.
    void deliver(const Event& e, Collider2D* self, const Ref<Collider2D>& selfRef, Collider2D* other, Vec2 relVel) {
        if (!selfRef || !self->physicsHandle) return;
        Collision2D collision;
        if (e.kind == Kind::CollisionEnter)
            collision = Collision2D{other, self, other->attachedRigidbody(), e.point, relVel};
        std::vector<Ref<Component>> receivers;
        for (auto& c : self->node()->components()) receivers.emplace_back(c.get());
        for (auto& r : receivers) {
            Component* c = r.get();
            if (!c || !c->isActiveAndEnabled()) continue;
            switch (e.kind) {
                case Kind::TriggerEnter: c->onTriggerEnter(*other); break;
                case Kind::TriggerStay: c->onTriggerStay(*other); break;
                case Kind::TriggerExit: c->onTriggerExit(*other); break;
                case Kind::CollisionEnter: c->onCollisionEnter(collision); break;
            }
        }
    }

    // --- bodies ---------------------------------------------------------------------------
    Body* ownerFor(const Node* n) const {
        if (bodyByNode.empty()) return nullptr;
        for (; n; n = n->parent())
            if (auto it = bodyByNode.find(n); it != bodyByNode.end()) return it->second;
        return nullptr;
    }

    // Box2D derives mass from shape areas; the body's mass is what the game set.
    static void applyMass(Body& b) {
        if (b.body->GetType() != b2_dynamicBody) return;
        b.body->ResetMassData();
        b2MassData md;
        b.body->GetMassData(&md);
        const float m = b.mass > 0.0f ? b.mass : 1.0f;
        const float c2 = b2Dot(md.center, md.center);
        if (md.mass > 0.0f) md.I = (md.I - md.mass * c2) * (m / md.mass) + m * c2;
        else md.I = 0.0f;
        md.mass = m;
        b.body->SetMassData(&md);
    }

    void syncBodyPose(Body& b) {
        const Pose p = poseOf(b.rb->node());
        if (p == b.synced) return;
        b.body->SetTransform(toB2(p.position), p.angle);
        b.synced = p;
    }

    // Fields of the component that the body copies before each step.
    void applyBodyFields(Body& b) {
        Rigidbody2D& rb = *b.rb;
        bool massChanged = false;
        if (rb.bodyType != b.type) {
            b.type = rb.bodyType;
            b.body->SetType(toB2(b.type));
            massChanged = true;
        }
        if (rb.freezeRotation != b.freezeRotation) {
            b.freezeRotation = rb.freezeRotation;
            b.body->SetFixedRotation(b.freezeRotation);
            massChanged = true;
        }
        if (rb.mass != b.mass) {
            b.mass = rb.mass;
            massChanged = true;
        }
        if (massChanged) applyMass(b);
        if (rb.gravityScale != b.gravityScale) b.body->SetGravityScale(b.gravityScale = rb.gravityScale);
        if (rb.drag != b.drag) b.body->SetLinearDamping(b.drag = rb.drag);
        if (rb.angularDrag != b.angularDrag) b.body->SetAngularDamping(b.angularDrag = rb.angularDrag);
        if (rb.velocity != b.velocityWritten) {
            b.body->SetLinearVelocity(toB2(rb.velocity));
            b.velocityWritten = rb.velocity;
        }
    }

    // --- shapes ---------------------------------------------------------------------------
    void createFixture(Shape& s) {
        b2PolygonShape poly;
        b2CircleShape circle;
        b2FixtureDef def;
        if (s.geometry.isCircle) {
            circle.m_p = s.geometry.center;
            circle.m_radius = s.geometry.radius;
            def.shape = &circle;
        } else {
            poly.Set(s.geometry.v, 4);
            def.shape = &poly;
        }
        def.density = 1.0f;
        def.friction = 0.4f;
        def.restitution = 0.0f;
        def.isSensor = s.collider->isTrigger;
        def.userData.pointer = reinterpret_cast<uintptr_t>(&s);
        s.fixture = s.holder()->CreateFixture(&def);
        ++createdSinceStep;
        if (s.owner) applyMass(*s.owner);
        else ++staticOf(s.ownBody).fixtures;
    }

    StaticBody& staticOf(b2Body* b) {
        return statics[static_cast<std::size_t>(b->GetUserData().pointer)];
    }

    // A shared static body with room for one more fixture.
    b2Body* staticWithRoom() {
        for (std::size_t i = statics.size(); i-- > 0;)
            if (statics[i].fixtures < kFixturesPerStaticBody) return statics[i].body;
        b2BodyDef def;
        def.type = b2_staticBody;
        def.userData.pointer = statics.size();
        statics.push_back(StaticBody{world.CreateBody(&def), 0});
        return statics.back().body;
    }

    // Ends the shape's contacts (exits are queued).
    void destroyFixture(Shape& s) {
        if (!s.fixture) return;
        s.holder()->DestroyFixture(s.fixture);
        s.fixture = nullptr;
        if (s.owner) applyMass(*s.owner);
        else --staticOf(s.ownBody).fixtures;
    }

    // Gives Box2D a changed geometry. Without `mayEnd`, nothing may end a contact now: a shape
    // gone degenerate is only marked empty, and loses its fixture at the next full refresh.
    void reshape(Shape& s, const Geometry& g, bool mayEnd) {
        s.geometry = g;
        s.empty = g.degenerate;
        if (g.degenerate) {
            if (mayEnd) destroyFixture(s);
            else if (s.fixture) emptyPending = true;
            return;
        }
        if (!s.fixture) {
            createFixture(s);
            return;
        }
        b2Shape* shape = s.fixture->GetShape();
        if (g.isCircle) {
            auto* c = static_cast<b2CircleShape*>(shape);
            c->m_p = g.center;
            c->m_radius = g.radius;
        } else {
            static_cast<b2PolygonShape*>(shape)->Set(g.v, 4);
        }
        if (s.owner) {
            // Re-placing the body at its own pose refreshes the broad phase boxes of its fixtures.
            b2Body* h = s.holder();
            h->SetTransform(h->GetPosition(), h->GetAngle());
            applyMass(*s.owner);
            return;
        }
        // On a shared static body only this fixture's boxes move.
        auto& broadPhase = const_cast<b2ContactManager&>(world.GetContactManager()).m_broadPhase;
        b2FixtureProxy* proxies = s.fixture->*FixtureProxies::proxies;
        const int32 n = s.fixture->*FixtureProxies::count;
        const b2Transform& xf = s.ownBody->GetTransform();
        for (int32 i = 0; i < n; ++i) {
            shape->ComputeAABB(&proxies[i].aabb, xf, proxies[i].childIndex);
            broadPhase.MoveProxy(proxies[i].proxyId, proxies[i].aabb, b2Vec2(0.0f, 0.0f));
        }
        proxiesMoved = true;
    }

    // Puts the shape on `owner`'s body, or on a static body of its own.
    void attach(Shape& s, Body* owner) {
        destroyFixture(s);
        s.ownBody = nullptr;
        Body* old = s.owner;
        s.owner = owner;
        if (old) --old->held;
        if (owner) ++owner->held;
        if (old) applyMass(*old);
        const Mat4 m = s.collider->node()->localToWorld();
        s.stamp = Node::transformEpoch();
        s.fields = s.collider->shapeFields();
        if (!owner) s.ownBody = staticWithRoom();
        reshape(s, geometryOf(s.collider->worldShapeFrom(m), s.holder()->GetTransform()), true);
    }

    static bool movedSince(const Node* n, unsigned long long stamp) {
        for (; n; n = n->parent())
            if (n->transformStamp() > stamp) return true;
        return false;
    }

    // Brings one shape up to its node and fields. `full` also re-seats it on the right body.
    void refresh(Shape& s, bool full) {
        Collider2D& c = *s.collider;
        if (full) {
            Body* want = ownerFor(c.node());
            if (want != s.owner) {
                attach(s, want);
                return;
            }
        }
        if (s.fixture && s.fixture->IsSensor() != c.isTrigger) s.fixture->SetSensor(c.isTrigger);
        const Vec4 fields = c.shapeFields();
        const bool unchanged = fields == s.fields && !movedSince(c.node(), s.stamp);
        s.stamp = Node::transformEpoch();
        s.fields = fields;
        if (unchanged && !(full && s.empty && s.fixture)) return;
        const Mat4 m = c.node()->localToWorld();
        const Geometry g = geometryOf(c.worldShapeFrom(m), s.holder()->GetTransform());
        if (!g.sameAs(s.geometry) || (full && s.empty && s.fixture)) reshape(s, g, full);
    }

    // The bodies and shapes in the subtrees of moved nodes, and the shapes with assigned fields.
    // Bodies first: shapes are kept in the frame of the body that holds them.
    void syncMoved(const std::vector<Node*>& moved, bool full) {
        movedShapes.clear();
        for (Node* n : moved) {
            if (n->isDestroyed()) continue;  // its colliders and bodies left the world already
            n->walk([&](Node* d) {
                for (auto& c : d->components()) {
                    if (auto* col = dynamic_cast<Collider2D*>(c.get())) {
                        if (col->physicsHandle) movedShapes.push_back(static_cast<Shape*>(col->physicsHandle));
                    } else if (auto* rb = dynamic_cast<Rigidbody2D*>(c.get())) {
                        if (rb->physicsHandle) syncBodyPose(*static_cast<Body*>(rb->physicsHandle));
                    }
                }
            }, false);  // inactive nodes hold nothing in the world
        }
        for (Shape* sh : assigned) {
            sh->assigned = false;
            movedShapes.push_back(sh);
        }
        assigned.clear();
        for (Shape* sh : movedShapes) refresh(*sh, full);
    }

    void syncAll(bool full) {
        updateMoved.takeInto(movedScratch);
        queryMoved.takeInto(discardScratch);  // a part of the update's list
        syncMoved(movedScratch, full);
        if (full && emptyPending) {
            // A shape went degenerate in a query: its fixture goes now, with every other such.
            emptyPending = false;
            for (std::size_t i = 0; i < shapes.size(); ++i)
                if (shapes[i]->empty && shapes[i]->fixture) refresh(*shapes[i], true);
        }
    }

    // Before a query: what moved since the last one. Fields assigned meanwhile are taken along
    // when anything moved, as a full look at every shape would have found them.
    void ensureSynced() {
        if (queryMoved.empty()) return;
        queryMoved.takeInto(movedScratch);
        syncMoved(movedScratch, false);
    }

    // The shapes in the world on the node and its active descendants.
    std::vector<Shape*> shapesBelow(Node* node) {
        std::vector<Shape*> out;
        node->walk([&](Node* d) {
            for (auto& c : d->components())
                if (auto* col = dynamic_cast<Collider2D*>(c.get()); col && col->physicsHandle)
                    out.push_back(static_cast<Shape*>(col->physicsHandle));
        }, false);
        return out;
    }

    void fieldsAssigned(Shape& sh) {
        if (sh.assigned) return;
        sh.assigned = true;
        assigned.push_back(&sh);
    }

    // Bodies' poses and velocities back to their nodes, outer bodies first.
    void writeBack() {
        const bool clean = queryMoved.empty() && updateMoved.empty() && assigned.empty();
        std::vector<std::pair<int, Body*>>& order = writeOrder;
        order.clear();
        for (auto& b : bodies) {
            if (b->type == BodyType::Static) continue;
            int depth = 0;
            for (const Node* n = b->rb->node()->parent(); n; n = n->parent()) ++depth;
            order.emplace_back(depth, b.get());
        }
        std::stable_sort(order.begin(), order.end(), [](auto& x, auto& y) { return x.first < y.first; });
        for (auto& [depth, b] : order) {
            Node* n = b->rb->node();
            const b2Vec2 p = b->body->GetPosition();
            n->setPosition(Vec3(p.x, p.y, n->position().z));
            const float turn = std::remainder(b->body->GetAngle() - poseOf(n).angle, kTwoPi);
            if (turn != 0.0f) n->setRotation(glm::angleAxis(turn, Vec3(0.0f, 0.0f, 1.0f)) * n->rotation());
            b->synced = poseOf(n);
            b->rb->velocity = fromB2(b->body->GetLinearVelocity());
            b->velocityWritten = b->rb->velocity;
        }
        // The shapes of moved bodies moved with them; nothing else changed.
        if (clean) {
            queryMoved.takeInto(discardScratch);
            updateMoved.takeInto(discardScratch);
        }
    }

    void step() {
        ++mutating;
        ensureSynced();
        for (auto& b : bodies) applyBodyFields(*b);
        ++steps;
        createdSinceStep = 0;
        if (proxiesMoved) {
            // What SetTransform would have asked of the step: pairs for the moved boxes first.
            const_cast<b2ContactManager&>(world.GetContactManager()).FindNewContacts();
            proxiesMoved = false;
        }
        world.Step(kStep, 8, 3);
        writeBack();
        for (auto& [key, p] : pairs)
            if (p.trigger && p.bornInStep < steps) pending.push_back(Event{Kind::TriggerStay, p.a, p.b, p.a, p.b});
        --mutating;
        drain();
    }
};

// ---------------------------------------------------------------------------------------------

Physics::Physics(Engine& engine) : engine_(engine), world_(std::make_unique<World>(engine, engine.project().gravity)) {}

Physics::~Physics() {
    for (auto& s : world_->shapes) s->collider->physicsHandle = nullptr;
    for (auto& b : world_->bodies) b->rb->physicsHandle = nullptr;
}

long long Physics::stepCount() const { return world_->steps; }

void Physics::update(float delta) {
    World& w = *world_;
    w.accumulator += static_cast<double>(delta);
    ++w.mutating;
    w.syncAll(true);
    --w.mutating;
    w.drain();
    int taken = 0;
    while (w.accumulator + 1e-7 >= static_cast<double>(kStep) && taken < kMaxStepsPerFrame) {
        w.accumulator -= static_cast<double>(kStep);
        w.step();
        ++taken;
    }
    if (w.accumulator >= static_cast<double>(kStep)) w.accumulator = 0.0;  // fallen behind: drop the rest
}

void Physics::syncTransforms() {
    ++world_->mutating;
    world_->syncAll(true);
    --world_->mutating;
    world_->drain();
}

// ---------------------------------------------------------------------------------------------
// Registration

void Physics::addCollider(Collider2D* c) {
    if (c->physicsHandle) return;
    World& w = *world_;
    auto owned = std::make_unique<Shape>();
    Shape& s = *owned;
    s.collider = c;
    s.sequence = c->creationSequence();
    s.index = w.shapes.size();
    w.shapes.push_back(std::move(owned));
    ++w.mutating;
    w.attach(s, w.ownerFor(c->node()));
    --w.mutating;
    c->physicsHandle = &s;
}

void Physics::removeCollider(Collider2D* c) {
    auto* s = static_cast<Shape*>(c->physicsHandle);
    if (!s) return;
    World& w = *world_;
    c->physicsHandle = nullptr;  // out of the world first: its own node hears nothing more
    ++w.mutating;
    // Box2D looks through its list of new boxes for each one removed; after a scene's worth of
    // new shapes (a load), their pairs are made now, as the next step would, so that list is empty.
    if (w.createdSinceStep >= 1024 && s->fixture) {
        const_cast<b2ContactManager&>(w.world.GetContactManager()).FindNewContacts();
        w.createdSinceStep = 0;
    }
    w.destroyFixture(*s);
    if (s->owner) --s->owner->held;
    if (s->assigned) std::erase(w.assigned, s);
    const std::size_t i = s->index;
    std::swap(w.shapes[i], w.shapes.back());
    w.shapes[i]->index = i;
    w.shapes.pop_back();
    --w.mutating;
    w.drain();
}

void Physics::shapeFieldsAssigned(Collider2D* c) {
    if (auto* s = static_cast<Shape*>(c->physicsHandle)) world_->fieldsAssigned(*s);
}

void Physics::addBody(Rigidbody2D* rb) {
    if (rb->physicsHandle) return;
    World& w = *world_;
    auto owned = std::make_unique<Body>();
    Body& b = *owned;
    b.rb = rb;
    b.type = rb->bodyType;
    b.gravityScale = rb->gravityScale;
    b.mass = rb->mass;
    b.drag = rb->drag;
    b.angularDrag = rb->angularDrag;
    b.freezeRotation = rb->freezeRotation;
    b.velocityWritten = rb->velocity;
    b.synced = poseOf(rb->node());
    b2BodyDef def;
    def.type = toB2(b.type);
    def.position = toB2(b.synced.position);
    def.angle = b.synced.angle;
    def.linearVelocity = toB2(rb->velocity);
    def.gravityScale = b.gravityScale;
    def.linearDamping = b.drag;
    def.angularDamping = b.angularDrag;
    def.fixedRotation = b.freezeRotation;
    b.body = w.world.CreateBody(&def);
    World::applyMass(b);
    b.index = w.bodies.size();
    w.bodies.push_back(std::move(owned));
    rb->physicsHandle = &b;
    if (!w.bodyByNode.emplace(rb->node(), &b).second) return;  // a second body on one node moves nothing
    ++w.mutating;
    // Only the shapes below the body's node can take it as their owner.
    for (Shape* s : w.shapesBelow(rb->node()))
        if (Body* want = w.ownerFor(s->collider->node()); want != s->owner) w.attach(*s, want);
    --w.mutating;
    w.drain();
}

void Physics::removeBody(Rigidbody2D* rb) {
    auto* b = static_cast<Body*>(rb->physicsHandle);
    if (!b) return;
    World& w = *world_;
    rb->physicsHandle = nullptr;
    if (auto it = w.bodyByNode.find(rb->node()); it != w.bodyByNode.end() && it->second == b) w.bodyByNode.erase(it);
    ++w.mutating;
    // The shapes it holds are below its node, but for one taken out of the subtree since the
    // last update: then every shape is looked at.
    std::vector<Shape*> held = w.shapesBelow(rb->node());
    std::erase_if(held, [b](Shape* s) { return s->owner != b; });
    if (held.size() < b->held) {
        held.clear();
        for (auto& s : w.shapes)
            if (s->owner == b) held.push_back(s.get());
    }
    for (Shape* s : held) w.attach(*s, w.ownerFor(s->collider->node()));
    w.world.DestroyBody(b->body);
    // Out of the list by swapping with the last: bodies at one depth write back independently.
    const std::size_t i = b->index;
    std::swap(w.bodies[i], w.bodies.back());
    w.bodies[i]->index = i;
    w.bodies.pop_back();
    --w.mutating;
    w.drain();
}

void Physics::applyForce(Rigidbody2D* rb, const Vec2& force) {
    if (auto* b = static_cast<Body*>(rb->physicsHandle)) b->body->ApplyForceToCenter(toB2(force), true);
}

Rigidbody2D* Collider2D::attachedRigidbody() const {
    if (auto* s = static_cast<const Shape*>(physicsHandle)) return s->owner ? s->owner->rb : nullptr;
    for (const Node* n = node(); n; n = n->parent())
        for (Rigidbody2D* rb : n->getComponents<Rigidbody2D>())
            if (rb->isActiveAndEnabled()) return rb;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Queries

std::vector<Collider2D*> Physics::overlapCircleAll(const Vec2& center, float radius, int layerMask) {
    World& w = *world_;
    w.ensureSynced();
    struct Query : b2QueryCallback {
        b2Vec2 center;
        float radius;
        int mask;
        std::vector<Shape*>* found;
        bool ReportFixture(b2Fixture* f) override {
            // The shape test first: it reads only what Box2D has at hand; our records only for hits.
            if (!circleOverlaps(f->GetShape(), f->GetBody()->GetTransform(), center, radius)) return true;
            Shape* s = shapeOf(f);
            if (!s->empty && (mask == kEveryLayer || layerIn(mask, s->collider->node()->layer))) found->push_back(s);
            return true;
        }
    } q;
    w.scratch.clear();
    q.found = &w.scratch;
    q.center = toB2(center);
    q.radius = std::max(radius, 0.0f);
    q.mask = layerMask;
    b2AABB box;
    box.lowerBound = q.center - b2Vec2(q.radius, q.radius);
    box.upperBound = q.center + b2Vec2(q.radius, q.radius);
    w.world.QueryAABB(&q, box);
    std::sort(w.scratch.begin(), w.scratch.end(), [](const Shape* a, const Shape* b) { return a->sequence < b->sequence; });
    std::vector<Collider2D*> out;
    out.reserve(w.scratch.size());
    for (Shape* s : w.scratch) out.push_back(s->collider);
    return out;
}

Collider2D* Physics::overlapCircle(const Vec2& center, float radius, int layerMask) {
    auto all = overlapCircleAll(center, radius, layerMask);
    return all.empty() ? nullptr : all.front();
}

Collider2D* Physics::overlapPoint(const Vec2& point, int layerMask) { return overlapCircle(point, 0.0f, layerMask); }

std::vector<RaycastHit2D> Physics::raycastAll(const Vec2& origin, const Vec2& direction, float distance, int layerMask) {
    World& w = *world_;
    const float len = glm::length(direction);
    if (!(len > 0.0f) || !std::isfinite(len) || !(distance >= 0.0f) || !std::isfinite(origin.x) ||
        !std::isfinite(origin.y))
        return {};
    w.ensureSynced();
    const Vec2 dir = direction / len;
    const float reach = std::min(distance, kFarRay);

    struct Cast {
        const b2BroadPhase* broadPhase;
        b2Vec2 origin, dir;
        float reach;
        int mask;
        std::vector<std::pair<RaycastHit2D, unsigned long long>> hits;

        float RayCastCallback(const b2RayCastInput& input, int32 proxyId) {
            const auto* proxy = static_cast<const b2FixtureProxy*>(broadPhase->GetUserData(proxyId));
            test(proxy->fixture);
            return input.maxFraction;  // keep going: every hit is wanted
        }

        void test(const b2Fixture* f) {
            Shape* s = shapeOf(f);
            if (s->empty) return;
            const b2Shape* shape = f->GetShape();
            const b2Transform& xf = f->GetBody()->GetTransform();
            if (shape->TestPoint(xf, origin)) {
                add(s, 0.0f, origin, -dir);
                return;
            }
            // A segment ending just past this shape's box keeps the hit exact however far it is.
            b2AABB box;
            shape->ComputeAABB(&box, xf, 0);
            float tmin = 0.0f, tmax = b2_maxFloat;
            for (int axis = 0; axis < 2; ++axis) {
                const float o = axis == 0 ? origin.x : origin.y, d = axis == 0 ? dir.x : dir.y;
                const float lo = axis == 0 ? box.lowerBound.x : box.lowerBound.y;
                const float hi = axis == 0 ? box.upperBound.x : box.upperBound.y;
                if (std::abs(d) < 1e-12f) {
                    if (o < lo || o > hi) return;
                    continue;
                }
                float t1 = (lo - o) / d, t2 = (hi - o) / d;
                if (t1 > t2) std::swap(t1, t2);
                tmin = std::max(tmin, t1);
                tmax = std::min(tmax, t2);
            }
            if (tmax < tmin || tmin > reach) return;
            const float far = tmax + 1.0f;
            b2RayCastInput in;
            in.p1 = origin;
            in.p2 = origin + far * dir;
            in.maxFraction = 1.0f;
            b2RayCastOutput out;
            if (!shape->RayCast(&out, in, xf, 0)) return;
            const float at = out.fraction * far;
            if (at <= reach) add(s, at, origin + at * dir, out.normal);
        }

        void add(Shape* s, float at, b2Vec2 point, b2Vec2 normal) {
            if (mask != kEveryLayer && !layerIn(mask, s->collider->node()->layer)) return;
            hits.push_back({RaycastHit2D{s->collider, fromB2(point), fromB2(normal), at}, s->sequence});
        }
    } cast;
    cast.broadPhase = &w.world.GetContactManager().m_broadPhase;
    cast.origin = toB2(origin);
    cast.dir = toB2(dir);
    cast.reach = reach;
    cast.mask = layerMask;
    b2RayCastInput input;
    input.p1 = cast.origin;
    input.p2 = cast.origin + std::max(reach, 1e-3f) * cast.dir;  // Box2D needs a segment
    input.maxFraction = 1.0f;
    cast.broadPhase->RayCast(&cast, input);

    std::sort(cast.hits.begin(), cast.hits.end(), [](const auto& a, const auto& b) {
        if (a.first.distance != b.first.distance) return a.first.distance < b.first.distance;
        return a.second < b.second;
    });
    std::vector<RaycastHit2D> out;
    out.reserve(cast.hits.size());
    for (auto& h : cast.hits) out.push_back(h.first);
    return out;
}

// ---------------------------------------------------------------------------------------------
// Pointer presses

Collider2D* Physics::pressTarget(const Vec2& world) {
    Collider2D* best = nullptr;
    std::tuple<bool, int, int, unsigned long long, unsigned long long> bestKey{};
    for (Collider2D* c : overlapCircleAll(world, 0.0f)) {
        const Renderer* drawn = nullptr;
        for (const Renderer* r : c->node()->getComponents<Renderer>())
            if (r->enabled()) {
                drawn = r;
                break;
            }
        const auto key = drawn ? std::make_tuple(true, engine_.sortingLayerIndex(drawn->sortingLayerName), drawn->sortingOrder,
                                                 drawn->creationSequence(), c->creationSequence())
                               : std::make_tuple(false, 0, 0, 0ull, c->creationSequence());
        if (!best || key > bestKey) {
            best = c;
            bestKey = key;
        }
    }
    return best;
}

namespace {
void tellNode(Node* node, void (Component::*hook)()) {
    std::vector<Ref<Component>> receivers;
    for (auto& c : node->components()) receivers.emplace_back(c.get());
    for (auto& r : receivers)
        if (Component* c = r.get(); c && c->isActiveAndEnabled()) (c->*hook)();
}
}  // namespace

void Physics::updatePointer(const Input& input) {
    if (input.mouseButtonDown(0)) {
        pressed_.reset();
        if (engine_.ui().isPointerOverUI()) return;
        Camera* camera = engine_.mainCamera();
        if (!camera) return;
        const Vec3 p = camera->screenToWorld(input.mousePosition());
        Collider2D* target = pressTarget(Vec2(p.x, p.y));
        if (!target) return;
        pressed_ = target;
        tellNode(target->node(), &Component::onPointerDown);
        return;
    }
    Collider2D* held = pressed_.get();
    if (!held) {
        pressed_.reset();
        return;
    }
    if (input.mouseButtonUp(0)) {
        pressed_.reset();
        tellNode(held->node(), &Component::onPointerUp);
    } else if (input.mouseButton(0)) {
        tellNode(held->node(), &Component::onPointerDrag);
    } else {
        pressed_.reset();
    }
}

}  // namespace playset
