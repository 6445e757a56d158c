#pragma once
#include <string>
#include <vector>

#include "engine/content/Assets.h"
#include "engine/content/Fields.h"
#include "engine/render/PictureField.h"
#include "engine/scene/Component.h"
#include "engine/tween/Tween.h"

namespace playset {

class RenderList;

// An axis-aligned box in world space.
struct Bounds {
    Vec3 center{0.0f};
    Vec3 size{0.0f};
    Vec3 min() const { return center - size * 0.5f; }
    Vec3 max() const { return center + size * 0.5f; }
    static Bounds fromPoints(const Vec3* points, int count);
};

// Anything drawn in the world: sorted by sorting layer (project order), then sorting order,
// then creation sequence.
class Renderer : public Component {
public:
    ~Renderer() override;

    std::string sortingLayerName = "Default";
    int sortingOrder = 0;

    virtual Bounds bounds() const = 0;

    // A renderer draws while it is enabled on an active node: these keep it in its engine's
    // RenderList. Kinds that override them call them too.
    void onEnable() override;
    void onDisable() override;

    template <class T>
    static void describe(Fields<T>& f) {
        f.field("sortingLayerName", &Renderer::sortingLayerName);
        f.field("sortingOrder", &Renderer::sortingOrder);
    }

private:
    friend class RenderList;
    friend void notePictureChanged(Renderer* r);
    RenderList* list_ = nullptr;  // the list it is in, while it draws
    std::size_t listIndex_ = 0;
};

enum class DrawMode { Simple, Sliced };
template <>
struct EnumNames<DrawMode> {
    static constexpr std::pair<DrawMode, const char*> values[] = {{DrawMode::Simple, "Simple"},
                                                                  {DrawMode::Sliced, "Sliced"}};
};

class SpriteRenderer : public Renderer, public ColorTarget {
public:
    // The picture and the draw mode tell the drawing when they are set (it keeps each sprite's
    // world box); a sliced sprite's draw size is compared every frame instead.
    PictureField<SpriteRef> sprite{this};
    Color color{1.0f};
    PictureField<DrawMode> drawMode{this, DrawMode::Simple};
    Vec2 size{1.0f};  // draw size in world units, used when sliced
    bool flipX = false, flipY = false;

    // The drawn rectangle in the node's local space (x0, y0, x1, y1).
    Vec4 localRect() const;
    // Node to world as drawn: a flip mirrors the picture about the pivot, like a negative scale
    // that only drawing sees.
    Mat4 drawnMatrix() const;
    Bounds bounds() const override;

    Color tweenColor() const override { return color; }
    void setTweenColor(const Color& c) override { color = c; }

    static void describe(Fields<SpriteRenderer>& f);
};

// Orthographic camera. Screen positions are pixels from the bottom-left of the screen.
class Camera : public Component {
public:
    float orthographicSize = 5.0f;  // half the view height in world units
    float aspect = 0.0f;            // width / height; 0 follows the screen
    Color backgroundColor{0.55f, 0.8f, 0.95f, 1.0f};

    float effectiveAspect() const;
    // The screen rectangle the camera draws into (letterboxed when the aspect is fixed).
    Vec4 viewport() const;  // x, y, width, height in pixels
    Vec3 screenToWorld(const Vec3& screen) const;
    Vec3 worldToScreen(const Vec3& world) const;

    static void describe(Fields<Camera>& f);
};

}  // namespace playset
