#pragma once
#include <vector>

#include "game/characters/ClothingItem.h"

namespace playset {

// A dress a child drops on a character: the character puts it on, and the dress it wore falls,
// folded, to the ground. Dropped anywhere else it settles like any object or jumps home.
class ClothAttacherObjects : public ClothingItem {
public:
    std::vector<SpriteRef> arrayOfFoldedTextures;
    int currentIndexHolding = 0;
    std::string targetObjectTag;
    std::vector<SpriteRef> arrayOfunFoldedTextures;

    void InteractedWith() override;
    // Shows the dress unfolded (called by the clothes unfolder).
    void open();

    // The dress shown, and whether unfolded (1) or folded (0); -1 for a picture of neither.
    SavedLook savedLook() const override;
    std::string savedLookMisfit(const SavedLook& look) const override;
    void showSavedLook(const SavedLook& look) override;

    void start() override;
    static void describe(Fields<ClothAttacherObjects>& f);

private:
    // Back where the scene had it, at once.
    void ResetMe();
    void show(const std::vector<SpriteRef>& pictures);
    bool shows(const std::vector<SpriteRef>& pictures) const;
    SpriteRenderer* picture() const;
    std::size_t variants() const;
    Ref<SpriteRenderer> mySpriteRenderer;
};

}  // namespace playset
