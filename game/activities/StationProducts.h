#pragma once
#include <vector>

#include "engine/content/Assets.h"
#include "engine/core/Math.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"

namespace playset {

class Collider2D;
class Node;

// What a station makes (a glass of juice, a piece of fruit) becomes a thing a child can carry
// off and put into the places listed here. The station keeps at most `maxProducts` of them: a
// new one that lands where an earlier one still stands takes its spot, and past the limit the
// oldest goes, loose ones before those a child has put into a place. Sits beside the station's
// Collider1, which hands every product over as it is made.
class StationProducts : public Behaviour {
public:
    // The places every product of this station may be put into.
    std::vector<Ref<Collider2D>> arrayOfPlacesForProducts;
    int maxProducts = 6;
    // Played when a product shrinks away to make room (optional).
    AudioClipRef goneSound;
    // The products still in the scene, oldest first.
    std::vector<Ref<Node>> products;

    // `restingPoint`: the world point where the product comes to stand.
    void TakeProduct(Node* product, Vec3 restingPoint);
    // How many products of this station are in the scene (not counting those shrinking away).
    int ProductCount();
    // Sends away every product left lying loose within `reach` of the world point: a spot where
    // something new is about to land is cleared (what a child holds or has put away stays).
    void MakeRoom(Vec3 point, float reach);

    static void describe(Fields<StationProducts>& f);

private:
    void sendAway(Node* product);
};

}  // namespace playset
