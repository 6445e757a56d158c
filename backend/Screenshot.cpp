#include "backend/Screenshot.h"

#include "engine/Engine.h"

namespace playset::backend {

bool writeScreenshot(Engine&, const std::filesystem::path& file, std::string* error) {
    if (error) *error = "cannot write " + file.string() + ": screenshots are not drawn yet";
    return false;
}

}  // namespace playset::backend
