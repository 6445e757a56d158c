#pragma once
#include <vector>

#include "engine/content/Fields.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Behaviour.h"
#include "engine/ui/UIElements.h"

namespace playset {

// The slide-out bar of characters along the bottom of a scene. Closed it waits, inactive, below
// the background; its button opens it (the bar rises while the camera sinks by the bar's height).
// The child scrolls it by dragging on it, pulls characters out and drops them back on it, and a
// character carried along the bar makes room for itself among its standing points.
class CharacterBarController : public Behaviour {
public:
    // The scene's bar (none again when the scene is replaced).
    static inline PerScene<Ref<CharacterBarController>> instance;

    bool isScrollingOff = false;
    bool isCharacterPanelOpen = false;
    bool isAutoGetStandingPoints = false;
    // Left to right. A point is occupied when it has a child; its first child stands there.
    std::vector<Ref<Node>> arrayOfStandingPoints;
    float CharacterScalingUpFactor = 0.7f;
    float CharacterScalingDownFactor = 0.1f;
    bool MakeScalingUpFactor_CharacterScale = false;
    Ref<Node> characterPanelTransform;
    float ButtonYPositionWithHiddenPanel = 0.0f;
    float ButtonYPositionWithShowingPanel = 0.0f;
    Ref<SpriteRenderer> myBarRenderer;

    void PanelButtonFunction();
    void OpenPanel();
    void ClosePanel();
    void CalculatePositionsData();
    // Index of the nearest free standing point; 0 when every point is taken.
    int FindTheNearestChild_WithoutParent(Node* objectDragged) const;

    void awake() override;
    void onEnable() override;
    void start() override;
    void onDisable() override;
    void onDestroy() override;
    static void describe(Fields<CharacterBarController>& f);

private:
    friend struct CharacterBarProbe;
    void OnTouchBegin(Vec3 mousePosition);
    void OnTouchMoved();
    void OnTouchEnded();
    void SetPanelRelatedSettings();
    int FindTheNearestChildPoint(Node* objectDragged) const;
    void ScaleUpCharacter();
    void ScaleDownCharacter();
    bool overBar(const Vec3& world) const;
    Node* pointAt(std::size_t i) const;
    Node* characterAt(std::size_t i) const;

    Ref<Button> characterPanelButton;
    Ref<Camera> myCamera;
    bool stop = true;
    Vec3 location{0.0f};
    bool onTouchMove = false;
    float panelHeight = 0.0f;
    float originalPositionY = 0.0f;
    float cameraInitPositionY = 0.0f;
    float minimum_CameraX = 0.0f;
    float maximum_CameraX = 0.0f;
    Vec3 TouchStartingPosition{0.0f};
    Vec3 currentTouchPosition{0.0f};
    Vec3 PanelStartingPostion{0.0f};
    bool listening_ = false;  // the button's click listener is added once
};

}  // namespace playset
