#pragma once
#include <vector>

#include "engine/content/Fields.h"
#include "engine/scene/Behaviour.h"

namespace playset {

// One second after the scene starts, one of the first eight characters of AllChar appears at a
// fixed spot (a photo frame, a window): a fifth of its size, at a fixed depth, not draggable.
class GenerateCharacter : public Behaviour {
public:
    std::vector<Ref<Node>> AllChar;
    Ref<Node> placeCharWhereNeeded;

    void start() override;
    static void describe(Fields<GenerateCharacter>& f);

private:
    Routine x();
};

}  // namespace playset
