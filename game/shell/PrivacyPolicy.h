#pragma once
#include <vector>

#include "engine/content/Fields.h"
#include "engine/scene/Behaviour.h"

namespace playset {

// A privacy overlay any scene can carry: shows the statement and hides the buttons beneath it.
class PrivacyPolicy : public Behaviour {
public:
    Ref<Node> PrivacyImage;
    std::vector<Ref<Node>> arrayOfButtonsToHide;
    Ref<Node> CloseBtns;

    void PrivacyPolicyCalling();
    void CloseBtn();
    static void describe(Fields<PrivacyPolicy>& f);
};

}  // namespace playset
