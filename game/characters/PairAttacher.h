#pragma once
#include <vector>

#include "game/characters/ClothingItem.h"

namespace playset {

class CharacterManager;

// A pair (two shoes, two gloves) shown as the node's first two children. Dropped on a
// character it swaps its pair with the one the character wears and falls to the ground; else it
// settles into its areas or on the ground, and where nothing takes it, it stays where it is.
// ShoeAttacher and GloveAttacher differ only in which outfit of the character they exchange.
class PairAttacher : public ClothingItem {
public:
    int currentIndexHolding = 0;
    std::string targetObjectTag;
    std::vector<SpriteRef> arrayOfunFoldedTextures;  // for authoring; nothing reads it

    void InteractedWith() override;
    void start() override;

    // The pair shown.
    SavedLook savedLook() const override;
    std::string savedLookMisfit(const SavedLook& look) const override;
    void showSavedLook(const SavedLook& look) override;

protected:
    // The character's number of this kind, and its change to a number.
    virtual int& wornNumber(CharacterManager& c) = 0;
    virtual void wear(CharacterManager& c, int index) = 0;
    virtual const std::vector<SpriteRef>& pictures1() const = 0;
    virtual const std::vector<SpriteRef>& pictures2() const = 0;

    Ref<SpriteRenderer> mySpriteRenderer1;
    Ref<SpriteRenderer> mySpriteRenderer2;
    void showHeldPair();
};

class ShoeAttacher : public PairAttacher {
public:
    std::vector<SpriteRef> arrayOfShoeTexture1;
    std::vector<SpriteRef> arrayOfShoeTexture2;
    static void describe(Fields<ShoeAttacher>& f);

protected:
    int& wornNumber(CharacterManager& c) override;
    void wear(CharacterManager& c, int index) override;
    const std::vector<SpriteRef>& pictures1() const override { return arrayOfShoeTexture1; }
    const std::vector<SpriteRef>& pictures2() const override { return arrayOfShoeTexture2; }
};

class GloveAttacher : public PairAttacher {
public:
    std::vector<SpriteRef> arrayOfGloveTexture1;
    std::vector<SpriteRef> arrayOfGloveTexture2;
    static void describe(Fields<GloveAttacher>& f);

protected:
    int& wornNumber(CharacterManager& c) override;
    void wear(CharacterManager& c, int index) override;
    const std::vector<SpriteRef>& pictures1() const override { return arrayOfGloveTexture1; }
    const std::vector<SpriteRef>& pictures2() const override { return arrayOfGloveTexture2; }
};

}  // namespace playset
