// The large scene's save record the save benchmarks share: 10,000 tracked objects and 10,000
// hierarchy entries (bench/SavePeer.cs builds the same one for .NET's BinaryFormatter).
#pragma once
#include "game/persistence/SaveFile.h"

namespace playset::persistence::bench {

inline constexpr std::int32_t kObjects = 10000;
inline constexpr std::int32_t kEntries = 10000;

inline MyLevelData bigRecord() {
    MyLevelData d(kObjects, kEntries, 20, 20, 20);
    const char* layers[] = {"Default", "Character_Layer", "Drag_Layer"};
    for (std::size_t i = 0; i < static_cast<std::size_t>(kObjects); ++i) {
        const float f = static_cast<float>(i);
        d.arrayOfPositionsX[i] = f * 0.37f - 900.0f;
        d.arrayOfPositionsY[i] = f * -0.11f + 3.0f;
        d.arrayOfPositionsZ[i] = 0.0f;
        d.arrayOfLocalScaleX[i] = (i % 2 == 0) ? 1.0f : -1.0f;
        d.arrayOfBaseSortingOrder[i] = static_cast<std::int32_t>(i % 50);
        d.arrayOfSortingLayerName[i] = layers[i % 3];
        d.arrayOfIsAllowToDrag[i] = i % 5 != 0;
        d.arrayOfActiveStatus[i] = i % 7 != 0;
    }
    for (std::size_t i = 0; i < static_cast<std::size_t>(kEntries); ++i)
        d.arrayOfStructure[i] = {static_cast<std::int32_t>(i), static_cast<std::int32_t>(i / 4) - 1};
    d.CameraX = 12.5f;
    return d;
}

}  // namespace playset::persistence::bench
