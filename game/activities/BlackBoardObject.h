#pragma once
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Behaviour.h"

namespace playset {

// A board whose pieces (notepads, magnets) slide around with the finger, kept inside its frame.
// It reads the primary pointer itself every frame.
class BlackBoardObject : public Behaviour {
public:
    bool getAutoChilds = false;
    std::vector<Ref<Node>> arrayOfNotepads;
    Ref<SpriteRenderer> movementArea;
    float height = 0.0f;
    float width = 0.0f;
    Ref<Camera> myCamera;
    Vec3 location{0.0f};
    Ref<Node> selectedItem;
    bool stop = false;
    Vec3 previousPosition{0.0f};
    Vec3 offset{0.0f};
    Vec3 curScreenPoint{0.0f};
    Vec3 curPosition{0.0f};
    // Optional: played when a piece is taken, so the child hears the paper move.
    Ref<AudioSource> pieceSound;

    void start() override;
    void update() override;
    static void describe(Fields<BlackBoardObject>& f);

private:
    Vec3 pointerInWorld();
    void press();
    void move();
    void release();
};

}  // namespace playset
