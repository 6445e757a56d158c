#pragma once
#include <string>
#include <vector>

#include "engine/content/Fields.h"
#include "engine/scene/Behaviour.h"

namespace playset {

// The main menu: the title bouncing in, Play, rate, the privacy panel, and the exit dialog that
// the back key (Escape on a desktop) opens.
class MainMenu : public Behaviour {
public:
    Ref<Node> box;
    bool check = true;
    Ref<Node> play;
    Ref<Node> rate;
    Ref<Node> Yes;
    Ref<Node> No;
    Ref<Node> Policy;
    Ref<Node> CloseBtns;
    Ref<Node> Privacybtn;
    std::vector<Ref<Node>> RefWheel;
    float speed = 50.0f;
    bool stop = true;
    // The game's store page (configuration).
    std::string storeUrl = "market://details?id=org.playset.playset";

    void loadscene();
    void rate_us();
    void PrivacyPolicy();
    void CloseBtn();
    void Yess();
    void Noo();

    void start() override;
    void update() override;
    static void describe(Fields<MainMenu>& f);

private:
    void setRateEnabled(bool on);
    void setAnimatorsEnabled(bool on);
};

}  // namespace playset
