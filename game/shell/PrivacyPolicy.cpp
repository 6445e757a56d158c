/*
 * Switches a scene between its normal buttons and the privacy statement. Opening and closing are
 * mirror images, and empty references are skipped.
 */
#include "game/shell/PrivacyPolicy.h"

namespace playset {

void PrivacyPolicy::PrivacyPolicyCalling() {
    if (PrivacyImage) PrivacyImage->setActive(true);
    if (CloseBtns) CloseBtns->setActive(true);
    for (auto& n : arrayOfButtonsToHide)
        if (n) n->setActive(false);
}

void PrivacyPolicy::CloseBtn() {
    if (PrivacyImage) PrivacyImage->setActive(false);
    if (CloseBtns) CloseBtns->setActive(false);
    // Every listed button is shown again, even one that was already hidden before the overlay
    // opened, so list only buttons that are normally visible.
    for (auto& n : arrayOfButtonsToHide)
        if (n) n->setActive(true);
}

void PrivacyPolicy::describe(Fields<PrivacyPolicy>& f) {
    f.field("PrivacyImage", &PrivacyPolicy::PrivacyImage);
    f.field("arrayOfButtonsToHide", &PrivacyPolicy::arrayOfButtonsToHide);
    f.field("CloseBtns", &PrivacyPolicy::CloseBtns);
    f.method("PrivacyPolicyCalling", &PrivacyPolicy::PrivacyPolicyCalling);
    f.method("CloseBtn", &PrivacyPolicy::CloseBtn);
}

PLAYSET_COMPONENT(PrivacyPolicy)

}  // namespace playset
